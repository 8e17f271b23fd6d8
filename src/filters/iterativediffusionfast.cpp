// The diffusion step spread over all cores with OpenMP.
//
// It computes what the reference engine computes, in the same operations and
// order, except for the per-pixel diffusion tensor, which uses the
// trigonometry-free form of diffusiontensor.h. The passes are fused so that
// each plane goes through memory as few times as possible:
//  1. per colour channel, groups of 16 rows: gradients, then their smoothing
//     along x, into the two gradient planes;
//  2. per colour channel, strips of 16 columns: the smoothing along y, then
//     the products added into the structure tensor;
//  3. the tensor's smoothing along x and along y;
//  4. rows: the diffusion tensor and the velocity of R, G and B, written over
//     the tensor (a pass over columns would read the image across rows,
//     which costs a cache miss per row);
//  5. the move and the clamp.
// Without smoothing of the gradients, 1 and 2 become one pass over rows.
//
// Work is split into row groups or column strips whose results do not depend
// on one another, and the one reduction (the largest velocity magnitude) is a
// minimum and maximum, so the output does not depend on the thread count.
// The pieces are handed to the threads as they come free (dynamic schedule):
// when other programs load the machine, a thread that gets less processor
// time takes fewer pieces instead of making the others wait for it.
//
// Memory: besides the 3 working planes, 2 gradient planes and 3 tensor
// planes, and per thread a few rows and strips of scratch.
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
#include "filters/iterativediffusion.h"
#include "filters/iterativekernels.h"

namespace {

using deriche::kLanes;
namespace kernels = iterativekernels;

// Rows per piece in the passes over rows.
constexpr int kRowsPerChunk = 8;

// One thread's scratch.
struct Scratch {
  double* forward;  // the recursion's forward pass: longest side x kLanes
  float* lanes[3];  // interleaved lines: longest side x kLanes each
  float* rows[2];   // a group of kLanes rows: width x kLanes each
};

class FastDiffusionEngine : public DiffusionEngine {
 public:
  FastDiffusionEngine(unsigned width, unsigned height, const DiffusionParameters& parameters)
      : width_(width),
        height_(height),
        pixels_(PixelCount(width, height)),
        threads_(pixels_ >= kParallelMinimumPixels ? std::max(1, omp_get_max_threads()) : 1),
        parameters_(parameters),
        smoothGradients_(parameters.gradientSigma >= 0.1f),
        tensorSmoother_(width, height, threads_ > 1),
        planes_(AllocateWorkingPlanes(pixels_ * 5)) {
    if (smoothGradients_)
      gradientFilter_ = deriche::SmoothingCoefficients(parameters.gradientSigma);
    const std::size_t longest = std::max(width, height);
    scratchPerThread_ = longest * kLanes * (sizeof(double) + 3 * sizeof(float)) +
                        std::size_t(width) * kLanes * 2 * sizeof(float);
    scratch_.reset(new (std::nothrow) unsigned char[scratchPerThread_ * threads_]);
  }

  bool Ok() const { return tensorSmoother_.Ok() && planes_ != nullptr && scratch_ != nullptr; }

  float Step(float* image, float lower, float upper) override {
    float* tensor[3] = {Plane(2), Plane(3), Plane(4)};
    if (smoothGradients_) {
      for (int c = 0; c < 3; ++c) {
        SmoothedGradientsAlongX(image + c * pixels_);
        SmoothGradientsAlongYIntoTensor(tensor, c == 0);
      }
    } else {
      GradientProducts(image, tensor);
    }

    // The velocity of channel c is written over tensor plane c.
    float smallest = 0.0f, largest = 0.0f;
    if (parameters_.tensorSigma >= 0.1f) tensorSmoother_.Smooth(tensor, 3, parameters_.tensorSigma);
    VelocityFromRows(image, tensor, smallest, largest);

    const float magnitude = std::max(std::abs(smallest), std::abs(largest));
    if (magnitude == 0.0f) return 0.0f;
    const float step = parameters_.timeStep / magnitude;
    if (!std::isfinite(step)) return 0.0f;
    Update(image, tensor, step, lower, upper);
    return step;
  }

 private:
  // Planes 0-1: gradients along x and y, 2-4: tensor xx, xy, yy.
  float* Plane(int index) const { return planes_.get() + std::size_t(index) * pixels_; }
  float* Row(float* plane, long y) const { return plane + std::size_t(y) * width_; }
  const float* Row(const float* plane, long y) const { return plane + std::size_t(y) * width_; }
  // Rows above and below y, the border row repeated.
  long Above(long y) const { return y > 0 ? y - 1 : 0; }
  long Below(long y) const { return y + 1 < long(height_) ? y + 1 : long(height_) - 1; }
  long RowGroups() const { return (long(height_) + kLanes - 1) / kLanes; }
  long ColumnStrips() const { return (long(width_) + kLanes - 1) / kLanes; }

  Scratch ThreadScratch() const {
    const std::size_t longest = std::max(width_, height_);
    unsigned char* base = scratch_.get() + scratchPerThread_ * std::size_t(omp_get_thread_num());
    Scratch s;
    s.forward = reinterpret_cast<double*>(base);
    float* floats = reinterpret_cast<float*>(base + longest * kLanes * sizeof(double));
    for (float*& lanes : s.lanes) {
      lanes = floats;
      floats += longest * kLanes;
    }
    for (float*& rows : s.rows) {
      rows = floats;
      floats += std::size_t(width_) * kLanes;
    }
    return s;
  }

