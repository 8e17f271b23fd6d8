// Recursive Gaussian smoothing (Deriche, order 0) of float planes, with the
// border sample continued beyond the edge, spread over all cores.
//
// The arithmetic per line is CImg's deriche() of order 0 with Neumann
// boundaries, operation for operation (double precision state, float
// samples), so the result is bit-identical to it and does not depend on the
// number of threads. Lines are processed in groups of interleaved lanes so
// that the recursion vectorises across lines.
#pragma once

#include <cstddef>
#include <memory>

namespace deriche {

// Lines filtered together; the recursion runs across them in SIMD registers.
constexpr int kLanes = 16;

struct Coefficients {
  double a0, a1, a2, a3, b1, b2, coefp, coefn;
};

// The order-0 filter for a standard deviation of sigma pixels (0.1 or more).
Coefficients SmoothingCoefficients(float sigma);

// Filters kLanes interleaved lines of n samples in place: sample m of lane l
// is x[m * stride + l]. forward is scratch for n * kLanes doubles.
void FilterLanes(float* x, std::size_t stride, int n, const Coefficients& k, double* forward);

// lanes[x * kLanes + l] = rows[l][x] for the first count rows (count <=
// kLanes); the other lanes are set to 0. ScatterRows is the inverse.
void GatherRows(const float* const* rows, int count, std::size_t width, float* lanes);
void ScatterRows(const float* lanes, std::size_t width, float* const* rows, int count);

// lanes[y * kLanes + l] = plane[y * width + x0 + l] for l < count (count <=
// kLanes) and every row y; the other lanes are set to 0.
void GatherColumns(const float* plane, std::size_t width, std::size_t height, std::size_t x0,
                   int count, float* lanes);

}  // namespace deriche

class DericheSmoother {
 public:
  // Prepares scratch memory for planes of width x height, for all of
  // OpenMP's threads when parallel is set, else for one. Check Ok() before
  // use: allocation failure is reported there, never thrown.
  DericheSmoother(unsigned width, unsigned height, bool parallel = true);
  ~DericheSmoother();
  DericheSmoother(const DericheSmoother&) = delete;
  DericheSmoother& operator=(const DericheSmoother&) = delete;

  bool Ok() const { return scratch_ != nullptr; }

  // Smooths each of the count planes in place with a Gaussian of standard
  // deviation sigma pixels: along x when the width exceeds 1, then along y
  // when the height exceeds 1. A sigma below 0.1 leaves the planes unchanged.
  void Smooth(float* const* planes, int count, float sigma);

 private:
  void SmoothAlongX(float* const* planes, int count, const deriche::Coefficients& k);
  void SmoothAlongY(float* const* planes, int count, const deriche::Coefficients& k);
  unsigned char* ThreadScratch(int thread) const;

  unsigned width_;
  unsigned height_;
  int threads_ = 1;
  std::size_t scratchPerThread_ = 0;
  std::unique_ptr<unsigned char[]> scratch_;
};
