#include "imagefiles/pixelcopy.h"

#include <wx/image.h>

#include <climits>
#include <cstdint>
#include <new>

#include "imagefiles/imagedata.h"

namespace {

unsigned BytesPerPixel(FIBITMAP* bitmap) { return FreeImage_GetBPP(bitmap) / 8; }

// One row each way; the pixel step is a constant so the loops stay tight.
template <unsigned kStep>
void BitmapRowToImage(const BYTE* from, unsigned char* to, unsigned width) {
  for (unsigned x = 0; x < width; ++x, from += kStep, to += 3) {
    to[0] = from[FI_RGBA_RED];
    to[1] = from[FI_RGBA_GREEN];
    to[2] = from[FI_RGBA_BLUE];
  }
}

template <unsigned kStep>
void ImageRowToBitmap(const unsigned char* from, BYTE* to, unsigned width) {
  for (unsigned x = 0; x < width; ++x, from += 3, to += kStep) {
    to[FI_RGBA_RED] = from[0];
    to[FI_RGBA_GREEN] = from[1];
    to[FI_RGBA_BLUE] = from[2];
  }
}

// Floating-point RGB(A) needs a tone mapping to fit 8 bits per channel.
FIBITMAP* ToneMapToStandard(FIBITMAP* bitmap) {
  FIBITMAP* rgbf = bitmap;
  if (FreeImage_GetImageType(bitmap) == FIT_RGBAF) {
    rgbf = FreeImage_ConvertToRGBF(bitmap);
    if (rgbf == nullptr) return nullptr;
  }
  FIBITMAP* mapped = FreeImage_ToneMapping(rgbf, FITMO_DRAGO03);
  if (rgbf != bitmap) FreeImage_Unload(rgbf);
  return mapped;
}

FIBITMAP* ConvertTo24Bits(FIBITMAP* bitmap) {
  switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
    case FIT_RGB16:
    case FIT_RGBA16:
      return FreeImage_ConvertTo24Bits(bitmap);
    case FIT_RGBF:
    case FIT_RGBAF: {
      FIBITMAP* mapped = ToneMapToStandard(bitmap);
      if (mapped == nullptr || (IsStandardRgbBitmap(mapped) && FreeImage_GetBPP(mapped) == 24)) {
        return mapped;
      }
      FIBITMAP* converted = FreeImage_ConvertTo24Bits(mapped);
      FreeImage_Unload(mapped);
      return converted;
    }
    default: {
      // 16-bit greyscale keeps its high byte, like 16-bit colour. Other
      // integer, float, double and complex planes have no fixed white, so
      // their range is stretched over 8 bits. Then spread to three channels.
      FIBITMAP* grey = FreeImage_GetImageType(bitmap) == FIT_UINT16
                           ? FreeImage_ConvertTo8Bits(bitmap)
                           : FreeImage_ConvertToStandardType(bitmap, TRUE);
      if (grey == nullptr) return nullptr;
      FIBITMAP* converted = FreeImage_ConvertTo24Bits(grey);
      FreeImage_Unload(grey);
      return converted;
    }
  }
}

}  // namespace

bool FitsToolkitImage(unsigned width, unsigned height) {
  return width > 0 && height > 0 &&
         static_cast<std::uint64_t>(width) * height * 3 <= static_cast<std::uint64_t>(INT_MAX);
}

bool IsStandardRgbBitmap(FIBITMAP* bitmap) {
  if (bitmap == nullptr || !FreeImage_HasPixels(bitmap)) return false;
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP) return false;
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  return bpp == 24 || bpp == 32;
}

FIBITMAP* ToStandardRgbBitmap(FIBITMAP* bitmap) {
  if (bitmap == nullptr || !FreeImage_HasPixels(bitmap)) return nullptr;
  if (IsStandardRgbBitmap(bitmap)) return bitmap;
  FIBITMAP* converted = ConvertTo24Bits(bitmap);
  if (converted == nullptr) return nullptr;
  FreeImage_CloneMetadata(converted, bitmap);
  FreeImage_SetDotsPerMeterX(converted, FreeImage_GetDotsPerMeterX(bitmap));
  FreeImage_SetDotsPerMeterY(converted, FreeImage_GetDotsPerMeterY(bitmap));
  return converted;
}

bool CopyImageIntoBitmap(const wxImage& image, FIBITMAP* bitmap) {
  if (!image.IsOk() || !IsStandardRgbBitmap(bitmap)) return false;
  const unsigned width = static_cast<unsigned>(image.GetWidth());
  const unsigned height = static_cast<unsigned>(image.GetHeight());
  if (FreeImage_GetWidth(bitmap) != width || FreeImage_GetHeight(bitmap) != height) return false;
  const bool withAlpha = BytesPerPixel(bitmap) == 4;
  const unsigned char* source = image.GetData();
  for (unsigned y = 0; y < height; ++y) {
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
  FIBITMAP* standard = ToStandardRgbBitmap(bitmap);
  if (standard != nullptr) {
    const unsigned width = FreeImage_GetWidth(standard);
    const unsigned height = FreeImage_GetHeight(standard);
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
    if (standard != bitmap) FreeImage_Unload(standard);
  }
  if (unloadBitmap && bitmap != nullptr) FreeImage_Unload(bitmap);
  return image;
}

FIBITMAP* WxImageToFreeImage(wxImage* image, bool deleteImage) {
  FIBITMAP* bitmap = nullptr;
  if (image != nullptr && image->IsOk()) {
    bitmap = FreeImage_Allocate(image->GetWidth(), image->GetHeight(), 24, 0, 0, 0);
    if (bitmap != nullptr) CopyImageIntoBitmap(*image, bitmap);
  }
  if (deleteImage) delete image;
  return bitmap;
}
