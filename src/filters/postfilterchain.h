// The colour adjustments that the user switched on, run in a fixed order on
// the result of a denoising filter.
#pragma once

#include "filters/buffers.h"
#include "filters/filtersettings.h"

enum class PostFilterChainMode {
  SharpenFirst,         // after the Standard Filter
  SharpenFirstAndLast,  // after the Iterative and Vellic Averaging filters
  NoSharpen,            // the preview square
};

// Runs sharpen (by mode), brightness, contrast, gamma, hue, saturation and,
// in SharpenFirstAndLast mode, sharpen again, each only when its switch in
// `settings` is set (sharpening needs sharpenEnabled as well). Takes
// ownership of `image` and returns the final buffer: the input buffer itself
// when no step ran, null when `image` is null. A step that fails (out of
// memory) is skipped and the image stays as it was before it. At most two
// image buffers are alive at once.
RgbBuffer ApplyPostFilterChain(RgbBuffer image, unsigned width, unsigned height,
                               PostFilterChainMode mode, const FilterSettings& settings);

// Whether ApplyPostFilterChain would run any step with this mode and these
// settings; without one it hands back its input untouched.
bool PostFilterChainChangesPixels(PostFilterChainMode mode, const FilterSettings& settings);
