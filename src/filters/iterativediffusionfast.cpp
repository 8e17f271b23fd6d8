// The diffusion step spread over all cores with OpenMP.
//
// It computes what the reference engine computes, in the same operations and
// order, with two exceptions: the per-pixel diffusion tensor uses the
// trigonometry-free form of diffusiontensor.h, and the structure tensor is
// smoothed along y first and then along x (the two passes commute exactly in
// arithmetic, and to the last bits in floating point). That order lets each
// step run in four passes, each one a split of the image into pieces whose
// results do not depend on one another:
//  1. groups of 16 rows: the gradients of R, G and B, smoothed along x;
//  2. strips of 16 columns: the gradients smoothed along y, their products
//     summed into the structure tensor, which is smoothed along y;
//  3. groups of 16 rows: the tensor smoothed along x, turned into diffusion
//     tensors, and the velocity of R, G and B, written over the tensor;
//  4. rows: the move and the clamp.
// A pass starts when the one before has ended everywhere, so a step waits for
// all threads four times. Under load from other programs that wait costs
// about a scheduling period; fewer passes also mean fewer trips through
// memory. The pieces go to the threads as they come free (dynamic schedule),
// so a thread that gets less processor time takes fewer of them.
//
// The one reduction (the largest velocity magnitude) is a minimum and
// maximum, so the output does not depend on the thread count.
//
// Memory: besides the 3 working planes, 6 gradient planes and 3 tensor
// planes, and per thread a few groups of rows and strips of scratch.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "filters/buffers.h"
#include "filters/derichesmoothing.h"
#include "filters/hugepages.h"
#include "filters/parallelism.h"
#include "filters/iterativediffusion.h"
#include "filters/iterativekernels.h"

namespace {

using deriche::kLanes;
namespace kernels = iterativekernels;

// Rows per piece in the pass over rows.
constexpr int kRowsPerChunk = 8;

// One thread's scratch.
struct Scratch {
  double* forward;  // the recursion's forward pass (longest side x kLanes),
                    // later the square roots of a row's tensors
  float* lanes[5];  // interleaved lines: longest side x kLanes each
  float* rows[3];   // a group of kLanes rows: width x kLanes each
};

class FastDiffusionEngine : public DiffusionEngine {
 public:
  FastDiffusionEngine(unsigned width, unsigned height, const DiffusionParameters& parameters)
      : width_(width),
        height_(height),
        pixels_(PixelCount(width, height)),
        threads_(pixels_ >= kParallelMinimumPixels || !SmallImagesStayOnOneThread()
                     ? std::max(1, omp_get_max_threads())
                     : 1),
        parameters_(parameters),
        gradientsAlongX_(parameters.gradientSigma >= 0.1f && width > 1),
        gradientsAlongY_(parameters.gradientSigma >= 0.1f && height > 1),
        tensorAlongX_(parameters.tensorSigma >= 0.1f && width > 1),
        tensorAlongY_(parameters.tensorSigma >= 0.1f && height > 1),
        planes_(AllocateWorkingPlanes(pixels_ * 9)) {
    if (parameters.gradientSigma >= 0.1f)
      gradientFilter_ = deriche::SmoothingCoefficients(parameters.gradientSigma);
    if (parameters.tensorSigma >= 0.1f)
      tensorFilter_ = deriche::SmoothingCoefficients(parameters.tensorSigma);
    const std::size_t longest = std::max(width, height);
    scratchPerThread_ = longest * kLanes * (sizeof(double) + 5 * sizeof(float)) +
                        std::size_t(width) * kLanes * 3 * sizeof(float);
    scratch_.reset(new (std::nothrow) unsigned char[scratchPerThread_ * threads_]);
  }

  bool Ok() const { return planes_ != nullptr && scratch_ != nullptr; }

