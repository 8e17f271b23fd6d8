#include "filters/colorspace.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Every formula below is written in the exact order in which it must be
// evaluated: the filters' results are pinned to single-precision arithmetic,
// and the library is built without fused multiply-adds.

namespace {

// Rows are independent, so the conversions split them across threads; small
// images (the preview square) stay on one thread.
constexpr std::size_t kParallelPixels = 1u << 16;

// A float sample as a byte: truncated toward zero, then clamped to 0..255.
// Clamping first gives the same byte for every finite value and keeps the
// conversion defined for values far outside the int range; NaN gives 0.
inline std::uint8_t ToByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

// Calls pixel(i) for every pixel index i of the image, row by row.
template <typename PixelFunction>
inline void ForEachPixel(unsigned width, unsigned height, PixelFunction pixel) {
  const std::size_t count = PixelCount(width, height);
  const long long rows = height;
#pragma omp parallel for schedule(static) if (count >= kParallelPixels)
  for (long long row = 0; row < rows; ++row) {
    const std::size_t begin = static_cast<std::size_t>(row) * width;
    const std::size_t end = begin + width;
    for (std::size_t i = begin; i < end; ++i) pixel(i);
  }
}

}  // namespace

void RgbToYCrCb(const std::uint8_t* rgb, float* y, float* cr, float* cb, unsigned width,
                unsigned height) {
  ForEachPixel(width, height, [=](std::size_t i) {
    const float r = rgb[3 * i];
    const float g = rgb[3 * i + 1];
    const float b = rgb[3 * i + 2];
    y[i] = (0.299f * r + 0.587f * g) + 0.114f * b;
    cr[i] = 0.5f * r - 0.418688f * g - 0.081312f * b + 128.0f;
    cb[i] = -0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f;
  });
}

void YCrCbToRgb(std::uint8_t* rgb, const float* y, const float* cr, const float* cb,
                unsigned width, unsigned height) {
  ForEachPixel(width, height, [=](std::size_t i) {
    const float crOffset = cr[i] - 128.0f;
    const float cbOffset = cb[i] - 128.0f;
    const float r = y[i] + 1.402f * crOffset;
    const float g = y[i] - 0.34414f * cbOffset - 0.71414f * crOffset;
    const float b = y[i] + 1.772f * cbOffset;
    rgb[3 * i] = ToByte(r);
    rgb[3 * i + 1] = ToByte(g);
    rgb[3 * i + 2] = ToByte(b);
  });
}

void RgbToHsv(const std::uint8_t* rgb, float* h, float* s, float* v, unsigned width,
              unsigned height) {
  constexpr float kInv255 = 1.0f / 255.0f;
  ForEachPixel(width, height, [=](std::size_t i) {
    const float r = rgb[3 * i] * kInv255;
    const float g = rgb[3 * i + 1] * kInv255;
    const float b = rgb[3 * i + 2] * kInv255;
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    v[i] = max;
    if (max == min) {
      s[i] = 0.0f;
      h[i] = NoHueMarker;
      return;
    }
    const float range = max - min;
    s[i] = range / max;
    // Red is tested first, so a tie between red and another maximum
    // takes the red formula.
    float sector;
    if (r == max) {
      sector = (g - b) / range;
    } else if (g == max) {
      sector = 2.0f + (b - r) / range;
    } else {
      sector = 4.0f + (r - g) / range;
    }
    float hue = 60.0f * sector;
    if (hue < 0.0f) hue += 360.0f;
    h[i] = hue;
  });
}

void HsvToRgb(std::uint8_t* rgb, const float* h, const float* s, const float* v, unsigned width,
              unsigned height) {
  constexpr float kInv60 = 1.0f / 60.0f;
  ForEachPixel(width, height, [=](std::size_t i) {
    const float value = v[i];
    const float saturation = s[i];
    float r, g, b;
    if (h[i] == NoHueMarker || !(saturation > 0.0f)) {
      r = g = b = value;
    } else {
      const float hue = h[i] >= 360.0f ? 0.0f : h[i];
      const float scaled = hue * kInv60;
      // Truncation of a value outside the int range (or NaN) would be
      // undefined; such hues fall into the "other sector" branch.
      int sector = (scaled > -2147483520.0f) ? static_cast<int>(scaled) : -1;
      float fraction = scaled - static_cast<float>(sector);
      // A hue just below 360 gives exactly 6.0 once multiplied by 1/60 in
      // single precision; it is red, not the magenta of the last branch.
      if (sector >= 6) {
        sector = 0;
        fraction = 0.0f;
      }
      const float p = (1.0f - saturation) * value;
      const float q = (1.0f - saturation * fraction) * value;
      const float t = (1.0f - (1.0f - fraction) * saturation) * value;
      switch (sector) {
        case 0: r = value; g = t; b = p; break;
        case 1: r = q; g = value; b = p; break;
        case 2: r = p; g = value; b = t; break;
        case 3: r = p; g = q; b = value; break;
        case 4: r = t; g = p; b = value; break;
        default: r = value; g = p; b = q; break;
      }
    }
    rgb[3 * i] = ToByte(r * 255.0f);
    rgb[3 * i + 1] = ToByte(g * 255.0f);
    rgb[3 * i + 2] = ToByte(b * 255.0f);
  });
}

