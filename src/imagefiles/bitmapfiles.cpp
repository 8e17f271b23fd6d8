#include "imagefiles/bitmapfiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <wx/log.h>

#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/jpegbands.h"
#include "imagefiles/metadataaside.h"
#include "imagefiles/safefile.h"
#include "imagefiles/standardbitmap.h"

namespace {

// Only regular files are opened: a folder reads as an error, and a FIFO or
// a device named like an image would block or never end.
bool IsRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Files up to this size are read into memory whole before FreeImage
// decodes them; larger ones it reads from the file itself.
constexpr std::uint64_t kMaxBytesReadWhole = std::uint64_t(512) << 20;

struct FreeBlock {
  void operator()(BYTE* block) const { std::free(block); }
};

// The whole content of a regular file of `size` bytes, or null. A large
// block is marked for huge pages, so that its fresh memory is mapped in a
// few steps rather than one per small page.
std::unique_ptr<BYTE, FreeBlock> ReadWhole(const char* path, std::uint64_t size) {
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  std::unique_ptr<BYTE, FreeBlock> block;
  if (size < kHugePage) {
    block.reset(static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(size))));
  } else {
    const std::size_t rounded = (static_cast<std::size_t>(size) + kHugePage - 1) / kHugePage * kHugePage;
    block.reset(static_cast<BYTE*>(std::aligned_alloc(kHugePage, rounded)));
#if defined(MADV_HUGEPAGE)
    if (block) ::madvise(block.get(), rounded, MADV_HUGEPAGE);
#endif
  }
  if (!block) return nullptr;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, block.get() + done, static_cast<std::size_t>(size) - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (done != size) return nullptr;  // the file changed meanwhile
  return block;
}

// FreeImage's calls into one of the memory streams below. Both keep their
// position in at_ and their length in size_, and move alike: a seek past
// the end is allowed, one before the start is refused.
template <typename Stream>
FreeImageIO StreamIo() {
  FreeImageIO io;
  io.read_proc = Stream::Read;
  io.write_proc = Stream::Write;
  io.seek_proc = [](fi_handle handle, long offset, int origin) -> int {
    Stream& self = *static_cast<Stream*>(handle);
    const long base = origin == SEEK_SET   ? 0
                      : origin == SEEK_CUR ? static_cast<long>(self.at_)
                                           : static_cast<long>(self.size_);
    if (base + offset < 0) return -1;
    self.at_ = static_cast<std::size_t>(base + offset);
    return 0;
  };
  io.tell_proc = [](fi_handle handle) -> long { return static_cast<long>(static_cast<Stream*>(handle)->at_); };
  return io;
}

// A file's bytes in memory, read by FreeImage's readers as from its own
// memory stream (FreeImage_OpenMemory), which copies a read of n one-byte
// items one byte at a time: its JPEG reader alone spent more on that than
// on a quarter of its decoding. The same answers otherwise: a short read
// leaves the position at the end, and seeks past the end are allowed.
class FileInMemory {
 public:
  FileInMemory(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

  static FreeImageIO Io() { return StreamIo<FileInMemory>(); }

 private:
  template <typename Stream>
  friend FreeImageIO StreamIo();
  static FileInMemory& Of(fi_handle handle) { return *static_cast<FileInMemory*>(handle); }

  static unsigned DLL_CALLCONV Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    FileInMemory& self = Of(handle);
    if (size == 0) return 0;
    const std::size_t available = self.at_ < self.size_ ? self.size_ - self.at_ : 0;
    const std::size_t items = std::min<std::size_t>(count, available / size);
    if (items > 0) std::memcpy(buffer, self.data_ + self.at_, items * size);
    self.at_ = items < count ? std::max(self.at_, self.size_) : self.at_ + items * size;
    return static_cast<unsigned>(items);
  }

  static unsigned DLL_CALLCONV Write(void*, unsigned, unsigned, fi_handle) { return 0; }

  const BYTE* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What FreeImage's writers put out, in memory. Where a writer seeks past
// the end before it writes on (libtiff starts each directory at an even
// offset), the gap holds zeros: FreeImage's own memory stream would leave
// there whatever its memory last held, so that the same image could be
// written as different files, with a byte of stale memory in them. Some
// writers hand over a byte at a time (PPM), so a write is kept cheap.
class EncodedBytes {
 public:
  // Room for `expected` bytes is set aside but not touched, so that
  // nothing is copied while an uncompressed format grows.
  explicit EncodedBytes(std::size_t expected) { Reserve(expected); }
  const BYTE* data() const { return block_.get(); }
  std::size_t size() const { return size_; }

