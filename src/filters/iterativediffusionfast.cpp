// The diffusion step spread over all cores with OpenMP.
//
// It computes what the reference engine computes, in the same operations and
// order, except for the per-pixel diffusion tensor, which uses the
// trigonometry-free form of diffusiontensor.h. Every pass splits the image
// into rows (or the smoother into line groups) whose results do not depend
// on one another, and the one reduction (the largest velocity magnitude) is a
// minimum and maximum, so the output does not depend on the thread count.
//
// Memory: besides the 3 working planes, 5 planes: 2 for the gradients (one
// colour channel at a time) and 3 for the structure tensor (overwritten row
// by row with the diffusion tensor); the velocity reuses them.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "filters/buffers.h"
#include "filters/derichesmoothing.h"
#include "filters/diffusiontensor.h"
#include "filters/iterativediffusion.h"
#include "filters/multiversion.h"

namespace {

// Weights of the rotation-invariant 3x3 derivative mask, as CImg computes them.
const float kCorner = static_cast<float>(0.25f * (2 - std::sqrt(2.f)));
const float kSide = static_cast<float>(0.5f * (std::sqrt(2.f) - 1));

// One row of the 3x3 masks: up, mid and down are the rows above, at and
// below (the border row repeated); at(x, xp, xn) gets the columns left and
// right of x, the border column repeated.
template <typename Body>
inline void ForRow(long width, Body at) {
  const long last = width - 1;
  at(0, 0, last > 0 ? 1 : 0);
#pragma omp simd
  for (long x = 1; x < last; ++x) at(x, x - 1, x + 1);
  if (last > 0) at(last, last - 1, last);
}

// The expressions keep CImg's order of operations, so the gradients equal
// get_gradient("xy", 3) bit for bit.
QUENLOR_MULTIVERSION void GradientRow(const float* up, const float* mid, const float* down,
                                      float* outX, float* outY, long width) {
  ForRow(width, [&](long x, long xp, long xn) {
    const float Ipp = up[xp], Icp = up[x], Inp = up[xn];
    const float Ipc = mid[xp], Inc = mid[xn];
    const float Ipn = down[xp], Icn = down[x], Inn = down[xn];
    outX[x] = -kCorner * Ipp - kSide * Ipc - kCorner * Ipn + kCorner * Inp + kSide * Inc +
              kCorner * Inn;
    outY[x] = -kCorner * Ipp - kSide * Icp - kCorner * Inp + kCorner * Ipn + kSide * Icn +
              kCorner * Inn;
  });
}

// Adds one channel's gx gx, gx gy and gy gy; the first channel adds to 0, as
// the reference adds to a tensor set to zero.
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

// Turns one row of the structure tensor into the diffusion tensor, in place.
// roots is scratch for width doubles: the square roots stay in a scalar loop
// of their own because std::sqrt keeps any loop it is in from vectorising.
QUENLOR_MULTIVERSION void DiffusionTensorRow(float* a, float* b, float* c, double* roots,
                                             long width, float alongExponent,
                                             float acrossExponent) {
#pragma omp simd
  for (long x = 0; x < width; ++x) roots[x] = EigenDiscriminant(a[x], b[x], c[x]);
  for (long x = 0; x < width; ++x) roots[x] = std::sqrt(roots[x]);
#pragma omp simd
  for (long x = 0; x < width; ++x) {
    const DiffusionTensor d =
        DiffusionTensorFromRoot(a[x], b[x], c[x], roots[x], alongExponent, acrossExponent);
    a[x] = d.a;
    b[x] = d.b;
    c[x] = d.c;
  }
}

// One row of one channel's velocity; widens [low, high] to its values.
QUENLOR_MULTIVERSION void VelocityRow(const float* up, const float* mid, const float* down,
                                      const float* a, const float* b, const float* c,
                                      float* out, long width, float& low, float& high) {
  float rowLow = low, rowHigh = high;
  const long last = width - 1;
  auto at = [&](long x, long xp, long xn) {
    const float Icc = mid[x];
    const float ixx = mid[xp] + mid[xn] - 2 * Icc;
    const float iyy = down[x] + up[x] - 2 * Icc;
    const float ixy = (up[xp] + down[xn] - down[xp] - up[xn]) / 4;
    const float v = a[x] * ixx + 2 * b[x] * ixy + c[x] * iyy;
    out[x] = v;
    return v;
  };
  const float first = at(0, 0, last > 0 ? 1 : 0);
  rowLow = std::min(rowLow, first);
  rowHigh = std::max(rowHigh, first);
#pragma omp simd reduction(min : rowLow) reduction(max : rowHigh)
  for (long x = 1; x < last; ++x) {
    const float v = at(x, x - 1, x + 1);
    rowLow = std::min(rowLow, v);
    rowHigh = std::max(rowHigh, v);
  }
  if (last > 0) {
    const float v = at(last, last - 1, last);
    rowLow = std::min(rowLow, v);
    rowHigh = std::max(rowHigh, v);
  }
  low = rowLow;
  high = rowHigh;
}

QUENLOR_MULTIVERSION void MoveAndClamp(float* image, const float* velocity, long count,
                                       float step, float lower, float upper) {
#pragma omp simd
  for (long i = 0; i < count; ++i) {
    const float moved = image[i] + velocity[i] * step;
    // NaN fails the first comparison and goes to the lower bound.
    image[i] = moved >= lower ? (moved > upper ? upper : moved) : lower;
  }
}

class FastDiffusionEngine : public DiffusionEngine {
 public:
  FastDiffusionEngine(unsigned width, unsigned height, const DiffusionParameters& parameters)
      : width_(width),
        height_(height),
        pixels_(PixelCount(width, height)),
        threads_(pixels_ >= kParallelMinimumPixels ? std::max(1, omp_get_max_threads()) : 1),
        parameters_(parameters),
        smoother_(width, height, threads_ > 1),
        planes_(AllocateWorkingPlanes(pixels_ * 5)),
        scratch_(new (std::nothrow) double[std::size_t(width) * threads_]) {}

