#include "imagefiles/imageguard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/log.h>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/bmpstructure.h"
#include "imagefiles/filebytes.h"
#include "imagefiles/pcxstructure.h"
#include "imagefiles/psdstructure.h"
#include "imagefiles/targastructure.h"

namespace {

// FreeImage decodes a GIF's first frame at the size of its image
// descriptor, which may be larger than the logical screen: the larger of
// both counts. The blocks before the descriptor are skipped by their sizes.
std::optional<ImageHeaderSize> GifHeaderSize(std::FILE* file) {
  unsigned char screen[13];
  if (!ReadAt(file, 0, screen, sizeof screen)) return std::nullopt;
  ImageHeaderSize size{Little16(screen + 6), Little16(screen + 8)};
  long at = sizeof screen;
  if (screen[10] & 0x80) at += 3L << ((screen[10] & 7) + 1);  // global colour table
  // A file can hold any number of extension blocks; a few hundred suffice
  // for any real one, and the logical screen stands when the walk gives up.
  for (int block = 0; block < 256; ++block) {
    unsigned char introducer[2];
    if (!ReadAt(file, at, introducer, 2)) break;
    if (introducer[0] == 0x2C) {
      unsigned char descriptor[9];
      if (!ReadAt(file, at + 1, descriptor, sizeof descriptor)) break;
      size.width = std::max(size.width, Little16(descriptor + 4));
      size.height = std::max(size.height, Little16(descriptor + 6));
      break;
    }
    if (introducer[0] != 0x21) break;
    at += 2;  // introducer and label, then sub-blocks up to an empty one
    unsigned char length = 0;
    while (ReadAt(file, at, &length, 1) && length != 0) at += 1 + length;
    at += 1;
  }
  return size;
}

// DirectDraw surfaces: "DDS " and a header with height, then width.
std::optional<ImageHeaderSize> DdsHeaderSize(std::FILE* file) {
  unsigned char header[20];
  if (!ReadAt(file, 0, header, sizeof header)) return std::nullopt;
  return ImageHeaderSize{Little32(header + 16), Little32(header + 12)};
}

// SGI images: big-endian 16-bit x and y sizes after the magic number.
std::optional<ImageHeaderSize> SgiHeaderSize(std::FILE* file) {
  unsigned char header[10];
  if (!ReadAt(file, 0, header, sizeof header)) return std::nullopt;
  return ImageHeaderSize{Big16(header + 6), Big16(header + 8)};
}

// BMP: read here for every info header, also those FreeImage refuses and
// the toolkit's reader takes (see bmpstructure.h).
std::optional<ImageHeaderSize> BmpHeaderSize(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header) return std::nullopt;
  return ImageHeaderSize{header->width, header->height};
}

// FreeImage's own header-only load, for the formats that offer one.
std::optional<ImageHeaderSize> FreeImageHeaderSize(const char* path, FREE_IMAGE_FORMAT format) {
  wxLogNull quiet;  // libtiff reports through the toolkit's log
  const OwnedBitmap header(FreeImage_Load(format, path, FIF_LOAD_NOPIXELS));
  if (!header) return std::nullopt;
  return ImageHeaderSize{FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get())};
}

// The format FreeImage would read the file as: by content, else by name.
FREE_IMAGE_FORMAT FormatOf(const char* path) {
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);
  if (format != FIF_UNKNOWN && !FreeImage_FIFSupportsReading(format)) return FIF_UNKNOWN;
  return format;
}