  static FreeImageIO Io() { return StreamIo<EncodedBytes>(); }

 private:
  template <typename Stream>
  friend FreeImageIO StreamIo();
  static EncodedBytes& Of(fi_handle handle) { return *static_cast<EncodedBytes*>(handle); }

  bool Reserve(std::size_t capacity) {
    BYTE* grown = static_cast<BYTE*>(std::realloc(block_.get(), capacity));
    if (grown == nullptr) return false;
    block_.release();
    block_.reset(grown);
    capacity_ = capacity;
    return true;
  }

  static unsigned DLL_CALLCONV Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    EncodedBytes& self = Of(handle);
    if (size == 0) return 0;
    const std::size_t available = self.at_ < self.size_ ? self.size_ - self.at_ : 0;
    const std::size_t items = std::min<std::size_t>(count, available / size);
    if (items == 0) return 0;
    std::memcpy(buffer, self.block_.get() + self.at_, items * size);
    self.at_ += items * size;
    return static_cast<unsigned>(items);
  }

  static unsigned DLL_CALLCONV Write(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    EncodedBytes& self = Of(handle);
    const std::size_t bytes = std::size_t(size) * count;
    if (bytes == 0) return count;
    const std::size_t end = self.at_ + bytes;
    if (end > self.capacity_ && !self.Reserve(std::max(end, self.capacity_ * 2))) return 0;
    if (self.at_ > self.size_) std::memset(self.block_.get() + self.size_, 0, self.at_ - self.size_);
    BYTE* to = self.block_.get() + self.at_;
    if (bytes == 1) {
      *to = *static_cast<const BYTE*>(buffer);
    } else {
      std::memcpy(to, buffer, bytes);
    }
    self.at_ = end;
    self.size_ = std::max(self.size_, end);
    return count;
  }

  std::unique_ptr<BYTE, FreeBlock> block_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};

// A 24-bit copy, with the metadata, of a 32-bit bitmap that the format's
// writer refused: FreeImage's JPEG writer announces 32 bits but takes them
// only as CMYK. The alpha that such a format cannot hold is dropped, rather
// than refusing to save. Null when that does not apply.
OwnedBitmap WithoutAlphaFor(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
  if (format == FIF_UNKNOWN || FreeImage_GetBPP(bitmap) != 32 ||
      !FreeImage_FIFSupportsWriting(format) || !FreeImage_FIFSupportsExportBPP(format, 24)) {
    return nullptr;
  }
  OwnedBitmap converted(FreeImage_ConvertTo24Bits(bitmap));
  if (converted) FreeImage_CloneMetadata(converted.get(), bitmap);
  return converted;
}

}  // namespace

// For JPEG the flags are the quality. Every writer's defaults are flags 0.
// The JPEG 2000 writers read the number as a compression ratio, where 90
// would mean 90:1, so those get their defaults in either scope. For TIFF the
// lowest bit asks for CMYK, which turns a 32-bit bitmap's colours into ink
// values: never set it.
int SaveFlagsFor(FREE_IMAGE_FORMAT format, int quality, QualityScope scope) {
  if (format == FIF_JPEG) return quality;
  if (scope == QualityScope::JpegOnly) return 0;
  if (format == FIF_J2K || format == FIF_JP2) return 0;
  if (format == FIF_TIFF) return quality & ~TIFF_CMYK;
  return quality;
}

bool MayFallBackToToolkit(const char* path) { return IsRegularFile(path) && ToolkitMayReadFile(path); }

OwnedBitmap LoadStandardBitmap(const char* path, const ToolkitCodec* toolkit, bool* outOfMemory) {
  *outOfMemory = false;
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);
  FIBITMAP* loaded = LoadFreeImageBitmap(path, 0);
  if (loaded == nullptr && toolkit != nullptr && MayFallBackToToolkit(path)) loaded = toolkit->read(path);
  if (loaded == nullptr) return nullptr;
  // Palettised, greyscale, 16-bit and floating-point bitmaps become 24-bit,
  // as in the holder.
  OwnedBitmap standard(ToStandardRgbBitmap(loaded));
  if (standard.get() != loaded) FreeImage_Unload(loaded);
  *outOfMemory = !standard;
  return standard;
}