  bool Ok() const { return smoother_.Ok() && planes_ != nullptr && scratch_ != nullptr; }

  float Step(float* image, float lower, float upper) override {
    float* gx = Plane(0);
    float* gy = Plane(1);
    float* tensor[3] = {Plane(2), Plane(3), Plane(4)};
    for (int c = 0; c < 3; ++c) {
      Gradient(image + c * pixels_, gx, gy);
      if (parameters_.gradientSigma >= 0.1f) {
        float* const pair[2] = {gx, gy};
        smoother_.Smooth(pair, 2, parameters_.gradientSigma);
      }
      AddToStructureTensor(gx, gy, tensor, c == 0);
    }
    if (parameters_.tensorSigma >= 0.1f) smoother_.Smooth(tensor, 3, parameters_.tensorSigma);

    float smallest = 0.0f, largest = 0.0f;
    Velocity(image, tensor, smallest, largest);
    const float magnitude = std::max(std::abs(smallest), std::abs(largest));
    if (magnitude == 0.0f) return 0.0f;
    const float step = parameters_.timeStep / magnitude;
    if (!std::isfinite(step)) return 0.0f;
    Update(image, step, lower, upper);
    return step;
  }

 private:
  // Planes 0-1: gradients, 2-4: tensor. Once the tensor has given the
  // velocity, neither is needed any more, so the velocity of R, G and B goes
  // into planes 0, 1 and 2.
  float* Plane(int index) const { return planes_.get() + std::size_t(index) * pixels_; }
  float* VelocityPlane(int channel) const { return Plane(channel); }
  float* Row(float* plane, long y) const { return plane + std::size_t(y) * width_; }
  const float* Row(const float* plane, long y) const { return plane + std::size_t(y) * width_; }

  // Rows above and below y, the border row repeated.
  long Above(long y) const { return y > 0 ? y - 1 : 0; }
  long Below(long y) const { return y + 1 < long(height_) ? y + 1 : long(height_) - 1; }

  void Gradient(const float* plane, float* gx, float* gy) const {
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (long y = 0; y < long(height_); ++y)
      GradientRow(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), Row(gx, y),
                  Row(gy, y), long(width_));
  }

  void AddToStructureTensor(const float* gx, const float* gy, float* const* tensor,
                            bool first) const {
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (long y = 0; y < long(height_); ++y)
      AddProducts(Row(gx, y), Row(gy, y), Row(tensor[0], y), Row(tensor[1], y),
                  Row(tensor[2], y), long(width_), first);
  }

  // Each row of the structure tensor becomes the diffusion tensor, in place,
  // and then gives that row's velocity in all three channels. The blue
  // velocity belongs in the row of tensor plane a that it is computed from,
  // so it goes through the thread's scratch row first.
  void Velocity(const float* image, float* const* tensor, float& smallest,
                float& largest) const {
    float low = 0.0f, high = 0.0f;
#pragma omp parallel num_threads(threads_) reduction(min : low) reduction(max : high)
    {
      double* roots = scratch_.get() + std::size_t(width_) * omp_get_thread_num();
      float* blue = reinterpret_cast<float*>(roots);
#pragma omp for schedule(static)
      for (long y = 0; y < long(height_); ++y) {
        float* a = Row(tensor[0], y);
        float* b = Row(tensor[1], y);
        float* c = Row(tensor[2], y);
        DiffusionTensorRow(a, b, c, roots, long(width_), parameters_.alongEdgeExponent,
                           parameters_.acrossEdgeExponent);
        for (int channel = 0; channel < 3; ++channel) {
          const float* plane = image + channel * pixels_;
          float* out = channel == 2 ? blue : Row(VelocityPlane(channel), y);
          VelocityRow(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), a, b, c, out,
                      long(width_), low, high);
        }
        std::copy(blue, blue + width_, Row(VelocityPlane(2), y));
      }
    }
    smallest = low;
    largest = high;
  }

  void Update(float* image, float step, float lower, float upper) const {
#pragma omp parallel for schedule(static) num_threads(threads_)
    for (long y = 0; y < long(height_); ++y)
      for (int channel = 0; channel < 3; ++channel)
        MoveAndClamp(Row(image + channel * pixels_, y), Row(VelocityPlane(channel), y),
                     long(width_), step, lower, upper);
  }

  unsigned width_;
  unsigned height_;
  std::size_t pixels_;
  int threads_;
  DiffusionParameters parameters_;
  DericheSmoother smoother_;
  FloatPlane planes_;
  // Per thread, one row of doubles: square roots, then the blue velocity.
  std::unique_ptr<double[]> scratch_;
};

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (data != nullptr && last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

FloatPlane AllocateWorkingPlanes(std::size_t count) {
  FloatPlane planes = AllocatePlane(count);
  AdviseHugePages(planes.get(), count * sizeof(float));
  return planes;
}

std::unique_ptr<DiffusionEngine> MakeFastDiffusionEngine(unsigned width, unsigned height,
                                                         const DiffusionParameters& parameters) {
  std::unique_ptr<FastDiffusionEngine> engine(
      new (std::nothrow) FastDiffusionEngine(width, height, parameters));
  if (!engine || !engine->Ok()) return nullptr;
  return engine;
}
