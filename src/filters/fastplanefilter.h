// The fast multi-scale engine of the Standard Filter.
//
// It computes exactly what MultiScalePlaneFilter computes, bit for bit, but
// organised for speed:
// - rows run in parallel (OpenMP), and the noise statistics are summed per
//   row in double and the rows added in row order afterwards, so the result
//   does not depend on the number of threads;
// - the kernels of planekernels.h are vectorised, the borders included;
// - the passes are fused: a level's smoothing and noise measurement run in
//   one pass, and the shrinking of two levels whose thresholds are known
//   joins the smoothing pass of a later level; a plane takes six passes (Cr
//   and Cb four) instead of three per level;
// - the caller may hand in the planes, so that the three planes of an image
//   share three working planes, and the result replaces the input.
#pragma once

#include "filters/buffers.h"
#include "filters/multiscaleplanefilter.h"

class ProgressReporter;

// Told about every finished row of a result, from the thread that finished
// it, so that the caller can go on with that row while it is in cache.
class FinishedRowSink {
 public:
  virtual ~FinishedRowSink() = default;
  virtual void RowFinished(unsigned y) = 0;
};

class FastPlaneFilter {
 public:
  // The reporter may be null; it is not owned. The same progress values as
  // MultiScalePlaneFilter are reported, from the calling thread.
  FastPlaneFilter(ProgressReporter* reporter, int startPercent, int endPercent);

  // The contract of MultiScalePlaneFilter::Apply, with the same result.
  FloatPlane Apply(const float* plane, unsigned width, unsigned height,
                   const PlaneFilterParameters& parameters) const;

  // The engine on planes that the caller owns: plane holds the input scaled
  // to 0..1 (each value times 1/255 in single precision) and receives the
  // result on the 0..255 scale; work holds scratch planes of the same size
  // (a chroma plane uses the first two only). false when the user aborted or
  // memory ran out; plane then holds no result.
  static constexpr int kWorkPlanes = 3;
  bool Run(float* plane, float* const work[kWorkPlanes], unsigned width, unsigned height,
           const PlaneFilterParameters& parameters, FinishedRowSink* finishedRows) const;

 private:
  ProgressReporter* reporter_;
  int startPercent_;
  int endPercent_;
};

// The number of threads that the fast engine uses for a plane of this size:
// one for small planes, at most OpenMP's current maximum.
int ThreadsFor(unsigned width, unsigned height);

// The rows of a pass are handed to the threads in blocks of this many rows.
long RowBlock(long rows, int threads);

// A float plane for large images: on Linux its memory is marked for huge
// pages before it is first touched, which saves most of the page faults of
// a fresh plane. Null when memory runs out.
FloatPlane AllocateLargePlane(std::size_t count);
// The same advice for an RGB buffer that is about to be written.
RgbBuffer AllocateLargeRgb(unsigned width, unsigned height);