bool SaveWithFreeImageWriters(FIBITMAP* bitmap, const char* path, int quality, QualityScope scope) {
  if (bitmap == nullptr || path == nullptr) return false;
  WriteImageMetadata(bitmap);
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
  const int flags = SaveFlagsFor(format, quality, scope);
  if (SaveFreeImageBitmap(bitmap, path, flags)) return true;
  OwnedBitmap opaque = WithoutAlphaFor(format, bitmap);
  return opaque && SaveFreeImageBitmap(opaque.get(), path, flags);
}

bool SaveStandardBitmap(FIBITMAP* bitmap, const char* path, int quality, QualityScope scope,
                        const ToolkitCodec* toolkit) {
  if (!IsStandardRgbBitmap(bitmap) || path == nullptr) return false;
  if (SaveWithFreeImageWriters(bitmap, path, quality, scope)) return true;
  return toolkit != nullptr && toolkit->write(bitmap, path, quality);
}

FIBITMAP* LoadFreeImageBitmap(const char* path, int flags) {
  if (!IsRegularFile(path) || !ImageFileIsAcceptable(path)) return nullptr;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
  // FreeImage and the toolkit share libtiff, whose messages go to the
  // toolkit's log once its TIFF handler exists: silence them here as well.
  wxLogNull quiet;
  // FreeImage's readers ask for a few bytes at a time, each through a
  // locked stdio call (PPM: a call per sample). Decoding from the file's
  // bytes in memory makes those reads free, with the same result.
  struct stat info;
  if (::stat(path, &info) == 0 && info.st_size > 0 && std::uint64_t(info.st_size) <= kMaxBytesReadWhole) {
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (const std::unique_ptr<BYTE, FreeBlock> bytes = ReadWhole(path, size)) {
      // A large JPEG file is decoded on several threads, into the bitmap
      // FreeImage's reader would give.
      if (format == FIF_JPEG && flags == 0) {
        if (FIBITMAP* bitmap = DecodeLargeJpeg(bytes.get(), static_cast<std::size_t>(size))) return bitmap;
      }
      FileInMemory file(bytes.get(), static_cast<std::size_t>(size));
      FreeImageIO io = FileInMemory::Io();
      return FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(&file), flags);
    }
  }
  return FreeImage_Load(format, path, flags);
}

bool SaveFreeImageBitmap(FIBITMAP* bitmap, const char* path, int flags) {
  if (bitmap == nullptr || path == nullptr) return false;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN) return false;
  if (!FreeImage_FIFSupportsWriting(format) ||
      !FreeImage_FIFSupportsExportBPP(format, FreeImage_GetBPP(bitmap))) {
    return false;
  }
  // FreeImage's TIFF writer hands libtiff the IPTC block's length in 4-byte
  // units where libtiff counts bytes, so only a quarter of the block is
  // written, and readers of the cut records run past its end. A TIFF gets no
  // IPTC block; the bitmap keeps its tags.
  std::optional<MetadataModelSetAside> iptcLeftOut;
  if (format == FIF_TIFF) iptcLeftOut.emplace(bitmap, FIMD_IPTC);
  // Encoded in memory first, so that the file is only touched once the
  // whole image has been encoded, and every byte's write is checked. A large
  // image written as JPEG with a quality is encoded on several threads, into
  // the bytes FreeImage's writer would give.
  if (format == FIF_JPEG && flags >= 1 && flags <= 100) {
    std::vector<std::uint8_t> bytes;
    if (EncodeLargeJpeg(bitmap, flags, &bytes)) return WriteBytesAtomically(path, bytes.data(), bytes.size());
  }
  // Room for the raw pixels is reserved (not touched), so that an
  // uncompressed format is not copied as it grows.
  EncodedBytes encoded(std::size_t(FreeImage_GetPitch(bitmap)) * FreeImage_GetHeight(bitmap) + (64 << 10));
  FreeImageIO io = EncodedBytes::Io();
  wxLogNull quiet;  // libtiff's messages (see LoadFreeImageBitmap)
  if (!FreeImage_SaveToHandle(format, bitmap, &io, static_cast<fi_handle>(&encoded), flags)) return false;
  return WriteBytesAtomically(path, encoded.data(), encoded.size());
}
