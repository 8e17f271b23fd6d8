#include "filters/coloradjustments.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "filters/colorspace.h"

// All arithmetic is single precision in the order written (the library is
// built without fused multiply-adds), except where noted. Per-pixel loops are
// split across threads; every pixel is computed on its own, so the result
// does not depend on the number of threads.

namespace {

// Below this many pixels (the 256x256 preview square) threads cost more
// than they save.
constexpr std::size_t kParallelPixels = 1u << 16;

// Clamp to 0..255 as a float; NaN gives 0.
inline float ClampTo255(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return value > 255.0f ? 255.0f : value;
}

// Three planes of one colour space, allocated together.
struct Planes {
  FloatPlane first, second, third;

  static Planes Allocate(std::size_t count) {
    Planes planes{AllocatePlane(count), AllocatePlane(count), AllocatePlane(count)};
    if (!planes.first || !planes.second || !planes.third) return Planes{};
    return planes;
  }
  explicit operator bool() const { return static_cast<bool>(first); }
};

Planes ToYCrCb(const std::uint8_t* rgb, unsigned width, unsigned height) {
  Planes planes = Planes::Allocate(PixelCount(width, height));
  if (planes) RgbToYCrCb(rgb, planes.first.get(), planes.second.get(), planes.third.get(), width,
                         height);
  return planes;
}

RgbBuffer FromYCrCb(const Planes& planes, unsigned width, unsigned height) {
  RgbBuffer out = AllocateRgb(width, height);
  if (out) YCrCbToRgb(out.get(), planes.first.get(), planes.second.get(), planes.third.get(),
                      width, height);
  return out;
}

Planes ToHsv(const std::uint8_t* rgb, unsigned width, unsigned height) {
  Planes planes = Planes::Allocate(PixelCount(width, height));
  if (planes) RgbToHsv(rgb, planes.first.get(), planes.second.get(), planes.third.get(), width,
                       height);
  return planes;
}

RgbBuffer FromHsv(const Planes& planes, unsigned width, unsigned height) {
  RgbBuffer out = AllocateRgb(width, height);
  if (out) HsvToRgb(out.get(), planes.first.get(), planes.second.get(), planes.third.get(),
                    width, height);
  return out;
}

// Converts to Y, Cr, Cb, lets change(y, count) rewrite the luma plane, and
// converts back.
template <typename ChangeLuma>
RgbBuffer AdjustLuma(const std::uint8_t* rgb, unsigned width, unsigned height,
                     ChangeLuma change) {
  if (!rgb) return nullptr;
  Planes planes = ToYCrCb(rgb, width, height);
  if (!planes) return nullptr;
  change(planes.first.get(), PixelCount(width, height));
  return FromYCrCb(planes, width, height);
}

// Converts to H, S, V, lets change(h, s, count) rewrite hue and saturation,
// and converts back.
template <typename ChangeHueSaturation>
RgbBuffer AdjustHueSaturation(const std::uint8_t* rgb, unsigned width, unsigned height,
                              ChangeHueSaturation change) {
  if (!rgb) return nullptr;
  Planes planes = ToHsv(rgb, width, height);
  if (!planes) return nullptr;
  change(planes.first.get(), planes.second.get(), PixelCount(width, height));
  return FromHsv(planes, width, height);
}

// Sum of the plane in double, one partial sum per row of `width` values,
// added in row order: the result is the same for any number of threads. A
// single-precision running sum would drift by several per cent on
// multi-megapixel images.
bool SumInRowOrder(const float* plane, std::size_t width, std::size_t rows, double& total) {
  std::unique_ptr<double[]> rowSums(new (std::nothrow) double[rows == 0 ? 1 : rows]);
  if (!rowSums) return false;
  const long long rowCount = static_cast<long long>(rows);
#pragma omp parallel for schedule(static) if (width * rows >= kParallelPixels)
  for (long long row = 0; row < rowCount; ++row) {
    const float* values = plane + static_cast<std::size_t>(row) * width;
    double sum = 0.0;
    for (std::size_t x = 0; x < width; ++x) sum += values[x];
    rowSums[row] = sum;
  }
  total = 0.0;
  for (std::size_t row = 0; row < rows; ++row) total += rowSums[row];
  return true;
}

}  // namespace

