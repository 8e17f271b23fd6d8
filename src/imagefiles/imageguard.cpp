#include "imagefiles/imageguard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/log.h>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/bmpstructure.h"
#include "imagefiles/claimedpixels.h"
#include "imagefiles/filebytes.h"
#include "imagefiles/gifstructure.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/jpegheader.h"
#include "imagefiles/pcxstructure.h"
#include "imagefiles/psdstructure.h"
#include "imagefiles/targastructure.h"

namespace {

// FreeImage decodes a GIF's first frame at the size of its image
// descriptor, which may be larger than the logical screen: the larger of
// both counts; the logical screen stands where no descriptor is found.
std::optional<ImageHeaderSize> GifHeaderSize(std::FILE* file) {
  const std::optional<GifFirstFrame> frame = ReadGifFirstFrame(file);
  if (!frame) return std::nullopt;
  return ImageHeaderSize{std::max(frame->screenWidth, frame->frameWidth),
                         std::max(frame->screenHeight, frame->frameHeight)};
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

// JPEG: read by libjpeg up to the first scan (FreeImage's header-only load
// decodes every scan of a progressive file).
std::optional<ImageHeaderSize> JpegHeaderSize(const char* path) {
  const std::optional<JpegHeaderFacts> facts = ReadJpegHeaderFacts(path);
  if (!facts) return std::nullopt;
  return ImageHeaderSize{facts->width, facts->height};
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
  if (format == FIF_JPEG) return JpegHeaderSize(path);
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

namespace {

struct Examination {
  ReadFailure failure = ReadFailure::None;
  std::optional<ImageHeaderSize> size;  // the header's claim, when it could be read
  bool bounded = false;                 // the file holds that claim by its format's bound
};

Examination Examine(const char* path) {
  Examination found;
  if (path == nullptr) return found;
  const FREE_IMAGE_FORMAT format = FormatOf(path);
  // Structure first: even the header-only load may read further.
  if (format == FIF_PSD) found.failure = CheckPsdImageData(path);
  if (format == FIF_TARGA && !TargaHeaderIsSound(path)) found.failure = ReadFailure::EndsEarly;
  if (format == FIF_ICO) found.failure = IconStructureFault(path);
  if (format == FIF_PCX && !PcxHeaderIsSound(path)) found.failure = ReadFailure::Corrupt;
  if (found.failure != ReadFailure::None) return found;
  found.size = HeaderSize(path, format);
  if (found.size && !ImageSizeIsWithinLimits(*found.size)) {
    found.failure = ReadFailure::TooLarge;
    return found;
  }
  const ClaimCheck held = CheckClaimedPixels(path, format);
  found.failure = held.failure;
  found.bounded = held.bounded;
  return found;
}

}  // namespace

ReadFailure CheckImageFileBeforeDecoding(const char* path) { return Examine(path).failure; }

bool ImageFileIsAcceptable(const char* path) { return CheckImageFileBeforeDecoding(path) == ReadFailure::None; }

std::optional<ImageHeaderSize> ReadSizeTheFileHolds(const char* path) {
  const Examination found = Examine(path);
  if (found.failure != ReadFailure::None || !found.bounded) return std::nullopt;
  return found.size;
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
    if (!size || !ImageSizeIsWithinLimits(*size)) return wxBITMAP_TYPE_INVALID;
    // A JPEG only when libjpeg reads it to its end without losing a pixel:
    // the toolkit's reader makes up what is lost without a word.
    if (format == FIF_JPEG) {
      const JpegReading judged = JudgeJpeg(path);
      if (judged.outcome.Failed() || !judged.forFreeImage) return wxBITMAP_TYPE_INVALID;
    }
    return also.reader;
  }
  return wxBITMAP_TYPE_INVALID;
}

bool ToolkitMayReadFile(const char* path) { return ToolkitReaderFor(path) != wxBITMAP_TYPE_INVALID; }
