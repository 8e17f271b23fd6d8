/*
 * Brings whatever pixel type FreeImage loaded down to 8-bit RGB that pixel code can address
 * directly. ToStandardRgbBitmap returns its own argument when that is already 24 or 32 bits, so a
 * caller must compare the two pointers before unloading both. Otherwise ConvertTo24Bits picks a
 * route by image type, frees its intermediate bitmaps and leaves the input to the caller.
 */
#include "imagefiles/standardbitmap.h"

#include <climits>
#include <cstdint>

namespace {

// Floating-point RGB(A) needs a tone mapping to fit 8 bits per channel.
FIBITMAP* ToneMapToStandard(FIBITMAP* bitmap) {
  FIBITMAP* rgbf = bitmap;
  if (FreeImage_GetImageType(bitmap) == FIT_RGBAF) {
    rgbf = FreeImage_ConvertToRGBF(bitmap);
    if (rgbf == nullptr) return nullptr;
  }
  FIBITMAP* mapped = FreeImage_ToneMapping(rgbf, FITMO_DRAGO03);
  // For FIT_RGBF input rgbf is the caller's own bitmap; only the copy made from RGBA is freed.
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
      // A failed mapping (null) and a result that is already 24-bit both go back as they are.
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
  // Widening the first factor matters: 40000 x 40000 x 3 is 4,800,000,000, which 32-bit arithmetic
  // would wrap to 505,032,704 and accept.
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
  // Taken from the original bitmap, so the result does not depend on what the intermediate steps
  // carried over.
  FreeImage_CloneMetadata(converted, bitmap);
  FreeImage_SetDotsPerMeterX(converted, FreeImage_GetDotsPerMeterX(bitmap));
  FreeImage_SetDotsPerMeterY(converted, FreeImage_GetDotsPerMeterY(bitmap));
  return converted;
}
