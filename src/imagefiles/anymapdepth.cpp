#include "imagefiles/anymapdepth.h"

#include <cstdint>

namespace {

bool IsGreyAnymap(FREE_IMAGE_FORMAT format) { return format == FIF_PGM || format == FIF_PGMRAW; }
bool IsBilevelAnymap(FREE_IMAGE_FORMAT format) { return format == FIF_PBM || format == FIF_PBMRAW; }

// ITU-R BT.601 luma of the gamma-encoded values, rounded, as netpbm's
// ppmtopgm, libjpeg and OpenCV make grey from colour.
BYTE Grey(const BYTE* pixel) {
  const unsigned weighted =
      299u * pixel[FI_RGBA_RED] + 587u * pixel[FI_RGBA_GREEN] + 114u * pixel[FI_RGBA_BLUE];
  return static_cast<BYTE>((weighted + 500u) / 1000u);
}

// Half of the grey scale: 128 and above is white, below black, as netpbm's
// pamthreshold and a conversion to black and white without dithering do.
constexpr BYTE kWhiteFrom = 128;

}  // namespace

bool AnymapNeedsFewerChannels(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
  if (!IsGreyAnymap(format) && !IsBilevelAnymap(format)) return false;
  const unsigned depth = FreeImage_GetBPP(bitmap);
  return FreeImage_GetImageType(bitmap) == FIT_BITMAP && (depth == 24 || depth == 32);
}

OwnedBitmap AnymapCopy(FREE_IMAGE_FORMAT format, FIBITMAP* colour) {
  const unsigned width = FreeImage_GetWidth(colour), height = FreeImage_GetHeight(colour);
  const unsigned bytesPerPixel = FreeImage_GetBPP(colour) / 8;
  const bool bilevel = IsBilevelAnymap(format);
  OwnedBitmap copy(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), bilevel ? 1 : 8));
  if (!copy) return nullptr;
  if (bilevel) {
    // FreeImage's writer copies the bits, and a set bit is black in a PBM
    // file: index 1 is black here too.
    RGBQUAD* palette = FreeImage_GetPalette(copy.get());
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
  }
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* in = FreeImage_GetScanLine(colour, static_cast<int>(y));
    BYTE* out = FreeImage_GetScanLine(copy.get(), static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x, in += bytesPerPixel) {
      const BYTE grey = Grey(in);
      if (!bilevel) {
        out[x] = grey;
        continue;
      }
      if (x % 8 == 0) out[x / 8] = 0;
      if (grey < kWhiteFrom) out[x / 8] = static_cast<BYTE>(out[x / 8] | (0x80u >> (x % 8)));
    }
  }
  return copy;
}
