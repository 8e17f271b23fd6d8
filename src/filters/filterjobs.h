// One image through a denoising filter and the colour adjustments: what
// the "Filter image" workers and "Filter all images" run, without any
// window, so that the command-line tool and the tests can run it too.
#pragma once

#include <cstdint>

#include "filters/buffers.h"
#include "filters/filtersettings.h"
#include "filters/iterativefilter.h"
#include "filters/progress.h"

// The filter of `type`, then the colour adjustments switched on in settings:
// - Standard: the Standard Filter (on the GPU when enabled and ready), then
//   the adjustments with sharpening first;
// - Iterative: the Iterative Filter with settings' iteration count and
//   smoothing, handing intermediate images to preview (may be null), then
//   the adjustments with sharpening first and again last;
// - NLMeans: the Vellic Averaging Filter with settings' amount and speed,
//   then the adjustments as for Iterative.
// Null when the filter gave no image (cancelled on the CPU, a failed GPU
// run, memory ran out) or for the Stack type, which averages files; then no
// adjustment runs. reporter may be null.
RgbBuffer FilterAndAdjust(FilterType type, const std::uint8_t* rgb, unsigned width, unsigned height,
                          const FilterSettings& settings, ProgressReporter* reporter,
                          IterativePreviewSink* preview = nullptr);

// Copies the width*height*3 bytes of result into destination, or sets them
// to zero when there is no result. True when there was a result.
bool DeliverInto(const RgbBuffer& result, std::uint8_t* destination, unsigned width, unsigned height);
