/*
 * Filters a FreeImage bitmap's pixels by one of three routes. GPU runs and the other filter types
 * work on an RGB copy; the Standard Filter on the processor reads the bitmap's own rows and writes
 * either straight back to them or, when adjustments follow, to a buffer first.
 */
#include "filters/bitmapfilter.h"

#include "filters/fastplanefilter.h"
#include "filters/filterjobs.h"
#include "filters/postfilterchain.h"
#include "filters/standardfilter.h"
#include "imagefiles/standardbitmap.h"

namespace {

// FilterAndAdjust on a copy of the pixels in the layout the filters take.
bool FilterCopy(const PixelRows& rows, unsigned width, unsigned height, FilterType type,
                const FilterSettings& settings, ProgressReporter* reporter) {
  RgbBuffer copy = AllocateLargeRgb(width, height);
  if (!copy) return false;
  CopyPixels(rows, PixelRows::Rgb(copy.get(), width), width, height);
  RgbBuffer result = FilterAndAdjust(type, copy.get(), width, height, settings, reporter);
  // The bitmap is written only after this test, so a failed or aborted filter leaves its pixels
  // alone.
  if (!result) return false;
  CopyPixels(PixelRows::Rgb(result.get(), width), rows, width, height);
  return true;
}

}  // namespace

PixelRows BitmapRows(FIBITMAP* bitmap) {
  const unsigned height = FreeImage_GetHeight(bitmap);
  PixelRows rows;
  // FreeImage stores the bottom row first, so the top row is the last scanline and each step down
  // goes back by one pitch. With 3 rows, top is scanline 2 and the bottom row lies two pitches
  // before it.
  rows.top = FreeImage_GetScanLine(bitmap, static_cast<int>(height) - 1);
  // The cast comes before the minus sign because negating the unsigned pitch would wrap around.
  rows.rowStep = -static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap));
  rows.pixelStep = FreeImage_GetBPP(bitmap) / 8;
  // FI_RGBA_RED is the byte index of red in a pixel; when it is not 0, blue comes first.
  rows.blueFirst = FI_RGBA_RED != 0;
  return rows;
}

bool FilterBitmapPixels(FIBITMAP* bitmap, FilterType type, const FilterSettings& settings,
                        ProgressReporter* reporter, PlaneSet* planes) {
  if (!IsStandardRgbBitmap(bitmap)) return false;
  const unsigned width = FreeImage_GetWidth(bitmap);
  const unsigned height = FreeImage_GetHeight(bitmap);
  const PixelRows rows = BitmapRows(bitmap);
  if (type != FilterType::Standard || StandardFilter::WillRunOnGpu()) {
    return FilterCopy(rows, width, height, type, settings, reporter);
  }
  constexpr PostFilterChainMode kMode = PostFilterChainMode::SharpenFirst;  // as FilterAndAdjust
  // Without adjustments the same rows serve as source and target, which saves the image-sized
  // buffer.
  if (!PostFilterChainChangesPixels(kMode, settings)) {
    return StandardFilter::ApplyOnCpu(rows, rows, width, height, reporter, settings, planes);
  }
  // The filter's result goes to a buffer of its own, so an abort here leaves the bitmap unwritten.
  RgbBuffer filtered = AllocateLargeRgb(width, height);
  if (!filtered ||
      !StandardFilter::ApplyOnCpu(rows, PixelRows::Rgb(filtered.get(), width), width, height, reporter,
                                  settings, planes)) {
    return false;
  }
  RgbBuffer adjusted = ApplyPostFilterChain(std::move(filtered), width, height, kMode, settings);
  CopyPixels(PixelRows::Rgb(adjusted.get(), width), rows, width, height);
  return true;
}
