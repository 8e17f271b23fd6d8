#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/filebytes.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/jpegheader.h"
#include "imagefiles/jpeglibsupport.h"
#include "imagefiles/jpegstandin.h"

namespace {

// What a read makes of the file.
enum class Task {
  Decode,  // the pixels, where the file is of a kind decoded here
  Judge,   // every warning, at the smallest scale, no bitmap
  Header,  // FreeImage's header bitmap, no scan read
};

// The bitmaps FreeImage's reader makes (load flags without JPEG_CMYK).
enum class Pixels {
  Colour,  // YCbCr or RGB: 24 bits
  Grey,    // 8 bits with a grey palette
  Cmyk,    // CMYK or YCCK: 24 bits, each colour times black
  Other,   // left to FreeImage
};

Pixels PixelsOf(const jpeg_decompress_struct& info) {
  const J_COLOR_SPACE space = info.jpeg_color_space;
  if (info.num_components == 3 && (space == JCS_YCbCr || space == JCS_RGB)) return Pixels::Colour;
  if (info.num_components == 1 && space == JCS_GRAYSCALE) return Pixels::Grey;
  if (info.num_components == 4 && (space == JCS_CMYK || space == JCS_YCCK)) return Pixels::Cmyk;
  return Pixels::Other;
}

// FreeImage's reader decodes at 1/2, 1/4 or 1/8 of the size when the size
// it is given (flags >> 16) is that many times smaller than the longer side.
unsigned ScaleDenominator(const jpeg_decompress_struct& info, int flags) {
  const int requested = flags >> 16;
  if (requested <= 0) return 1;
  const double scale = double(std::max(info.image_width, info.image_height)) / requested;
  return scale >= 8 ? 8 : scale >= 4 ? 4 : scale >= 2 ? 2 : 1;
}

// Which flags the decoder gives FreeImage's bitmap for: none, or a size
// hint alone.
bool DecodesWithFlags(int flags) { return (flags & 0xFFFF) == 0; }

FIBITMAP* NewBitmap(const jpeg_decompress_struct& info, Pixels pixels) {
  const int bpp = pixels == Pixels::Grey ? 8 : 24;
  FIBITMAP* bitmap = FreeImage_Allocate(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                        bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (bitmap != nullptr && pixels == Pixels::Grey) {
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (int i = 0; i < 256; ++i) {
      palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
  }
  return bitmap;
}

// The scan the decompressor is in, noted as it goes (a progress monitor is
// called at every row of every scan).
struct ScanWatch {
  jpeg_progress_mgr manager;
  JpegWarnings* warnings;
};

void NoteScan(j_common_ptr info) {
  reinterpret_cast<ScanWatch*>(info->progress)->warnings->NoteScan(*reinterpret_cast<j_decompress_ptr>(info));
}

// What a read found, kept by the caller of the function that sets the jump
// back, so that it survives one.
struct Read {
  JpegWarnings warnings;
  ReadFailure failure = ReadFailure::None;
  bool finished = false;
  bool forFreeImage = false;
  OwnedBitmap bitmap;
  std::vector<std::uint8_t> markers;  // with a stand-in image: for the attachments
};

// Keeps the markers with a stand-in image, for the attachments; false when
// memory ran out.
bool KeepMarkers(const jpeg_decompress_struct& info, Read* read) {
  try {
    read->markers = MarkersWithStandInImage(info);
    return true;
  } catch (const std::bad_alloc&) {
    read->failure = ReadFailure::OutOfMemory;
    return false;
  }
}

// FreeImage's bitmap rows, from the top of the image (its rows run up).
BYTE* RowFromTop(FIBITMAP* bitmap, unsigned height, unsigned y) {
  return FreeImage_GetBits(bitmap) + std::size_t(height - 1 - y) * FreeImage_GetPitch(bitmap);
}

void ReadRows(jpeg_decompress_struct* info, Pixels pixels, FIBITMAP* bitmap) {
  constexpr unsigned kRowsAtOnce = 16;
  const unsigned height = info->output_height;
  const unsigned width = info->output_width;
  const bool direct = bitmap != nullptr && pixels != Pixels::Cmyk;
  JSAMPARRAY scratch = direct ? nullptr
                              : (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                           width * info->output_components, kRowsAtOnce);
  JSAMPROW rows[kRowsAtOnce];
  while (info->output_scanline < height) {
    const unsigned at = info->output_scanline;
    const unsigned count = std::min(kRowsAtOnce, height - at);
    for (unsigned i = 0; i < count; ++i) rows[i] = direct ? RowFromTop(bitmap, height, at + i) : scratch[i];
    const unsigned got = jpeg_read_scanlines(info, rows, count);
    if (bitmap == nullptr || direct) continue;
    // FreeImage's reader without JPEG_CMYK: each colour times black.
    for (unsigned i = 0; i < got; ++i) {
      const JSAMPLE* from = scratch[i];
      BYTE* to = RowFromTop(bitmap, height, at + i);
      for (unsigned x = 0; x < width; ++x, from += 4, to += 3) {
        const unsigned black = from[3];
        to[FI_RGBA_RED] = static_cast<BYTE>(black * from[0] / 255);
        to[FI_RGBA_GREEN] = static_cast<BYTE>(black * from[1] / 255);
        to[FI_RGBA_BLUE] = static_cast<BYTE>(black * from[2] / 255);
      }
    }
  }
}

// One pass of libjpeg over the file, as FreeImage's reader makes it, into
// *read. False when libjpeg failed or the file was refused before its
// pixels.
bool Decompress(std::FILE* file, std::uint64_t fileBytes, Task task, int flags, Read* read) {
  JpegErrorTrap trap;
  trap.warnings = &read->warnings;
  jpeg_decompress_struct info;
  JpegChunkSource source;
  ScanWatch watch{};
  watch.manager.progress_monitor = NoteScan;
  watch.warnings = &read->warnings;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    read->failure = read->warnings.Verdict(false);
    if (read->failure == ReadFailure::None && info.err->msg_code == JERR_OUT_OF_MEMORY) {
      read->failure = ReadFailure::OutOfMemory;
    }
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  InstallChunkSource(&info, &source, file);
  info.progress = &watch.manager;
  // The markers FreeImage's reader keeps, for the attachments.
  if (task != Task::Judge) {
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m) jpeg_save_markers(&info, JPEG_APP0 + m, 0xFFFF);
  }
  jpeg_read_header(&info, TRUE);
  read->warnings.EnterScans(info);
  Pixels pixels = PixelsOf(info);
  if (task == Task::Header) {
    read->forFreeImage = pixels == Pixels::Other;
    const bool kept = read->forFreeImage || KeepMarkers(info, read);
    jpeg_destroy_decompress(&info);
    return kept;
  }
  // A file too short for its first scan's blocks is refused before libjpeg
  // sets aside room for them (or for all coefficients, when progressive).
  if (fileBytes < JpegMinimumBytes(info, BytesTaken(source))) {
    read->failure = ReadFailure::EndsEarly;
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (task == Task::Judge || pixels == Pixels::Other || !DecodesWithFlags(flags)) {
    // The entropy-coded data is decoded whole at any scale: the smallest
    // costs the least.
    read->forFreeImage = true;
    pixels = Pixels::Other;
    info.scale_num = 1;
    info.scale_denom = 8;
  } else {
    info.scale_num = 1;
    info.scale_denom = ScaleDenominator(info, flags);
  }
  // FreeImage's reader without JPEG_ACCURATE: the fast integer IDCT and
  // plain upsampling; colour in FreeImage's byte order at once, where it
  // swaps red and blue afterwards.
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  if (pixels == Pixels::Colour) info.out_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
  jpeg_start_decompress(&info);
  if (pixels != Pixels::Other) {
    // The markers as FreeImage's reader sees them: a progressive file's
    // all, read as it starts; a sequential one's up to the first scan.
    if (flags == 0 && !KeepMarkers(info, read)) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    read->bitmap.reset(NewBitmap(info, pixels));
    if (!read->bitmap) {
      read->failure = ReadFailure::OutOfMemory;
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  ReadRows(&info, pixels, read->bitmap.get());
  read->warnings.NoteLastRow(info);
  // On to the end of the file, as FreeImage's reader: what follows the
  // image may be an error (a second scan) or damage.
  jpeg_finish_decompress(&info);
  read->failure = read->warnings.Verdict(true);
  jpeg_destroy_decompress(&info);
  return true;
}

// FreeImage's header-only load of the markers with a stand-in frame.
OwnedBitmap FreeImageHeader(const std::vector<std::uint8_t>& markers) {
  FIMEMORY* memory =
      FreeImage_OpenMemory(const_cast<std::uint8_t*>(markers.data()), static_cast<DWORD>(markers.size()));
  if (memory == nullptr) return nullptr;
  OwnedBitmap header(FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS));
  FreeImage_CloseMemory(memory);
  return header;
}

// FreeImage's attachments, from its header-only load of the markers.
bool AttachFreeImagesAttachments(const std::vector<std::uint8_t>& markers, FIBITMAP* bitmap) {
  const OwnedBitmap header = FreeImageHeader(markers);
  return header && CopyBitmapAttachments(header.get(), bitmap);
}

JpegReading ReadWith(const char* path, Task task, int flags) {
  JpegReading reading;
  const FilePtr file = OpenForReading(path);
  struct stat status;
  if (!file || ::fstat(::fileno(file.get()), &status) != 0) return reading;
  // libjpeg takes 4096 bytes at a time (as FreeImage's reader hands them):
  // the file comes from the system a megabyte at a time instead, in a few
  // calls. The buffer is set before the first read, where it takes effect.
  std::setvbuf(file.get(), nullptr, _IOFBF, std::size_t(1) << 20);
  Read read;
  bool done = false;
  try {
    done = Decompress(file.get(), static_cast<std::uint64_t>(status.st_size), task, flags, &read);
    if (done && task == Task::Header && !read.markers.empty()) {
      read.bitmap = FreeImageHeader(read.markers);
    } else if (done && read.bitmap && !read.markers.empty() && read.failure == ReadFailure::None &&
               !AttachFreeImagesAttachments(read.markers, read.bitmap.get())) {
      read.failure = ReadFailure::OutOfMemory;
    }
  } catch (const std::bad_alloc&) {
    read.failure = ReadFailure::OutOfMemory;
  }
  reading.outcome.failure = read.failure;
  if (read.failure != ReadFailure::None) return reading;
  if (!done) return reading;  // libjpeg cannot read it
  try {
    reading.outcome.warning = read.warnings.harmless();
  } catch (const std::bad_alloc&) {
    reading.outcome.failure = ReadFailure::OutOfMemory;
    return reading;
  }
  reading.forFreeImage = read.forFreeImage;
  reading.bitmap = read.bitmap.release();
  return reading;
}

}  // namespace

JpegReading ReadJpeg(const char* path, int flags) {
  return ReadWith(path, (flags & FIF_LOAD_NOPIXELS) != 0 ? Task::Header : Task::Decode, flags);
}

JpegReading JudgeJpeg(const char* path) { return ReadWith(path, Task::Judge, 0); }

FIBITMAP* DecodeJpeg(const char* path) { return ReadJpeg(path, 0).bitmap; }