FloatPlane SharpenFilter::UnsharpMask(const float* plane, unsigned width, unsigned height,
                                      unsigned amount, int radius) const {
  if (!plane || width > static_cast<unsigned>(INT_MAX) || height > static_cast<unsigned>(INT_MAX))
    return nullptr;
  // The mean plane becomes the result: each pixel reads its mean before
  // overwriting it, and the image needs one large allocation less.
  FloatPlane result = LocalMean(plane, static_cast<int>(width), static_cast<int>(height), radius);
  if (!result) return nullptr;
  const std::size_t count = PixelCount(width, height);
  const float strength = 0.01f * static_cast<float>(amount);
  const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
  for (long long i = 0; i < n; ++i) {
    const float v = plane[i];
    const float mean = result[i];
    result[i] = v + 2.5f * ((v - mean) * strength);
  }
  return result;
}

RgbBuffer SharpenFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                               unsigned amount, int radius) const {
  if (!rgb) return nullptr;
  Planes planes = ToYCrCb(rgb, width, height);
  if (!planes) return nullptr;
  FloatPlane sharpened = UnsharpMask(planes.first.get(), width, height, amount, radius);
  if (!sharpened) return nullptr;
  planes.first = std::move(sharpened);
  return FromYCrCb(planes, width, height);
}

RgbBuffer BrightnessFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                                  int percent) const {
  if (!rgb) return nullptr;
  Planes planes = ToYCrCb(rgb, width, height);
  if (!planes) return nullptr;
  const std::size_t count = PixelCount(width, height);
  float* y = planes.first.get();

  double sum = 0.0;
  if (!SumInRowOrder(y, width, height, sum)) return nullptr;
  const float mean = count == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
  const float offset = 0.01f * (static_cast<float>(percent - 100) * mean);

  const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
  for (long long i = 0; i < n; ++i) y[i] = ClampTo255(y[i] + offset);
  return FromYCrCb(planes, width, height);
}

RgbBuffer ContrastFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                                unsigned percent) const {
  const float factor = 0.01f * static_cast<float>(percent);
  return AdjustLuma(rgb, width, height, [factor](float* y, std::size_t count) {
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
    for (long long i = 0; i < n; ++i) y[i] = ClampTo255(y[i] * factor);
  });
}

RgbBuffer GammaFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                             unsigned percent) const {
  const float exponent = 2.0f - 0.01f * static_cast<float>(percent);
  return AdjustLuma(rgb, width, height, [exponent](float* y, std::size_t count) {
    constexpr float kInv255 = 1.0f / 255.0f;
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
    for (long long i = 0; i < n; ++i) {
      // powf, not std::pow: the latter would compute in double.
      y[i] = ClampTo255(255.0f * powf(y[i] * kInv255, exponent));
    }
  });
}

RgbBuffer HueFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                           unsigned percent) const {
  // A real division: integer division would leave every amount except 0,
  // 100 and 200 without effect.
  const float shift = 180.0f * (static_cast<float>(percent) / 100.0f - 1.0f);
  return AdjustHueSaturation(rgb, width, height, [shift](float* h, float*, std::size_t count) {
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
    for (long long i = 0; i < n; ++i) {
      if (h[i] == NoHueMarker) continue;  // greys stay grey
      float hue = h[i] + shift;
      if (hue > 360.0f) {
        hue = hue - 360.0f;
      } else if (hue < 0.0f) {
        hue = hue + 360.0f;
      }
      h[i] = hue;  // exactly 360 stays; the back conversion reads it as 0
    }
  });
}

RgbBuffer SaturationFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                                  unsigned percent) const {
  const float delta = sqrtf(sqrtf(static_cast<float>(percent) / 100.0f)) - 1.0f;
  return AdjustHueSaturation(rgb, width, height, [delta](float* h, float* s, std::size_t count) {
    const long long n = static_cast<long long>(count);
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
    for (long long i = 0; i < n; ++i) {
      const float saturation = s[i] + delta;
      if (saturation >= 0.99f) {
        s[i] = 0.9f;
      } else if (saturation <= 0.01f) {
        s[i] = 0.0f;
        h[i] = NoHueMarker;
      } else {
        s[i] = saturation;
      }
    }
  });
}