namespace {
constexpr float kInvSqrt3 = 0.57735026f;
constexpr float kInvSqrt2 = 0.70710677f;
constexpr float kInvSqrt6 = 0.4082483f;
constexpr float kTwoInvSqrt6 = 0.8164966f;
}  // namespace

void RgbToOpponent(const std::uint8_t* rgb, float* o1, float* o2, float* o3, unsigned width,
                   unsigned height) {
  ForEachPixel(width, height, [=](std::size_t i) {
    const float r = rgb[3 * i];
    const float g = rgb[3 * i + 1];
    const float b = rgb[3 * i + 2];
    o1[i] = kInvSqrt3 * r + kInvSqrt3 * g + kInvSqrt3 * b;
    o2[i] = kInvSqrt2 * r - kInvSqrt2 * b;
    o3[i] = kInvSqrt6 * r - kTwoInvSqrt6 * g + kInvSqrt6 * b;
  });
}

void OpponentToRgb(std::uint8_t* rgb, const float* o1, const float* o2, const float* o3,
                   unsigned width, unsigned height) {
  ForEachPixel(width, height, [=](std::size_t i) {
    const float c = kInvSqrt3 * o1[i];
    const float r = kInvSqrt2 * o2[i] + c + kInvSqrt6 * o3[i];
    const float g = c - kTwoInvSqrt6 * o3[i];
    const float b = c - kInvSqrt2 * o2[i] + kInvSqrt6 * o3[i];
    rgb[3 * i] = ToByte(r);
    rgb[3 * i + 1] = ToByte(g);
    rgb[3 * i + 2] = ToByte(b);
  });
}

// The window sums are built separably: for each output row the window's rows
// are added column by column, then a window slides along that row of column
// sums. Both run in double, where sums of 8-bit-range floats are exact, so
// the mean equals that of adding the window's pixels one by one, at about 15
// additions per pixel instead of (2n-1)^2. Rows are independent, so they are
// split across threads without changing any result.
FloatPlane LocalMean(const float* plane, int width, int height, int n) {
  if (width < 0 || height < 0) return nullptr;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  FloatPlane mean = AllocatePlane(count);
  if (!mean) return nullptr;
  if (n <= 0) {
    std::fill(mean.get(), mean.get() + count, 0.0f);
    return mean;
  }
  if (count == 0) return mean;

  const long long reach = static_cast<long long>(n) - 1;
  const long long w = width;
  const long long h = height;
  bool allocationFailed = false;

#pragma omp parallel if (count >= kParallelPixels)
  {
    std::vector<double> columnSums;
    bool ready = true;
    try {
      columnSums.resize(static_cast<std::size_t>(w));
    } catch (...) {
      ready = false;
    }
    if (!ready) {
#pragma omp atomic write
      allocationFailed = true;
    }
#pragma omp for schedule(static)
    for (long long y = 0; y < h; ++y) {
      if (!ready) continue;
      const long long top = std::max(0LL, y - reach);
      const long long bottom = std::min(h - 1, y + reach);
      std::fill(columnSums.begin(), columnSums.end(), 0.0);
      for (long long row = top; row <= bottom; ++row) {
        const float* source = plane + row * w;
        for (long long x = 0; x < w; ++x) columnSums[x] += source[x];
      }
      const double rowsInside = static_cast<double>(bottom - top + 1);

      // Sliding window over the column sums: [left, right] inclusive.
      double windowSum = 0.0;
      long long right = -1;
      long long left = 0;
      float* target = mean.get() + y * w;
      for (long long x = 0; x < w; ++x) {
        const long long wantRight = std::min(w - 1, x + reach);
        const long long wantLeft = std::max(0LL, x - reach);
        while (right < wantRight) windowSum += columnSums[++right];
        while (left < wantLeft) windowSum -= columnSums[left++];
        const double pixelsInside = rowsInside * static_cast<double>(right - left + 1);
        target[x] = static_cast<float>(windowSum / pixelsInside);
      }
    }
  }
  if (allocationFailed) return nullptr;
  return mean;
}
