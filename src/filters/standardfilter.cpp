#include "filters/standardfilter.h"

#include <algorithm>
#include <cmath>

#include "filters/colorspace.h"
#include "filters/progress.h"

namespace {

// trunc(sqrt(a * b)) of two slider values, each limited to 0..100 so that
// the product is 0..10000 and its root is a value of 0..100.
int GeometricMean(int a, int b) {
  const int product = std::clamp(a, 0, 100) * std::clamp(b, 0, 100);
  return static_cast<int>(std::sqrt(static_cast<double>(product)));
}

struct ChannelSliders {
  int noise;
  int reduction;
};

ChannelSliders SlidersOf(const FilterSettings& settings, YCrCbChannel channel) {
  switch (channel) {
    case YCrCbChannel::Cr:
      return {settings.noiseLevelCr, settings.reductionAmountCr};
    case YCrCbChannel::Cb:
      return {settings.noiseLevelCb, settings.reductionAmountCb};
    case YCrCbChannel::Y:
    default:
      return {settings.noiseLevelY, settings.reductionAmountY};
  }
}

// Runs one plane through the engine; the input plane is released either way.
FloatPlane FilterPlane(FloatPlane& input, unsigned width, unsigned height,
                       const PlaneFilterParameters& parameters, ProgressReporter* reporter,
                       int startPercent, int endPercent) {
  const MultiScalePlaneFilter engine(reporter, startPercent, endPercent);
  FloatPlane filtered = engine.Apply(input.get(), width, height, parameters);
  input.reset();
  return filtered;
}

RgbBuffer ApplyOnCpu(const std::uint8_t* rgb, unsigned width, unsigned height,
                     ProgressReporter* reporter, const FilterSettings& settings) {
  const std::size_t count = PixelCount(width, height);
  FloatPlane y = AllocatePlane(count);
  FloatPlane cr = AllocatePlane(count);
  FloatPlane cb = AllocatePlane(count);
  if (!y || !cr || !cb) return nullptr;
  RgbToYCrCb(rgb, y.get(), cr.get(), cb.get(), width, height);

  // Y, Cr and Cb in turn: the progress order is fixed, and only one engine's
  // working planes exist at a time.
  FloatPlane yOut = FilterPlane(y, width, height, MakePlaneParameters(settings, YCrCbChannel::Y),
                                reporter, 0, 33);
  if (!yOut) return nullptr;
  FloatPlane crOut = FilterPlane(cr, width, height,
                                 MakePlaneParameters(settings, YCrCbChannel::Cr), reporter, 33, 67);
  if (!crOut) return nullptr;
  FloatPlane cbOut = FilterPlane(cb, width, height,
                                 MakePlaneParameters(settings, YCrCbChannel::Cb), reporter, 67, 99);
  if (!cbOut) return nullptr;

  RgbBuffer result = AllocateRgb(width, height);
  if (!result) return nullptr;
  YCrCbToRgb(result.get(), yOut.get(), crOut.get(), cbOut.get(), width, height);
  if (reporter != nullptr) reporter->Update(100);
  return result;
}

}  // namespace

PlaneFilterParameters MakePlaneParameters(const FilterSettings& settings, YCrCbChannel channel) {
  const ChannelSliders sliders = SlidersOf(settings, channel);
  PlaneFilterParameters parameters;
  parameters.noiseLow = GeometricMean(sliders.noise, settings.noiseLevelLow);
  parameters.noiseMid = GeometricMean(sliders.noise, settings.noiseLevelMid);
  parameters.noiseHigh = GeometricMean(sliders.noise, settings.noiseLevelHigh);
  parameters.reductionLow = GeometricMean(sliders.reduction, settings.reductionAmountLow);
  parameters.reductionMid = GeometricMean(sliders.reduction, settings.reductionAmountMid);
  parameters.reductionHigh = GeometricMean(sliders.reduction, settings.reductionAmountHigh);
  parameters.isLuma = channel == YCrCbChannel::Y;
  parameters.isChroma = !parameters.isLuma;
  return parameters;
}

GpuFilterParameters MakeGpuParameters(const FilterSettings& settings) {
  GpuFilterParameters gpu;
  const YCrCbChannel channels[] = {YCrCbChannel::Y, YCrCbChannel::Cr, YCrCbChannel::Cb};
  for (int c = 0; c < 3; ++c) {
    const PlaneFilterParameters plane = MakePlaneParameters(settings, channels[c]);
    int* values = gpu.values + 6 * c;
    values[0] = plane.noiseLow;
    values[1] = plane.noiseMid;
    values[2] = plane.noiseHigh;
    values[3] = plane.reductionLow;
    values[4] = plane.reductionMid;
    values[5] = plane.reductionHigh;
  }
  return gpu;
}

RgbBuffer StandardFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                                bool forceCpu, ProgressReporter* reporter,
                                const FilterSettings& settings) {
  if (rgb == nullptr && PixelCount(width, height) > 0) return nullptr;
  try {
    StandardFilterGpuPath* gpu = openClFilter.load();
    if (!forceCpu && gpuEnabled.load() && gpuDeviceReady.load() && gpu != nullptr) {
      return gpu->Apply(rgb, width, height, MakeGpuParameters(settings), reporter);
    }
    return ApplyOnCpu(rgb, width, height, reporter, settings);
  } catch (...) {
    // No exception leaves a filter; a run that threw has no result.
    return nullptr;
  }
}
