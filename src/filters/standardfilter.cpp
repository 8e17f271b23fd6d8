#include "filters/standardfilter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "filters/colorspace.h"
#include "filters/fastplanefilter.h"
#include "filters/pixelrows.h"
#include "filters/planeset.h"
#include "filters/planekernels.h"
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

// The reference path: the plain engine, one plane after the other, each
// with its own working planes.
RgbBuffer ApplyReference(const std::uint8_t* rgb, unsigned width, unsigned height,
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

// Rows that are not R, G, B bytes go through the colour conversions in
// pieces of this many pixels, copied to and from a small buffer in cache.
constexpr std::size_t kRowPiece = 512;

// Converts row y of the source to the three planes, scaled to 0..1.
void RowToUnitPlanes(const PixelRows& source, unsigned y, float* yPlane, float* cr, float* cb,
                     std::size_t width) {
  const std::size_t at = std::size_t(y) * width;
  if (source.IsPackedRgb()) {
    planekernels::RgbRowToUnitYCrCb(source.Row(y), yPlane + at, cr + at, cb + at, width);
    return;
  }
  std::uint8_t rgb[kRowPiece * 3];
  for (std::size_t x = 0; x < width; x += kRowPiece) {
    const std::size_t count = std::min(kRowPiece, width - x);
    ReadRgb(source, y, x, count, rgb);
    planekernels::RgbRowToUnitYCrCb(rgb, yPlane + at + x, cr + at + x, cb + at + x, count);
  }
}

// Converts each row of the image that the Cb plane finishes back to RGB,
// while the row of all three planes is still in cache.
class RowsToRgb : public FinishedRowSink {
 public:
  RowsToRgb(const PixelRows& target, const float* y, const float* cr, const float* cb, unsigned width)
      : target_(target), y_(y), cr_(cr), cb_(cb), width_(width) {}
  void RowFinished(unsigned row) override {
    const std::size_t at = std::size_t(row) * width_;
    if (target_.IsPackedRgb()) {
      planekernels::YCrCbRowToRgb(target_.Row(row), y_ + at, cr_ + at, cb_ + at, width_);
      return;
    }
    std::uint8_t rgb[kRowPiece * 3];
    for (std::size_t x = 0; x < width_; x += kRowPiece) {
      const std::size_t count = std::min(kRowPiece, width_ - x);
      planekernels::YCrCbRowToRgb(rgb, y_ + at + x, cr_ + at + x, cb_ + at + x, count);
      WriteRgb(target_, row, x, count, rgb);
    }
  }

 private:
  PixelRows target_;
  const float *y_, *cr_, *cb_;
  std::size_t width_;
};

// The fast path: the three planes share three working planes (Cr and Cb use
// two), each engine leaves its result in its own plane, and the last one
// hands its rows straight to the conversion back to RGB. Six planes and the
// target at the peak. Every source row is read before the first target row
// is written, and only the last pass, which always runs to its end, writes
// them: the target may be the source, and it is left as it was when the run
// is aborted.
bool ApplyFast(const PixelRows& source, const PixelRows& target, unsigned width, unsigned height,
               ProgressReporter* reporter, const FilterSettings& settings, PlaneSet* planes) {
  const std::size_t count = PixelCount(width, height);
  // Y, Cr, Cb and the three working planes.
  std::unique_ptr<PlaneSet> ownPlanes;
  if (planes == nullptr || planes->count() < count) {
    ownPlanes = PlaneSet::Allocate(count);
    if (!ownPlanes) return false;
    planes = ownPlanes.get();
  }
  float* const y = planes->plane(0);
  float* const cr = planes->plane(1);
  float* const cb = planes->plane(2);
  float* const working[FastPlaneFilter::kWorkPlanes] = {planes->plane(3), planes->plane(4),
                                                        planes->plane(5)};

  const long rows = static_cast<long>(height);
#pragma omp parallel for schedule(static) num_threads(ThreadsFor(width, height))
  for (long row = 0; row < rows; ++row) {
    RowToUnitPlanes(source, static_cast<unsigned>(row), y, cr, cb, width);
  }

  const struct {
    float* plane;
    YCrCbChannel channel;
    int start, end;
  } channels[3] = {{y, YCrCbChannel::Y, 0, 33},
                 {cr, YCrCbChannel::Cr, 33, 67},
                 {cb, YCrCbChannel::Cb, 67, 99}};
  RowsToRgb toRgb(target, y, cr, cb, width);
  for (const auto& p : channels) {
    const FastPlaneFilter engine(reporter, p.start, p.end);
    FinishedRowSink* finished = p.channel == YCrCbChannel::Cb ? &toRgb : nullptr;
    if (!engine.Run(p.plane, working, width, height, MakePlaneParameters(settings, p.channel),
                    finished)) {
      return false;
    }
  }
  if (reporter != nullptr) reporter->Update(100);
  return true;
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
    StandardFilterGpuPath* gpu = forceCpu ? nullptr : ActiveGpuPath();
    if (gpu != nullptr) {
      return gpu->Apply(rgb, width, height, MakeGpuParameters(settings), reporter);
    }
    RgbBuffer result = AllocateLargeRgb(width, height);
    if (!result) return nullptr;
    // The engine only reads the source.
    const PixelRows source = PixelRows::Rgb(const_cast<std::uint8_t*>(rgb), width);
    if (!ApplyFast(source, PixelRows::Rgb(result.get(), width), width, height, reporter, settings, nullptr)) {
      return nullptr;
    }
    return result;
  } catch (...) {
    // No exception leaves a filter; a run that threw has no result.
    return nullptr;
  }
}

bool StandardFilter::WillRunOnGpu() {
  return gpuEnabled.load() && gpuDeviceReady.load() && openClFilter.load() != nullptr;
}

bool StandardFilter::ApplyOnCpu(const PixelRows& source, const PixelRows& target, unsigned width,
                                unsigned height, ProgressReporter* reporter, const FilterSettings& settings,
                                PlaneSet* planes) {
  if ((source.top == nullptr || target.top == nullptr) && PixelCount(width, height) > 0) return false;
  try {
    return ApplyFast(source, target, width, height, reporter, settings, planes);
  } catch (...) {
    return false;
  }
}

RgbBuffer StandardFilter::ApplyWithReferenceEngine(const std::uint8_t* rgb, unsigned width,
                                                   unsigned height, ProgressReporter* reporter,
                                                   const FilterSettings& settings) {
  if (rgb == nullptr && PixelCount(width, height) > 0) return nullptr;
  try {
    return ApplyReference(rgb, width, height, reporter, settings);
  } catch (...) {
    return nullptr;
  }
}
