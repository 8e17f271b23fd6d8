#include "filters/nlmeansfilter.h"

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <exception>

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

void QuantisePlane(const float* plane, const PlaneMap& map, cv::Mat& levels) {
  const int width = levels.cols;
  for (int i = 0; i < levels.rows; ++i) {
    const float* from = plane + static_cast<std::size_t>(i) * width;
    std::uint8_t* to = levels.ptr<std::uint8_t>(i);
    for (int j = 0; j < width; ++j) to[j] = ToLevel(map.toLevel * (from[j] + map.offset));
  }
}

void DequantisePlane(const cv::Mat& levels, const PlaneMap& map, float* plane) {
  const int width = levels.cols;
  for (int i = 0; i < levels.rows; ++i) {
    const std::uint8_t* from = levels.ptr<std::uint8_t>(i);
    float* to = plane + static_cast<std::size_t>(i) * width;
    for (int j = 0; j < width; ++j) to[j] = static_cast<float>(from[j]) * map.toValue - map.offset;
  }
}

void Report(ProgressReporter* reporter, int percent) {
  // The answer is ignored: the routine cannot be interrupted between its
  // planes without leaving a half-filtered image.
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
  const unsigned h = static_cast<unsigned>(height);
  cv::Mat input(height, width, CV_8UC1);
  cv::Mat output(height, width, CV_8UC1);

  const std::size_t count = PixelCount(w, h);
  FloatPlane planes[3] = {AllocatePlane(count), AllocatePlane(count), AllocatePlane(count)};
  for (const FloatPlane& plane : planes) {
    if (!plane) return nullptr;
  }
  RgbToOpponent(rgb, planes[0].get(), planes[1].get(), planes[2].get(), w, h);
  Report(reporter, 5);

  const int reportAfterPlane[3] = {33, 66, 0};
  for (int p = 0; p < 3; ++p) {
    const PlaneMap map = MapOfPlane(p);
    QuantisePlane(planes[p].get(), map, input);
    // Strength 0 is left out of the routine, which would still average
    // nearly identical patches: an amount of 0 must change nothing but the
    // quantisation.
    const bool denoise = channelStrength_[p] > 0.0f;
    if (denoise) {
      cv::fastNlMeansDenoising(input, output, channelStrength_[p], templateWindowSize_,
                               searchWindowSize_);
    }
    DequantisePlane(denoise ? output : input, map, planes[p].get());
    if (reportAfterPlane[p] != 0) Report(reporter, reportAfterPlane[p]);
  }

  RgbBuffer result = AllocateRgb(w, h);
  if (!result) return nullptr;
  OpponentToRgb(result.get(), planes[0].get(), planes[1].get(), planes[2].get(), w, h);
  for (FloatPlane& plane : planes) plane.reset();
  Report(reporter, 100);
  return result;
}
