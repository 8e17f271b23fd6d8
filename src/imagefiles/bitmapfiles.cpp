#include "imagefiles/bitmapfiles.h"

#include <sys/stat.h>

#include <optional>

#include <wx/log.h>

#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/metadataaside.h"
#include "imagefiles/safefile.h"
#include "imagefiles/standardbitmap.h"

namespace {

struct MemoryDeleter {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using MemoryPtr = std::unique_ptr<FIMEMORY, MemoryDeleter>;

// Only regular files are opened: a folder reads as an error, and a FIFO or
// a device named like an image would block or never end.
bool IsRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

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
  // whole image has been encoded, and every byte's write is checked.
  MemoryPtr memory(FreeImage_OpenMemory());
  wxLogNull quiet;  // libtiff's messages (see LoadFreeImageBitmap)
  if (!memory || !FreeImage_SaveToMemory(format, bitmap, memory.get(), flags)) return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!FreeImage_AcquireMemory(memory.get(), &data, &size)) return false;
  return WriteBytesAtomically(path, data, size);
}
