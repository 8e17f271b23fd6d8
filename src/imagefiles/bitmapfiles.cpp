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
#include <string>
#include <vector>

#include <wx/log.h>

#include "imagefiles/anymapdepth.h"
#include "imagefiles/cutfiles.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/memorystreams.h"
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

// A file too large to be read whole, read by FreeImage's readers from the
// disk as fread reads, with what they asked for past its end noted.
struct FileOnDisk {
  std::FILE* file;
  ReadsPastEnd reads;

  static FreeImageIO Io() {
    FreeImageIO io;
    io.read_proc = [](void* buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
      FileOnDisk& self = *static_cast<FileOnDisk*>(handle);
      if (size == 0 || count == 0) return 0;
      const std::size_t asked = std::size_t(size) * count;
      const std::size_t got = std::fread(buffer, 1, asked, self.file);
      self.reads.Note(asked, got, size);
      return static_cast<unsigned>(got / size);
    };
    io.write_proc = [](void*, unsigned, unsigned, fi_handle) -> unsigned { return 0; };
    io.seek_proc = [](fi_handle handle, long offset, int origin) -> int {
      return ::fseeko(static_cast<FileOnDisk*>(handle)->file, offset, origin);
    };
    io.tell_proc = [](fi_handle handle) -> long {
      return static_cast<long>(::ftello(static_cast<FileOnDisk*>(handle)->file));
    };
    return io;
  }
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

OwnedBitmap LoadStandardBitmap(const char* path, const ToolkitCodec* toolkit, ReadOutcome* outcome) {
  ReadOutcome unused;
  ReadOutcome& found = outcome != nullptr ? *outcome : unused;
  found = CheckFileIsReadable(path);
  if (found.Failed()) return nullptr;
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);
  FIBITMAP* loaded = LoadFreeImageBitmap(path, 0, &found);
  // A file that ends early stays refused: the toolkit's readers would make
  // up its missing rows just the same.
  if (loaded == nullptr && !found.Failed() && toolkit != nullptr && MayFallBackToToolkit(path)) {
    loaded = toolkit->read(path, &found);
  }
  if (loaded == nullptr) {
    if (!found.Failed()) found.failure = WhyNoReaderTookFile(path);
    return nullptr;
  }
  // Palettised, greyscale, 16-bit and floating-point bitmaps become 24-bit,
  // as in the holder.
  OwnedBitmap standard(ToStandardRgbBitmap(loaded));
  if (standard.get() != loaded) FreeImage_Unload(loaded);
  if (!standard) found.failure = ReadFailure::OutOfMemory;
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

FIBITMAP* LoadFreeImageBitmap(const char* path, int flags) { return LoadFreeImageBitmap(path, flags, nullptr); }

FIBITMAP* LoadFreeImageBitmap(const char* path, int flags, ReadOutcome* outcome) {
  if (!IsRegularFile(path)) return nullptr;
  const ReadFailure beforehand = CheckImageFileBeforeDecoding(path);
  if (beforehand != ReadFailure::None) {
    if (outcome != nullptr) outcome->failure = beforehand;
    return nullptr;
  }
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  // A file whose content no reader knows is read by its name's format as a
  // last try; when that fails too, it was no image of that format, and
  // what the reader asked for past its end says nothing of a cut.
  const bool knownByContent = format != FIF_UNKNOWN;
  if (!knownByContent) format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
  // An empty file holds no image; it was not cut from one.
  struct stat info;
  if (::stat(path, &info) != 0 || info.st_size == 0) return nullptr;
  // A JPEG file is judged by every warning libjpeg gives while reading it,
  // and decoded from the file straight into FreeImage's bitmap, into what
  // FreeImage's reader would give. Only what it leaves to FreeImage reaches
  // FreeImage's reader, which tells of the first warning alone.
  std::string jpegWarning;
  if (format == FIF_JPEG) {
    JpegReading jpeg = ReadJpeg(path, flags);
    if (outcome != nullptr) {
      outcome->failure = jpeg.outcome.failure;
      outcome->warning = jpeg.outcome.warning;
    }
    if (jpeg.bitmap != nullptr || !jpeg.forFreeImage) return jpeg.bitmap;
    jpegWarning = jpeg.outcome.warning;
  }
  // FreeImage and the toolkit share libtiff, whose messages go to the
  // toolkit's log once its TIFF handler exists: silence them here as well.
  wxLogNull quiet;
  // Some readers tell only through FreeImage's messages where they ran
  // out of data; the handler passes them to this thread's listener.
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);
  const FreeImageMessagesHeard heard;
  ReadsPastEnd reads;
  FIBITMAP* bitmap = nullptr;
  // FreeImage's readers ask for a few bytes at a time, each through a
  // locked stdio call (PPM: a call per sample). Decoding from the file's
  // bytes in memory makes those reads free, with the same result.
  std::unique_ptr<BYTE, FreeBlock> bytes;
  if (std::uint64_t(info.st_size) <= kMaxBytesReadWhole) {
    bytes = ReadWhole(path, static_cast<std::uint64_t>(info.st_size));
  }
  if (bytes) {
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    FileInMemory file(bytes.get(), size);
    FreeImageIO io = FileInMemory::Io();
    bitmap = FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(&file), flags);
    reads = file.readsPastEnd();
  } else if (std::FILE* stream = std::fopen(path, "rb")) {
    FileOnDisk file{stream, {}};
    FreeImageIO io = FileOnDisk::Io();
    bitmap = FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(&file), flags);
    std::fclose(stream);
    reads = file.reads;
  }
  // A load without pixels reads the header alone, and says nothing of the
  // rows.
  if ((flags & FIF_LOAD_NOPIXELS) != 0) return bitmap;
  if ((knownByContent || bitmap != nullptr) &&
      EndsBeforeLastRow(format, reads, heard.messages(), bitmap != nullptr, path)) {
    if (bitmap != nullptr) FreeImage_Unload(bitmap);
    if (outcome != nullptr) outcome->failure = ReadFailure::EndsEarly;
    return nullptr;
  }
  if (bitmap == nullptr && knownByContent && outcome != nullptr) {
    outcome->failure = DamageTheReaderReported(format, heard.messages());
  }
  // libjpeg goes on after damage that costs no rows (stray bytes between
  // its markers): the judgement above names it.
  if (bitmap != nullptr && outcome != nullptr && format == FIF_JPEG) outcome->warning = jpegWarning;
  return bitmap;
}

