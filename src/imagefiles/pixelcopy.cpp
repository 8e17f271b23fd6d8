/*
 * Converts between FreeImage bitmaps and wxImage by copying row by row, with the row order
 * reversed and the colour channels rearranged. Both directions handle 24-bit and 32-bit bitmaps by
 * choosing a row loop for 3 or 4 bytes a pixel once per row. The two conversion functions return a
 * new object the caller owns, or null, and dispose of their input only when asked.
 */
#include "imagefiles/pixelcopy.h"

#include <wx/image.h>

#include <new>

#include "imagefiles/imagedata.h"

namespace {

unsigned BytesPerPixel(FIBITMAP* bitmap) { return FreeImage_GetBPP(bitmap) / 8; }

// One row each way; the pixel step is a constant so the loops stay tight.
template <unsigned kStep>
void BitmapRowToImage(const BYTE* from, unsigned char* to, unsigned width) {
  for (unsigned x = 0; x < width; ++x, from += kStep, to += 3) {
    // The FI_RGBA constants give each channel's place in a FreeImage pixel, which differs between
    // platforms, while wxImage data is always red, green, blue.
    to[0] = from[FI_RGBA_RED];
    to[1] = from[FI_RGBA_GREEN];
    to[2] = from[FI_RGBA_BLUE];
  }
}

template <unsigned kStep>
void ImageRowToBitmap(const unsigned char* from, BYTE* to, unsigned width) {
  for (unsigned x = 0; x < width; ++x, from += 3, to += kStep) {
    // With a step of 4 the fourth byte is never written, which is how the bitmap's alpha survives.
    to[FI_RGBA_RED] = from[0];
    to[FI_RGBA_GREEN] = from[1];
    to[FI_RGBA_BLUE] = from[2];
  }
}

}  // namespace

bool CopyImageIntoBitmap(const wxImage& image, FIBITMAP* bitmap) {
  if (!image.IsOk() || !IsStandardRgbBitmap(bitmap)) return false;
  const unsigned width = static_cast<unsigned>(image.GetWidth());
  const unsigned height = static_cast<unsigned>(image.GetHeight());
  if (FreeImage_GetWidth(bitmap) != width || FreeImage_GetHeight(bitmap) != height) return false;
  const bool withAlpha = BytesPerPixel(bitmap) == 4;
  const unsigned char* source = image.GetData();
  for (unsigned y = 0; y < height; ++y) {
    // wxImage rows are packed without padding, so row y starts at y * width * 3. The cast makes
    // the product std::size_t, beyond the range of unsigned where that is wider.
    const unsigned char* from = source + static_cast<std::size_t>(y) * width * 3;
    BYTE* to = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - y));
    if (withAlpha) {
      ImageRowToBitmap<4>(from, to, width);
    } else {
      ImageRowToBitmap<3>(from, to, width);
    }
  }
  return true;
}

wxImage* FreeImageToWxImage(FIBITMAP* bitmap, bool unloadBitmap) {
  wxImage* image = nullptr;
  // The result may be the given bitmap itself or a new one, which decides below whether it is
  // unloaded.
  FIBITMAP* standard = ToStandardRgbBitmap(bitmap);
  if (standard != nullptr) {
    const unsigned width = FreeImage_GetWidth(standard);
    const unsigned height = FreeImage_GetHeight(standard);
    // The false skips clearing the pixels, since the loop below writes every one.
    if (FitsToolkitImage(width, height)) image = new (std::nothrow) wxImage(width, height, false);
    if (image != nullptr && !image->IsOk()) {
      delete image;
      image = nullptr;
    }
    if (image != nullptr) {
      const bool withAlpha = BytesPerPixel(standard) == 4;
      unsigned char* target = image->GetData();
      for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(standard, static_cast<int>(height - 1 - y));
        unsigned char* to = target + static_cast<std::size_t>(y) * width * 3;
        if (withAlpha) {
          BitmapRowToImage<4>(from, to, width);
        } else {
          BitmapRowToImage<3>(from, to, width);
        }
      }
    }
    // Only a converted copy is unloaded here. The caller's own bitmap is left to the next step, so
    // it is not freed twice.
    if (standard != bitmap) FreeImage_Unload(standard);
  }
  // This happens even when the conversion failed, so the caller must not use the bitmap after
  // passing true.
  if (unloadBitmap && bitmap != nullptr) FreeImage_Unload(bitmap);
  return image;
}

FIBITMAP* WxImageToFreeImage(wxImage* image, bool deleteImage) {
  FIBITMAP* bitmap = nullptr;
  if (image != nullptr && image->IsOk()) {
    // A 24-bit bitmap of the image's own size meets the size check in CopyImageIntoBitmap, and the
    // image's alpha, if any, is not carried over.
    bitmap = FreeImage_Allocate(image->GetWidth(), image->GetHeight(), 24, 0, 0, 0);
    if (bitmap != nullptr) CopyImageIntoBitmap(*image, bitmap);
  }
  if (deleteImage) delete image;
  return bitmap;
}