  void GradientRows(const float* plane, long y, float* outX, float* outY) const {
    kernels::GradientRow(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), outX, outY,
                         long(width_));
  }

  // Pass 1: a group of rows' gradients go into scratch rows, from there
  // through the smoothing along x into the gradient planes.
  void SmoothedGradientsAlongX(const float* plane) const {
    const std::size_t width = width_;
#pragma omp parallel num_threads(threads_)
    {
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic)
      for (long group = 0; group < RowGroups(); ++group) {
        const long firstRow = group * kLanes;
        const int count = int(std::min<long>(kLanes, long(height_) - firstRow));
        if (width == 1) {
          for (int l = 0; l < count; ++l)
            GradientRows(plane, firstRow + l, Row(Plane(0), firstRow + l),
                         Row(Plane(1), firstRow + l));
          continue;
        }
        for (int l = 0; l < count; ++l)
          GradientRows(plane, firstRow + l, s.rows[0] + l * width, s.rows[1] + l * width);
        for (int axis = 0; axis < 2; ++axis) {
          const float* from[kLanes];
          float* to[kLanes];
          for (int l = 0; l < count; ++l) {
            from[l] = s.rows[axis] + l * width;
            to[l] = Row(Plane(axis), firstRow + l);
          }
          deriche::GatherRows(from, count, width, s.lanes[0]);
          deriche::FilterLanes(s.lanes[0], kLanes, int(width), gradientFilter_, s.forward);
          deriche::ScatterRows(s.lanes[0], width, to, count);
        }
      }
    }
  }

  // Pass 2: a strip of both gradient planes is smoothed along y in scratch
  // and its products added into the tensor.
  void SmoothGradientsAlongYIntoTensor(float* const* tensor, bool first) const {
#pragma omp parallel num_threads(threads_)
    {
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic)
      for (long strip = 0; strip < ColumnStrips(); ++strip) {
        const std::size_t x0 = std::size_t(strip) * kLanes;
        const int count = int(std::min<std::size_t>(kLanes, width_ - x0));
        for (int axis = 0; axis < 2; ++axis) {
          deriche::GatherColumns(Plane(axis), width_, height_, x0, count, s.lanes[axis]);
          if (height_ > 1)
            deriche::FilterLanes(s.lanes[axis], kLanes, int(height_), gradientFilter_, s.forward);
        }
        kernels::AddStripProducts(s.lanes[0], s.lanes[1], kLanes, tensor[0] + x0, tensor[1] + x0,
                                  tensor[2] + x0, long(width_), long(height_), count, first);
      }
    }
  }

  // Passes 1 and 2 without smoothing: gradients straight into the tensor.
  void GradientProducts(const float* image, float* const* tensor) const {
#pragma omp parallel num_threads(threads_)
    {
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic, kRowsPerChunk)
      for (long y = 0; y < long(height_); ++y) {
        for (int c = 0; c < 3; ++c) {
          GradientRows(image + c * pixels_, y, s.rows[0], s.rows[1]);
          kernels::AddProducts(s.rows[0], s.rows[1], Row(tensor[0], y), Row(tensor[1], y),
                               Row(tensor[2], y), long(width_), c == 0);
        }
      }
    }
  }

  // Pass 4: row by row, through scratch rows.
  void VelocityFromRows(const float* image, float* const* tensor, float& smallest,
                        float& largest) const {
    float low = 0.0f, high = 0.0f;
#pragma omp parallel num_threads(threads_) reduction(min : low) reduction(max : high)
    {
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic, kRowsPerChunk)
      for (long y = 0; y < long(height_); ++y) {
        for (int p = 0; p < 3; ++p)
          std::copy(Row(tensor[p], y), Row(tensor[p], y) + width_, s.lanes[p]);
        kernels::DiffusionTensors(s.lanes[0], s.lanes[1], s.lanes[2], s.forward, long(width_),
                                  parameters_.alongEdgeExponent, parameters_.acrossEdgeExponent);
        for (int channel = 0; channel < 3; ++channel) {
          const float* plane = image + channel * pixels_;
          kernels::VelocitySpan(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), 0,
                                long(width_), long(width_), s.lanes[0], s.lanes[1], s.lanes[2],
                                Row(tensor[channel], y), low, high);
        }
      }
    }
    smallest = low;
    largest = high;
  }

  void Update(float* image, float* const* velocity, float step, float lower, float upper) const {
#pragma omp parallel for schedule(dynamic, kRowsPerChunk) num_threads(threads_)
    for (long y = 0; y < long(height_); ++y)
      for (int channel = 0; channel < 3; ++channel)
        kernels::MoveAndClamp(Row(image + channel * pixels_, y), Row(velocity[channel], y),
                              long(width_), step, lower, upper);
  }

  unsigned width_;
  unsigned height_;
  std::size_t pixels_;
  int threads_;
  DiffusionParameters parameters_;
  bool smoothGradients_;
  deriche::Coefficients gradientFilter_{};
  DericheSmoother tensorSmoother_;
  FloatPlane planes_;
  std::size_t scratchPerThread_ = 0;
  std::unique_ptr<unsigned char[]> scratch_;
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
  std::unique_ptr<FastDiffusionEngine> engine(new (std::nothrow)
                                                  FastDiffusionEngine(width, height, parameters));
  if (!engine || !engine->Ok()) return nullptr;
  return engine;
}