bool SaveFreeImageBitmap(FIBITMAP* bitmap, const char* path, int flags) {
  if (bitmap == nullptr || path == nullptr) return false;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
  if (format == FIF_UNKNOWN) return false;
  OwnedBitmap fewerChannels;
  if (AnymapNeedsFewerChannels(format, bitmap)) {
    fewerChannels = AnymapCopy(format, bitmap);
    if (!fewerChannels) return false;
    bitmap = fewerChannels.get();
  }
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
  // whole image has been encoded, and every byte's write is checked. JPEG
  // with a quality is encoded in one pass, into the bytes FreeImage's writer
  // would give.
  if (format == FIF_JPEG && flags >= 1 && flags <= 100) {
    std::vector<std::uint8_t> bytes;
    if (EncodeJpeg(bitmap, flags, &bytes)) return WriteBytesAtomically(path, bytes.data(), bytes.size());
  }
  // Room for the raw pixels is reserved (not touched), so that an
  // uncompressed format is not copied as it grows.
  EncodedBytes encoded(std::size_t(FreeImage_GetPitch(bitmap)) * FreeImage_GetHeight(bitmap) + (64 << 10));
  FreeImageIO io = EncodedBytes::Io();
  wxLogNull quiet;  // libtiff's messages (see LoadFreeImageBitmap)
  if (!FreeImage_SaveToHandle(format, bitmap, &io, static_cast<fi_handle>(&encoded), flags)) return false;
  return WriteBytesAtomically(path, encoded.data(), encoded.size());
}
