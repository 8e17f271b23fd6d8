#include <algorithm>
#include <memory>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/filebytes.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/jpeglibsupport.h"

namespace {

// FreeImage's reader with flags 0 asks libjpeg for the fast integer IDCT
// and plain (not smoothed) upsampling; it converts to RGB and swaps red and
// blue afterwards, where this asks for FreeImage's order at once.
void UseFreeImageSettings(jpeg_decompress_struct* info) {
  info->dct_method = JDCT_IFAST;
  info->do_fancy_upsampling = FALSE;
  info->out_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
}

// The file's pixels in a new 24-bit bitmap, read to the end of the file as
// FreeImage's reader reads it. Null on an error or a warning, or for a file
// that is not colour of three components (greyscale and CMYK files become
// other bitmaps in FreeImage).
FIBITMAP* DecodePixels(std::FILE* file) {
  JpegErrorTrap trap;
  trap.stopAtWarning = true;
  jpeg_decompress_struct info;
  JpegChunkSource source;
  // Set after setjmp and read after a jump back: volatile.
  FIBITMAP* volatile bitmap = nullptr;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    if (bitmap != nullptr) FreeImage_Unload(bitmap);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  InstallChunkSource(&info, &source, file);
  jpeg_read_header(&info, TRUE);
  const bool colour =
      info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
  if (colour) {
    UseFreeImageSettings(&info);
    jpeg_start_decompress(&info);
    bitmap = FreeImage_Allocate(static_cast<int>(info.output_width), static_cast<int>(info.output_height), 24,
                                FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  }
  if (bitmap == nullptr) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  BYTE* const bits = FreeImage_GetBits(bitmap);
  const unsigned pitch = FreeImage_GetPitch(bitmap);
  const unsigned height = info.output_height;
  constexpr unsigned kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (info.output_scanline < height) {
    const unsigned at = info.output_scanline;
    const unsigned count = std::min(kRowsAtOnce, height - at);
    // FreeImage's rows run from the bottom of the image up.
    for (unsigned i = 0; i < count; ++i) rows[i] = bits + std::size_t(height - 1 - (at + i)) * pitch;
    jpeg_read_scanlines(&info, rows, count);
  }
  // On to the end of the file, as FreeImage's reader: what follows the
  // image may be an error (a second scan).
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return bitmap;
}

// Whether the file's last two bytes are the end marker; the file is read
// from its start afterwards.
bool EndsWithEndMarker(std::FILE* file) {
  unsigned char end[2];
  return ::fseeko(file, -2, SEEK_END) == 0 && std::fread(end, 1, 2, file) == 2 && end[0] == 0xFF &&
         end[1] == JPEG_EOI && ::fseeko(file, 0, SEEK_SET) == 0;
}

}  // namespace

FIBITMAP* DecodeJpeg(const char* path) {
  const FilePtr file = OpenForReading(path);
  // A file cut short would be decoded up to its end here and then again by
  // FreeImage's reader: it goes there at once.
  if (!file || !EndsWithEndMarker(file.get())) return nullptr;
  // The file comes from the system a megabyte at a time, not in the 4096
  // bytes that libjpeg takes at once: a few calls instead of one per 4096.
  std::setvbuf(file.get(), nullptr, _IOFBF, std::size_t(1) << 20);
  OwnedBitmap bitmap(DecodePixels(file.get()));
  if (!bitmap) return nullptr;
  // Everything but the pixels, from FreeImage's reader itself.
  const OwnedBitmap header(FreeImage_Load(FIF_JPEG, path, FIF_LOAD_NOPIXELS));
  if (!header || FreeImage_GetWidth(header.get()) != FreeImage_GetWidth(bitmap.get()) ||
      FreeImage_GetHeight(header.get()) != FreeImage_GetHeight(bitmap.get()) ||
      FreeImage_GetBPP(header.get()) != 24 || FreeImage_GetImageType(header.get()) != FIT_BITMAP ||
      !CopyBitmapAttachments(header.get(), bitmap.get())) {
    return nullptr;
  }
  return bitmap.release();
}
