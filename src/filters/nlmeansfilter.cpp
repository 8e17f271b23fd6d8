#include "filters/nlmeansfilter.h"

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>

#include "filters/colorspace.h"

namespace {

// The linear map of one opponent plane onto 0..255 and back:
//   level = toLevel * (value + offset), value = level * toValue - offset.
// The constants are the single-precision values of sqrt3, 1/sqrt2, sqrt2,
// sqrt(2/3) and 2*sqrt(2/3); the derived ones are computed in single
// precision as well, so that every pixel lands on the same level as the
// formulas give it.
struct PlaneMap {
  float toLevel;
  float offset;
  float toValue;
};

PlaneMap MapOfPlane(int plane) {
  const float s3 = 1.7320508f;
  const float r2 = 0.70710677f;
  const float s2 = 1.4142135f;
  const float k = 0.8164966f;
  const float k2 = 1.6329932f;
  const float full = 255.0f;
  switch (plane) {
    case 0:
      return {1.0f / s3, 0.0f, s3};
    case 1:
      return {r2, full * r2, s2};
    default:
      return {1.0f / k2, full * k, k2};
  }
}

// Truncation toward zero, then the clamp to 0..255 (NaN gives 0).
std::uint8_t ToLevel(float scaled) {
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(scaled));
}

// Writes the levels of a strip's plane values into rows first..first+rows-1
// of levels.
void QuantiseRows(const float* plane, const PlaneMap& map, int first, int rows, cv::Mat& levels) {
  const int width = levels.cols;
  for (int i = 0; i < rows; ++i) {
    const float* from = plane + static_cast<std::size_t>(i) * width;
    std::uint8_t* to = levels.ptr<std::uint8_t>(first + i);
    for (int j = 0; j < width; ++j) to[j] = ToLevel(map.toLevel * (from[j] + map.offset));
  }
}

void DequantiseRows(const cv::Mat& levels, const PlaneMap& map, int first, int rows,
                    float* plane) {
  const int width = levels.cols;
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* from = levels.ptr<std::uint8_t>(first + i);
    float* to = plane + static_cast<std::size_t>(i) * width;
    for (int j = 0; j < width; ++j) to[j] = static_cast<float>(from[j]) * map.toValue - map.offset;
  }
}

// Calls body(first, rows, planes) for strips of rows that together cover
// the image, in parallel, each thread with three float planes of its own
// for one strip. The opponent planes thus never exist at full size: between
// the conversions the image lives as three 8-bit planes. False when the
// strip planes cannot be allocated. body must not throw.
template <typename Body>
bool ForEachStrip(unsigned width, int height, const Body& body) {
  // Small enough for the caches, and below the size at which the colour
  // conversions would open a parallel region of their own.
  constexpr std::size_t kStripPixels = 1u << 15;
  const int stripRows = static_cast<int>(
      std::clamp<std::size_t>(kStripPixels / width, 1, static_cast<std::size_t>(height)));
  const std::size_t stripPixels = PixelCount(width, static_cast<unsigned>(stripRows));
  const int strips = (height - 1) / stripRows + 1;
  std::atomic<bool> failed{false};
#pragma omp parallel if (strips > 1)
  {
    FloatPlane planes[3] = {AllocatePlane(stripPixels), AllocatePlane(stripPixels),
                            AllocatePlane(stripPixels)};
    const bool ready = planes[0] && planes[1] && planes[2];
    if (!ready) failed.store(true);
#pragma omp for schedule(static)
    for (int strip = 0; strip < strips; ++strip) {
      if (!ready) continue;
      const int first = strip * stripRows;
      body(first, std::min(stripRows, height - first), planes);
    }
  }
  return !failed.load();
}

void Report(ProgressReporter* reporter, int percent) {
  // The answer is ignored: a run always filters all three planes, so a
  // cancelled run still ends with a whole image.
  if (reporter != nullptr) reporter->Update(percent);
}

}  // namespace

std::uint8_t QuantiseOpponent(int plane, float value) {
  const PlaneMap map = MapOfPlane(plane);
  return ToLevel(map.toLevel * (value + map.offset));
}

float DequantiseOpponent(int plane, std::uint8_t level) {
  const PlaneMap map = MapOfPlane(plane);
  return static_cast<float>(level) * map.toValue - map.offset;
}

void NLMeansFilter::SetParameters(unsigned amount, int searchWindow) {
  // The factor is formed in single precision, 0.14999999, so amount 100
  // gives 14.999999.
  const float strength = static_cast<float>(amount) * (15.0f * 0.01f);
  std::fill(std::begin(channelStrength_), std::end(channelStrength_), strength);
  if (searchWindow % 2 == 0) ++searchWindow;  // cannot overflow: INT_MAX is odd
  searchWindowSize_ = std::clamp(searchWindow, 1, 255);
}

RgbBuffer NLMeansFilter::Apply(const std::uint8_t* rgb, int width, int height,
                               ProgressReporter* reporter) const {
  if (rgb == nullptr || width <= 0 || height <= 0) return nullptr;
  try {
    return Run(rgb, width, height, reporter);
  } catch (const std::exception&) {
    // cv::Exception (the routine's own checks, OpenCV's allocations) and
    // std::bad_alloc end the run without a result.
    return nullptr;
  } catch (...) {
    return nullptr;
  }
}

RgbBuffer NLMeansFilter::Run(const std::uint8_t* rgb, int width, int height,
                             ProgressReporter* reporter) const {
  const unsigned w = static_cast<unsigned>(width);
  const PlaneMap maps[3] = {MapOfPlane(0), MapOfPlane(1), MapOfPlane(2)};
  auto rowBytes = [w](int row) { return static_cast<std::size_t>(row) * w * 3; };

  cv::Mat levels[3];
  for (cv::Mat& plane : levels) plane.create(height, width, CV_8UC1);
  const bool quantised =
      ForEachStrip(w, height, [&](int first, int rows, const FloatPlane(&o)[3]) {
        RgbToOpponent(rgb + rowBytes(first), o[0].get(), o[1].get(), o[2].get(), w,
                      static_cast<unsigned>(rows));
        for (int p = 0; p < 3; ++p) QuantiseRows(o[p].get(), maps[p], first, rows, levels[p]);
      });
  if (!quantised) return nullptr;
  Report(reporter, 5);

  cv::Mat denoised;  // allocated by the first call, then reused
  const int reportAfterPlane[3] = {33, 66, 0};
  for (int p = 0; p < 3; ++p) {
    // Strength 0 is left out of the routine, which would still average
    // nearly identical patches: an amount of 0 must change nothing but the
    // quantisation.
    if (channelStrength_[p] > 0.0f) {
      cv::fastNlMeansDenoising(levels[p], denoised, channelStrength_[p], templateWindowSize_,
                               searchWindowSize_);
      cv::swap(levels[p], denoised);  // the old input becomes the next output
    }
    if (reportAfterPlane[p] != 0) Report(reporter, reportAfterPlane[p]);
  }

  RgbBuffer result = AllocateRgb(w, static_cast<unsigned>(height));
  if (!result) return nullptr;
  const bool restored =
      ForEachStrip(w, height, [&](int first, int rows, const FloatPlane(&o)[3]) {
        for (int p = 0; p < 3; ++p) DequantiseRows(levels[p], maps[p], first, rows, o[p].get());
        OpponentToRgb(result.get() + rowBytes(first), o[0].get(), o[1].get(), o[2].get(), w,
                      static_cast<unsigned>(rows));
      });
  if (!restored) return nullptr;
  Report(reporter, 100);
  return result;
}
