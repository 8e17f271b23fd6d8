/*
 * Smooths float lines by adding a forward and a backward second-order recursion, kLanes lines at a
 * time. A gather function interleaves rows or columns into lanes, FilterLanes overwrites them in
 * place when given a stride of kLanes, and the matching scatter function writes them back. Sample
 * and scratch buffers come from the caller.
 */
#include "filters/derichesmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "filters/multiversion.h"

namespace deriche {

// Computed in the same order and precision as CImg's deriche(), so that
// results match it bit for bit.
Coefficients SmoothingCoefficients(float sigma) {
  const double nsigma = sigma;
  // Smaller sigmas are raised to 0.1, so alpha peaks near 16.95; zero would divide by zero and a
  // negative sigma would make the recursion grow.
  const double nnsigma = nsigma < 0.1f ? 0.1f : nsigma;
  const double alpha = 1.695f / nnsigma;
  const double ema = std::exp(-alpha);
  const double ema2 = std::exp(-2 * alpha);
  const double k = (1 - ema) * (1 - ema) / (1 + 2 * alpha * ema - ema2);
  Coefficients c;
  c.b1 = -2 * ema;
  c.b2 = ema2;
  c.a0 = k;
  c.a1 = k * (alpha - 1) * ema;
  c.a2 = k * (alpha + 1) * ema;
  c.a3 = -k * ema2;
  // What each pass settles at for a constant input of 1. The two add up to 1, so flat areas keep
  // their value: sigma 1.695 gives alpha 1, coefp about 0.625 and coefn about 0.375.
  c.coefp = (c.a0 + c.a1) / (1 + c.b1 + c.b2);
  c.coefn = (c.a2 + c.a3) / (1 + c.b1 + c.b2);
  return c;
}

// n must be at least 1, because the first and last samples are read before either loop tests it.
QUENLOR_MULTIVERSION void FilterLanes(float* x, std::size_t stride, int n, const Coefficients& k,
                                      double* forward) {
  double xp[kLanes], yp[kLanes], yb[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    xp[l] = x[l];
    // Both past outputs start as if the first sample had been repeated forever, so the border
    // shows no start-up ramp.
    yb[l] = yp[l] = k.coefp * xp[l];
  }
  for (int m = 0; m < n; ++m) {
    const float* in = x + m * stride;
    double* out = forward + std::size_t(m) * kLanes;
#pragma omp simd
    for (int l = 0; l < kLanes; ++l) {
      const double xc = in[l];
      const double yc = k.a0 * xc + k.a1 * xp[l] - k.b1 * yp[l] - k.b2 * yb[l];
      out[l] = yc;
      xp[l] = xc;
      yb[l] = yp[l];
      yp[l] = yc;
    }
  }
  double xn[kLanes], xa[kLanes], yn[kLanes], ya[kLanes];
  const float* last = x + std::size_t(n - 1) * stride;
  for (int l = 0; l < kLanes; ++l) {
    xn[l] = xa[l] = last[l];
    yn[l] = ya[l] = k.coefn * xn[l];
  }
  for (int m = n - 1; m >= 0; --m) {
    float* io = x + m * stride;
    const double* ahead = forward + std::size_t(m) * kLanes;
#pragma omp simd
    for (int l = 0; l < kLanes; ++l) {
      const double xc = io[l];
      // The current sample is left out because a0 already weighted it in the forward pass. It is
      // saved in xc first, since io is overwritten below and later steps need the original input.
      const double yc = k.a2 * xn[l] + k.a3 * xa[l] - k.b1 * yn[l] - k.b2 * ya[l];
      xa[l] = xn[l];
      xn[l] = xc;
      ya[l] = yn[l];
      yn[l] = yc;
      io[l] = static_cast<float>(ahead[l] + yc);
    }
  }
}

// A full group is transposed in 4 x 4 blocks.
void GatherRows(const float* const* row, int rows, std::size_t width, float* lanes) {
  std::size_t x = 0;
#if defined(__SSE2__)
  if (rows == kLanes) {
    for (; x + 4 <= width; x += 4) {
      for (int g = 0; g < kLanes; g += 4) {
        __m128 r0 = _mm_loadu_ps(row[g] + x), r1 = _mm_loadu_ps(row[g + 1] + x);
        __m128 r2 = _mm_loadu_ps(row[g + 2] + x), r3 = _mm_loadu_ps(row[g + 3] + x);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(lanes + x * kLanes + g, r0);
        _mm_storeu_ps(lanes + (x + 1) * kLanes + g, r1);
        _mm_storeu_ps(lanes + (x + 2) * kLanes + g, r2);
        _mm_storeu_ps(lanes + (x + 3) * kLanes + g, r3);
      }
    }
  }
#endif
  // Takes the columns the blocks leave over, such as 8 and 9 for a width of 10, and all columns of
  // a partial group, whose missing row pointers are never read.
  for (; x < width; ++x)
    for (int l = 0; l < kLanes; ++l) lanes[x * kLanes + l] = l < rows ? row[l][x] : 0.0f;
}

void ScatterRows(const float* lanes, std::size_t width, float* const* row, int rows) {
  std::size_t x = 0;
#if defined(__SSE2__)
  if (rows == kLanes) {
    for (; x + 4 <= width; x += 4) {
      for (int g = 0; g < kLanes; g += 4) {
        __m128 r0 = _mm_loadu_ps(lanes + x * kLanes + g);
        __m128 r1 = _mm_loadu_ps(lanes + (x + 1) * kLanes + g);
        __m128 r2 = _mm_loadu_ps(lanes + (x + 2) * kLanes + g);
        __m128 r3 = _mm_loadu_ps(lanes + (x + 3) * kLanes + g);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(row[g] + x, r0);
        _mm_storeu_ps(row[g + 1] + x, r1);
        _mm_storeu_ps(row[g + 2] + x, r2);
        _mm_storeu_ps(row[g + 3] + x, r3);
      }
    }
  }
#endif
  for (; x < width; ++x)
    for (int l = 0; l < rows; ++l) row[l][x] = lanes[x * kLanes + l];
}

// A strip is one short piece per row; fixed-size copies of a full strip
// become a few vector moves, where a library call per row would cost more
// than the copy.
void GatherColumns(const float* plane, std::size_t width, std::size_t height, std::size_t x0,
                   int count, float* lanes) {
  for (std::size_t y = 0; y < height; ++y) {
    const float* row = plane + y * width + x0;
    float* lane = lanes + y * kLanes;
    if (count == kLanes) {
      std::memcpy(lane, row, sizeof(float) * kLanes);
    } else {
      for (int l = 0; l < kLanes; ++l) lane[l] = l < count ? row[l] : 0.0f;
    }
  }
}

void ScatterColumns(const float* lanes, std::size_t width, std::size_t height, std::size_t x0,
                    int count, float* plane) {
  for (std::size_t y = 0; y < height; ++y) {
    const float* lane = lanes + y * kLanes;
    float* row = plane + y * width + x0;
    if (count == kLanes) {
      std::memcpy(row, lane, sizeof(float) * kLanes);
    } else {
      // Only count samples go back: with a width of 20, the strip at x0 = 16 holds four, and
      // copying all 16 lanes would overwrite the start of the next row with padding.
      for (int l = 0; l < count; ++l) row[l] = lane[l];
    }
  }
}

}  // namespace deriche