  float Step(float* image, float lower, float upper) override {
    Gradients(image);
    if (parameters_.gradientSigma >= 0.1f || tensorAlongY_) StructureTensorAlongY();
    float smallest = 0.0f, largest = 0.0f;
    Velocity(image, smallest, largest);
    const float magnitude = std::max(std::abs(smallest), std::abs(largest));
    if (magnitude == 0.0f) return 0.0f;
    const float step = parameters_.timeStep / magnitude;
    if (!std::isfinite(step)) return 0.0f;
    Update(image, step, lower, upper);
    return step;
  }

 private:
  // Planes 0-5: the gradients along x and y of R, G and B (kept only while
  // they are smoothed along y); 6-8: the structure tensor xx, xy, yy, later
  // the velocity of R, G and B.
  float* GradientPlane(int channel, int axis) const { return Plane(2 * channel + axis); }
  float* TensorPlane(int component) const { return Plane(6 + component); }
  float* VelocityPlane(int channel) const { return Plane(6 + channel); }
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

  // Smooths count rows along x: in and out may be the same rows.
  void RowsAlongX(const float* const* in, float* const* out, int count,
                  const deriche::Coefficients& filter, const Scratch& s) const {
    deriche::GatherRows(in, count, width_, s.lanes[0]);
    deriche::FilterLanes(s.lanes[0], kLanes, int(width_), filter, s.forward);
    deriche::ScatterRows(s.lanes[0], width_, out, count);
  }

