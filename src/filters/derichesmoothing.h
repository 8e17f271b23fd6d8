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

struct DericheCoefficients;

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
  void SmoothAlongX(float* const* planes, int count, const DericheCoefficients& k);
  void SmoothAlongY(float* const* planes, int count, const DericheCoefficients& k);
  unsigned char* ThreadScratch(int thread) const;

  unsigned width_;
  unsigned height_;
  int threads_ = 1;
  std::size_t scratchPerThread_ = 0;
  std::unique_ptr<unsigned char[]> scratch_;
};
