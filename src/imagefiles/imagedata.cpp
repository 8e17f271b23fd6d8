#include "imagefiles/imagedata.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "imagefiles/filepath.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/metadataaside.h"
#include "imagefiles/pixelcopy.h"
#include "imagefiles/safefile.h"

namespace {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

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

// The toolkit reads and writes through streams on files opened here, so
// that the path's bytes reach the file system unchanged, whatever the
// locale or the toolkit's file-name encoding make of non-ASCII names.
wxImage LoadWithToolkit(const char* path) {
  wxImage image;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return image;
  wxFFileInputStream stream(file);  // closes the file
  wxLogNull quiet;
  image.LoadFile(stream, wxBITMAP_TYPE_ANY);
  return image;
}

std::string LowerCase(const char* text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The toolkit writer for a file name, by its lower-cased ending.
bool ToolkitTypeForName(const char* path, wxBitmapType* type) {
  static const struct {
    const char* ending;
    wxBitmapType type;
  } kWriters[] = {
      {".jpg", wxBITMAP_TYPE_JPEG}, {".png", wxBITMAP_TYPE_PNG}, {".bmp", wxBITMAP_TYPE_BMP},
      {".pnm", wxBITMAP_TYPE_PNM},  {".tiff", wxBITMAP_TYPE_TIF}, {".pcx", wxBITMAP_TYPE_PCX},
      {".xpm", wxBITMAP_TYPE_XPM},
  };
  const std::string lower = LowerCase(path);
  for (const auto& writer : kWriters) {
    if (EndsWith(lower, writer.ending)) {
      *type = writer.type;
      return true;
    }
  }
  return false;
}

bool SaveWithToolkit(wxImage& image, const char* path, int quality) {
  wxBitmapType type;
  if (!ToolkitTypeForName(path, &type)) return false;
  wxLogNull quiet;
  if (type == wxBITMAP_TYPE_JPEG) image.SetOption(wxIMAGE_OPTION_QUALITY, quality);
  wxMemoryOutputStream encoded;
  if (!image.SaveFile(encoded, type)) return false;
  const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
  return WriteBytesAtomically(path, buffer->GetBufferStart(), encoded.GetLength());
}

}  // namespace

bool SaveImageWithToolkitWriter(const wxImage& image, const char* path) {
  if (!image.IsOk()) return false;
  // The handlers know their extensions in lower case; cameras write
  // "photo.JPG". The extension is taken from the bytes, which no locale can
  // fail to convert.
  const std::string extension = path != nullptr ? LowerCaseExtension(path) : std::string();
  wxLogNull quiet;
  const wxImageHandler* handler =
      extension.empty() ? nullptr : wxImage::FindHandler(wxString::FromUTF8(extension), wxBITMAP_TYPE_ANY);
  if (handler == nullptr) return false;
  // Encoding into memory lets every error show: a file stream's failed
  // write would still count as a saved image.
  wxMemoryOutputStream encoded;
  if (!image.SaveFile(encoded, handler->GetType())) return false;
  const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
  return WriteBytesAtomically(path, buffer->GetBufferStart(), encoded.GetLength());
}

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

namespace {

// A 24-bit copy, with the metadata, of a 32-bit bitmap that the format's
// writer refused: FreeImage's JPEG writer announces 32 bits but takes them
// only as CMYK. The alpha that such a format cannot hold is dropped, rather
// than refusing to save. Null when that does not apply.
BitmapPtr WithoutAlphaFor(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
  if (format == FIF_UNKNOWN || FreeImage_GetBPP(bitmap) != 32 ||
      !FreeImage_FIFSupportsWriting(format) || !FreeImage_FIFSupportsExportBPP(format, 24)) {
    return nullptr;
  }
  BitmapPtr converted(FreeImage_ConvertTo24Bits(bitmap));
  if (converted) FreeImage_CloneMetadata(converted.get(), bitmap);
  return converted;
}

}  // namespace

void ImageData::Clear() {
  delete image_;
  image_ = nullptr;
  if (bitmap_ != nullptr) FreeImage_Unload(bitmap_);
  bitmap_ = nullptr;
}

void ImageData::SetBitmap(FIBITMAP* bitmap) {
  if (bitmap == nullptr) return;
  // Palettised, greyscale, 16-bit and floating-point bitmaps become 24-bit
  // here, so that edits can always be written back before saving.
  FIBITMAP* standard = ToStandardRgbBitmap(bitmap);
  if (standard != bitmap) FreeImage_Unload(bitmap);
  if (standard == nullptr) return;
  image_ = FreeImageToWxImage(standard, false);
  if (image_ == nullptr) {
    FreeImage_Unload(standard);
    return;
  }
  bitmap_ = standard;
}

void ImageData::SetImage(const wxImage* image) {
  image_ = new (std::nothrow) wxImage;
  if (image_ == nullptr || image == nullptr || !image->IsOk()) return;
  *image_ = image->Copy();  // a deep copy: the caller's image shares nothing
  bitmap_ = WxImageToFreeImage(image_, false);
}

namespace {

std::unique_ptr<ImageData> LoadIntoNewHolder(const char* path) {
  std::unique_ptr<ImageData> holder(new (std::nothrow) ImageData);
  if (!holder) return nullptr;
  FreeImage_SetOutputMessage(IgnoreFreeImageMessage);

  if (FIBITMAP* bitmap = LoadFreeImageBitmap(path, 0)) {
    holder->SetBitmap(bitmap);
    if (holder->GetImage() == nullptr) return nullptr;
    return holder;
  }
  const wxImage loaded = IsRegularFile(path) && ToolkitMayReadFile(path) ? LoadWithToolkit(path) : wxImage();
  holder->SetImage(&loaded);
  if (holder->GetImage() == nullptr) return nullptr;
  return holder;
}

bool SaveHolder(ImageData* holder, const char* path, int quality, QualityScope scope) {
  if (holder == nullptr || path == nullptr || holder->GetImage() == nullptr ||
      !holder->GetImage()->IsOk()) {
    return false;
  }
  wxImage& image = *holder->GetImage();
  FIBITMAP* bitmap = holder->GetBitmap();
  BitmapPtr resized;
  if (bitmap != nullptr && !CopyImageIntoBitmap(image, bitmap)) {
    // The image no longer matches the bitmap (a new size): save a fresh
    // bitmap of the image that carries the loaded file's metadata.
    resized.reset(WxImageToFreeImage(&image, false));
    if (resized) FreeImage_CloneMetadata(resized.get(), bitmap);
    bitmap = resized.get();
  }
  if (bitmap != nullptr) {
    WriteImageMetadata(bitmap);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
    const int flags = SaveFlagsFor(format, quality, scope);
    if (SaveFreeImageBitmap(bitmap, path, flags)) return true;
    BitmapPtr opaque = WithoutAlphaFor(format, bitmap);
    if (opaque && SaveFreeImageBitmap(opaque.get(), path, flags)) return true;
  }
  return SaveWithToolkit(image, path, quality);
}

}  // namespace

// Memory running out inside the toolkit's strings or streams ends the load
// or save like any other failure; no exception leaves this layer.
std::unique_ptr<ImageData> LoadImageFile(const char* path) {
  try {
    return LoadIntoNewHolder(path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool SaveImageFile(ImageData* holder, const char* path, int quality, QualityScope scope) {
  try {
    return SaveHolder(holder, path, quality, scope);
  } catch (const std::exception&) {
    return false;
  }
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
