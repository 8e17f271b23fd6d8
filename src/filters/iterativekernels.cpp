#include "filters/iterativekernels.h"

#include <algorithm>
#include <cmath>

#include "filters/diffusiontensor.h"
#include "filters/multiversion.h"

namespace iterativekernels {

namespace {

// Weights of the rotation-invariant 3x3 derivative mask, as CImg computes them.
const float kCorner = static_cast<float>(0.25f * (2 - std::sqrt(2.f)));
const float kSide = static_cast<float>(0.5f * (std::sqrt(2.f) - 1));

// Runs at(x, xp, xn) over a row, xp and xn being the columns left and right
// of x with the border column repeated; the interior loop has no clamps.
template <typename Body>
inline void ForRow(long width, Body at) {
  const long last = width - 1;
  at(0, 0, last > 0 ? 1 : 0);
#pragma omp simd
  for (long x = 1; x < last; ++x) at(x, x - 1, x + 1);
  if (last > 0) at(last, last - 1, last);
}

}  // namespace

QUENLOR_MULTIVERSION void GradientRow(const float* up, const float* mid, const float* down,
                                      float* outX, float* outY, long width) {
  ForRow(width, [&](long x, long xp, long xn) {
    const float Ipp = up[xp], Icp = up[x], Inp = up[xn];
    const float Ipc = mid[xp], Inc = mid[xn];
    const float Ipn = down[xp], Icn = down[x], Inn = down[xn];
    outX[x] =
        -kCorner * Ipp - kSide * Ipc - kCorner * Ipn + kCorner * Inp + kSide * Inc + kCorner * Inn;
    outY[x] =
        -kCorner * Ipp - kSide * Icp - kCorner * Inp + kCorner * Ipn + kSide * Icn + kCorner * Inn;
  });
}

QUENLOR_MULTIVERSION void AddProducts(const float* gx, const float* gy, float* xx, float* xy,
                                      float* yy, long count, bool first) {
  if (first) {
#pragma omp simd
    for (long i = 0; i < count; ++i) {
      xx[i] = 0.0f + gx[i] * gx[i];
      xy[i] = 0.0f + gx[i] * gy[i];
      yy[i] = 0.0f + gy[i] * gy[i];
    }
  } else {
#pragma omp simd
    for (long i = 0; i < count; ++i) {
      xx[i] = xx[i] + gx[i] * gx[i];
      xy[i] = xy[i] + gx[i] * gy[i];
      yy[i] = yy[i] + gy[i] * gy[i];
    }
  }
}

// The square roots stay in a scalar loop of their own because std::sqrt
// keeps any loop it is in from vectorising.
QUENLOR_MULTIVERSION void DiffusionTensors(float* a, float* b, float* c, double* roots, long count,
                                           float alongExponent, float acrossExponent) {
#pragma omp simd
  for (long x = 0; x < count; ++x) roots[x] = EigenDiscriminant(a[x], b[x], c[x]);
  for (long x = 0; x < count; ++x) roots[x] = std::sqrt(roots[x]);
#pragma omp simd
  for (long x = 0; x < count; ++x) {
    const DiffusionTensor d =
        DiffusionTensorFromRoot(a[x], b[x], c[x], roots[x], alongExponent, acrossExponent);
    a[x] = d.a;
    b[x] = d.b;
    c[x] = d.c;
  }
}

QUENLOR_MULTIVERSION void VelocitySpan(const float* up, const float* mid, const float* down,
                                       long x0, long count, long width, const float* a,
                                       const float* b, const float* c, float* out, float& low,
                                       float& high) {
  float spanLow = low, spanHigh = high;
  auto at = [&](long l, long xp, long xn) {
    const long x = x0 + l;
    const float Icc = mid[x];
    const float ixx = mid[xp] + mid[xn] - 2 * Icc;
    const float iyy = down[x] + up[x] - 2 * Icc;
    const float ixy = (up[xp] + down[xn] - down[xp] - up[xn]) / 4;
    const float v = a[l] * ixx + 2 * b[l] * ixy + c[l] * iyy;
    out[l] = v;
    return v;
  };
  auto atBorder = [&](long l) {
    const long x = x0 + l;
    const float v = at(l, x > 0 ? x - 1 : 0, x + 1 < width ? x + 1 : width - 1);
    spanLow = std::min(spanLow, v);
    spanHigh = std::max(spanHigh, v);
  };
  // Only the image's first and last columns need their neighbours clamped.
  const long plainBegin = std::min(x0 == 0 ? 1L : 0L, count);
  const long plainEnd = std::max(x0 + count == width ? count - 1 : count, plainBegin);
  for (long l = 0; l < plainBegin; ++l) atBorder(l);
#pragma omp simd reduction(min : spanLow) reduction(max : spanHigh)
  for (long l = plainBegin; l < plainEnd; ++l) {
    const float v = at(l, x0 + l - 1, x0 + l + 1);
    spanLow = std::min(spanLow, v);
    spanHigh = std::max(spanHigh, v);
  }
  for (long l = plainEnd; l < count; ++l) atBorder(l);
  low = spanLow;
  high = spanHigh;
}

QUENLOR_MULTIVERSION void MoveAndClamp(float* image, const float* velocity, long count, float step,
                                       float lower, float upper) {
#pragma omp simd
  for (long i = 0; i < count; ++i) {
    const float moved = image[i] + velocity[i] * step;
    // NaN fails the first comparison and goes to the lower bound.
    image[i] = moved >= lower ? (moved > upper ? upper : moved) : lower;
  }
}

}  // namespace iterativekernels
