// The Standard Filter: the main noise filter for the ordinary noise of
// digital cameras.
//
// The dispatcher derives each plane's parameters from the settings, runs the
// OpenCL pipeline when GPU acceleration is enabled and its device is ready,
// and otherwise splits the image into Y, Cr and Cb planes, denoises each with
// the multi-scale engine and converts the result back. The CPU path uses the
// fast engine (FastPlaneFilter, all cores); the plain reference engine
// (MultiScalePlaneFilter) gives the same bytes.
#pragma once

#include <cstdint>

#include "filters/buffers.h"
#include "filters/filtersettings.h"
#include "filters/gpupath.h"
#include "filters/multiscaleplanefilter.h"

class PlaneSet;
class ProgressReporter;
struct PixelRows;

enum class YCrCbChannel { Y, Cr, Cb };

// A plane's parameters: each is the truncated geometric mean of the
// channel's and the frequency band's slider values, for example
// noiseHigh of Y = trunc(sqrt(noiseLevelY * noiseLevelHigh)). Slider values
// outside 0..100 are taken as the nearest end of that range. isLuma is set
// for Y, isChroma for Cr and Cb.
PlaneFilterParameters MakePlaneParameters(const FilterSettings& settings, YCrCbChannel channel);

// The 18 values that the OpenCL pipeline takes, derived the same way: per
// channel Y, Cr, Cb the noise low, mid, high and reduction low, mid, high.
GpuFilterParameters MakeGpuParameters(const FilterSettings& settings);

class StandardFilter {
 public:
  // A new width*height*3 buffer, or null when the run was aborted or failed.
  // The input is not changed; the reporter may be null. settings is the
  // caller's view of the filter settings (a worker passes its own copy).
  //
  // With gpuEnabled and gpuDeviceReady set, forceCpu false and an OpenCL
  // object installed, the OpenCL pipeline's result is returned as it is:
  // a failed GPU run is not repeated on the CPU. Otherwise the CPU engine
  // runs, reporting before each level (Y 0..33, Cr 33..67, Cb 67..99) and
  // 100 at the end, and stopping between levels when the user aborts.
  static RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height, bool forceCpu,
                         ProgressReporter* reporter, const FilterSettings& settings);

  // Whether Apply would run the OpenCL pipeline now (unless forced onto the
  // CPU).
  static bool WillRunOnGpu();

  // The CPU engine of Apply from the pixels of source into those of target,
  // which may be the same rows: every source row is read before the first
  // target row is written, and an aborted run leaves the target as it was.
  // planes may hold working memory for at least width*height pixels that
  // the caller keeps between runs or has made ready in advance; with null
  // or smaller planes the run allocates its own. The same bytes, progress
  // and abort as Apply on the CPU. False when aborted or memory ran out.
  static bool ApplyOnCpu(const PixelRows& source, const PixelRows& target, unsigned width,
                         unsigned height, ProgressReporter* reporter, const FilterSettings& settings,
                         PlaneSet* planes);

  // The CPU path with the plain reference engine (MultiScalePlaneFilter)
  // instead of the fast one: the same result, progress and abort, far
  // slower. The oracle that the fast engine is checked against.
  static RgbBuffer ApplyWithReferenceEngine(const std::uint8_t* rgb, unsigned width,
                                            unsigned height, ProgressReporter* reporter,
                                            const FilterSettings& settings);
};