std::optional<ImageHeaderSize> HeaderSize(const char* path, FREE_IMAGE_FORMAT format) {
  if (format == FIF_UNKNOWN) return std::nullopt;
  if (format == FIF_BMP) return BmpHeaderSize(path);
  if (FreeImage_FIFSupportsNoPixels(format)) return FreeImageHeaderSize(path, format);

  FilePtr file = OpenForReading(path);
  if (!file) return std::nullopt;
  switch (format) {
    case FIF_GIF: return GifHeaderSize(file.get());
    case FIF_DDS: return DdsHeaderSize(file.get());
    case FIF_SGI: return SgiHeaderSize(file.get());
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<ImageHeaderSize> ReadImageHeaderSize(const char* path) {
  if (path == nullptr) return std::nullopt;
  const FREE_IMAGE_FORMAT format = FormatOf(path);
  // FreeImage's header-only load of a Targa file whose header, identification
  // field or colour map is cut short goes on with fields it never read: the
  // size it gave would be whatever its memory held.
  if (format == FIF_TARGA && !TargaHeaderIsSound(path)) return std::nullopt;
  return HeaderSize(path, format);
}

bool ImageSizeIsWithinLimits(const ImageHeaderSize& size) {
  return size.width <= kMaxImageSide && size.height <= kMaxImageSide &&
         static_cast<std::uint64_t>(size.width) * size.height <= kMaxImagePixels;
}

bool ImageFileIsAcceptable(const char* path) {
  if (path == nullptr) return true;
  const FREE_IMAGE_FORMAT format = FormatOf(path);
  // Structure first: even the header-only load may read further.
  if (format == FIF_PSD && !PsdImageDataIsSound(path)) return false;
  if (format == FIF_TARGA && !TargaHeaderIsSound(path)) return false;
  if (format == FIF_ICO && !IconStructureIsSound(path)) return false;
  if (format == FIF_PCX && !PcxHeaderIsSound(path)) return false;
  const std::optional<ImageHeaderSize> size = HeaderSize(path, format);
  return !size || ImageSizeIsWithinLimits(*size);
}

wxBitmapType ToolkitReaderFor(const char* path) {
  if (!ImageFileIsAcceptable(path)) return wxBITMAP_TYPE_INVALID;
  FilePtr file = OpenForReading(path);
  if (!file) return wxBITMAP_TYPE_INVALID;
  unsigned char start[12];
  if (std::fread(start, 1, sizeof start, file.get()) != sizeof start) return wxBITMAP_TYPE_INVALID;
  file.reset();
  const unsigned char icon[] = {0, 0, 1, 0};
  const unsigned char cursor[] = {0, 0, 2, 0};
  if (std::memcmp(start, icon, 4) == 0 || std::memcmp(start, cursor, 4) == 0) {
    if (!IconStructureIsSound(path)) return wxBITMAP_TYPE_INVALID;
    return start[2] == 1 ? wxBITMAP_TYPE_ICO : wxBITMAP_TYPE_CUR;
  }
  if (std::memcmp(start, "BM", 2) == 0) {
    // The name may have made the checks above take the file for another
    // format: its size is checked as a BMP's here.
    const std::optional<ImageHeaderSize> size = BmpHeaderSize(path);
    if (size && ImageSizeIsWithinLimits(*size) && BmpStructureIsSound(path)) return wxBITMAP_TYPE_BMP;
    return wxBITMAP_TYPE_INVALID;
  }
  // Damaged files of formats FreeImage reads as well, known by their
  // content, and only when their claimed size could be read and is within
  // the limits: the toolkit's readers allocate whatever a header claims.
  static const struct {
    FREE_IMAGE_FORMAT format;
    wxBitmapType reader;
  } kAlsoReadByToolkit[] = {
      {FIF_PNG, wxBITMAP_TYPE_PNG}, {FIF_JPEG, wxBITMAP_TYPE_JPEG},
      {FIF_TIFF, wxBITMAP_TYPE_TIF}, {FIF_PCX, wxBITMAP_TYPE_PCX},
  };
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  for (const auto& also : kAlsoReadByToolkit) {
    if (format != also.format) continue;
    const std::optional<ImageHeaderSize> size = HeaderSize(path, format);
    return size && ImageSizeIsWithinLimits(*size) ? also.reader : wxBITMAP_TYPE_INVALID;
  }
  return wxBITMAP_TYPE_INVALID;
}

bool ToolkitMayReadFile(const char* path) { return ToolkitReaderFor(path) != wxBITMAP_TYPE_INVALID; }
