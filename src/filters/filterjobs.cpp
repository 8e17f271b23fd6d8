/*
 * Runs one RGB image through the chosen denoising filter and hands the new buffer straight to the
 * adjustment chain; a separate step copies the outcome into memory the caller owns, with a null
 * buffer as the failure signal between the two.
 */
#include "filters/filterjobs.h"

#include <algorithm>
#include <cstring>

#include "filters/nlmeansfilter.h"
#include "filters/postfilterchain.h"
#include "filters/standardfilter.h"

RgbBuffer FilterAndAdjust(FilterType type, const std::uint8_t* rgb, unsigned width, unsigned height,
                          const FilterSettings& settings, ProgressReporter* reporter,
                          IterativePreviewSink* preview) {
  if (rgb == nullptr || width == 0 || height == 0) return nullptr;
  switch (type) {
    case FilterType::Standard:
      // The filter's buffer goes on without a test here, so the chain must accept null and return
      // it as null.
      return ApplyPostFilterChain(StandardFilter::Apply(rgb, width, height, false, reporter, settings), width,
                                  height, PostFilterChainMode::SharpenFirst, settings);
    case FilterType::Iterative: {
      IterativeFilter filter(preview);
      filter.SetParameters(settings.iterativeMaxIterations, settings.iterativeSmoothing);
      return ApplyPostFilterChain(filter.Apply(rgb, width, height, reporter), width, height,
                                  PostFilterChainMode::SharpenFirstAndLast, settings);
    }
    case FilterType::NLMeans: {
      NLMeansFilter filter;
      // Clamped before the cast, because -1 would wrap to 4294967295.
      filter.SetParameters(static_cast<unsigned>(std::max(0, settings.nlMeansAmount)), settings.nlMeansSpeed);
      return ApplyPostFilterChain(
          filter.Apply(rgb, static_cast<int>(width), static_cast<int>(height), reporter), width, height,
          PostFilterChainMode::SharpenFirstAndLast, settings);
    }
    case FilterType::Stack:
      break;
  }
  return nullptr;
}

bool DeliverInto(const RgbBuffer& result, std::uint8_t* destination, unsigned width, unsigned height) {
  if (destination == nullptr) return false;
  // Both buffers must hold at least this many bytes: 100 x 50 pixels take 15000.
  const std::size_t bytes = PixelCount(width, height) * 3;
  if (!result) {
    // Without a result the old contents are still overwritten, so no stale pixels remain.
    std::memset(destination, 0, bytes);
    return false;
  }
  std::memcpy(destination, result.get(), bytes);
  return true;
}