  // Pass 1. With smoothing of the gradients, each channel's gradients go
  // through scratch rows and the smoothing along x into the gradient planes;
  // without, their products go straight into the structure tensor.
  void Gradients(const float* image) const {
    const std::size_t width = width_;
    const bool keepGradients = parameters_.gradientSigma >= 0.1f;
#pragma omp parallel num_threads(threads_)
    {
      if (omp_get_thread_num() == 0) RecordTeamSize(omp_get_num_threads());
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic)
      for (long group = 0; group < RowGroups(); ++group) {
        const long firstRow = group * kLanes;
        const int count = int(std::min<long>(kLanes, long(height_) - firstRow));
        for (int c = 0; c < 3; ++c) {
          const float* plane = image + c * pixels_;
          for (int l = 0; l < count; ++l) {
            const long y = firstRow + l;
            float* gx = s.rows[0] + l * width;
            float* gy = s.rows[1] + l * width;
            kernels::GradientRow(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), gx, gy,
                                 long(width));
            if (!keepGradients) {
              kernels::AddProducts(gx, gy, Row(TensorPlane(0), y), Row(TensorPlane(1), y),
                                   Row(TensorPlane(2), y), long(width), c == 0);
            } else if (!gradientsAlongX_) {
              std::copy(gx, gx + width, Row(GradientPlane(c, 0), y));
              std::copy(gy, gy + width, Row(GradientPlane(c, 1), y));
            }
          }
          if (!keepGradients || !gradientsAlongX_) continue;
          for (int axis = 0; axis < 2; ++axis) {
            const float* in[kLanes];
            float* out[kLanes];
            for (int l = 0; l < count; ++l) {
              in[l] = s.rows[axis] + l * width;
              out[l] = Row(GradientPlane(c, axis), firstRow + l);
            }
            RowsAlongX(in, out, count, gradientFilter_, s);
          }
        }
      }
    }
  }

  // Pass 2, on strips of columns: the gradients of each channel are smoothed
  // along y and their products summed into the strip's structure tensor (R,
  // then G, then B, as the reference adds them), or the tensor made in pass 1
  // is taken; then the tensor is smoothed along y.
  void StructureTensorAlongY() const {
    const std::size_t height = height_;
    const bool fromGradients = parameters_.gradientSigma >= 0.1f;
#pragma omp parallel num_threads(threads_)
    {
      const Scratch s = ThreadScratch();
      float* const tensor[3] = {s.lanes[2], s.lanes[3], s.lanes[4]};
#pragma omp for schedule(dynamic)
      for (long strip = 0; strip < ColumnStrips(); ++strip) {
        const std::size_t x0 = std::size_t(strip) * kLanes;
        const int count = int(std::min<std::size_t>(kLanes, width_ - x0));
        if (fromGradients) {
          for (int c = 0; c < 3; ++c) {
            for (int axis = 0; axis < 2; ++axis) {
              deriche::GatherColumns(GradientPlane(c, axis), width_, height, x0, count,
                                     s.lanes[axis]);
              if (gradientsAlongY_)
                deriche::FilterLanes(s.lanes[axis], kLanes, int(height), gradientFilter_,
                                     s.forward);
            }
            kernels::AddProducts(s.lanes[0], s.lanes[1], tensor[0], tensor[1], tensor[2],
                                 long(height) * kLanes, c == 0);
          }
        } else {
          for (int p = 0; p < 3; ++p)
            deriche::GatherColumns(TensorPlane(p), width_, height, x0, count, tensor[p]);
        }
        for (int p = 0; p < 3; ++p) {
          if (tensorAlongY_)
            deriche::FilterLanes(tensor[p], kLanes, int(height), tensorFilter_, s.forward);
          deriche::ScatterColumns(tensor[p], width_, height, x0, count, TensorPlane(p));
        }
      }
    }
  }

  // Pass 3, on groups of rows: the tensor rows are smoothed along x into
  // scratch rows and turned into diffusion tensors there; the velocity of
  // each channel then goes over the tensor rows.
  void Velocity(const float* image, float& smallest, float& largest) const {
    const std::size_t width = width_;
    float low = 0.0f, high = 0.0f;
#pragma omp parallel num_threads(threads_) reduction(min : low) reduction(max : high)
    {
      const Scratch s = ThreadScratch();
#pragma omp for schedule(dynamic)
      for (long group = 0; group < RowGroups(); ++group) {
        const long firstRow = group * kLanes;
        const int count = int(std::min<long>(kLanes, long(height_) - firstRow));
        for (int p = 0; p < 3; ++p) {
          const float* in[kLanes];
          float* out[kLanes];
          for (int l = 0; l < count; ++l) {
            in[l] = Row(TensorPlane(p), firstRow + l);
            out[l] = s.rows[p] + l * width;
          }
          if (tensorAlongX_) {
            RowsAlongX(in, out, count, tensorFilter_, s);
          } else {
            for (int l = 0; l < count; ++l) std::copy(in[l], in[l] + width, out[l]);
          }
        }
        for (int l = 0; l < count; ++l) {
          const long y = firstRow + l;
          float* a = s.rows[0] + l * width;
          float* b = s.rows[1] + l * width;
          float* c = s.rows[2] + l * width;
          kernels::DiffusionTensors(a, b, c, s.forward, long(width), parameters_.alongEdgeExponent,
                                    parameters_.acrossEdgeExponent);
          for (int channel = 0; channel < 3; ++channel) {
            const float* plane = image + channel * pixels_;
            kernels::VelocitySpan(Row(plane, Above(y)), Row(plane, y), Row(plane, Below(y)), 0,
                                  long(width), long(width), a, b, c, Row(VelocityPlane(channel), y),
                                  low, high);
          }
        }
      }
    }
    smallest = low;
    largest = high;
  }

  // Pass 4.
  void Update(float* image, float step, float lower, float upper) const {
#pragma omp parallel for schedule(dynamic, kRowsPerChunk) num_threads(threads_)
    for (long y = 0; y < long(height_); ++y)
      for (int channel = 0; channel < 3; ++channel)
        kernels::MoveAndClamp(Row(image + channel * pixels_, y), Row(VelocityPlane(channel), y),
                              long(width_), step, lower, upper);
  }

  unsigned width_;
  unsigned height_;
  std::size_t pixels_;
  int threads_;
  DiffusionParameters parameters_;
  bool gradientsAlongX_;
  bool gradientsAlongY_;
  bool tensorAlongX_;
  bool tensorAlongY_;
  deriche::Coefficients gradientFilter_{};
  deriche::Coefficients tensorFilter_{};
  FloatPlane planes_;
  std::size_t scratchPerThread_ = 0;
  std::unique_ptr<unsigned char[]> scratch_;
};

}  // namespace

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
