// The multi-scale engine of the Standard Filter for one float plane.
//
// A plane is split into detail levels of growing scale (step 1, 2, 4, 8, 16;
// a chroma plane stops after step 4). At every level the noise of the detail
// is measured in four brightness bands of the smooth plane, each detail is
// shrunk towards zero by a threshold that follows from that noise and the
// user's noise and reduction values, and the shrunk details plus the last
// smooth plane make the result.
//
// This engine is written for clarity: plain loops, one step at a time. It is
// the reference that faster engines are checked against byte for byte, so
// every arithmetic step is single precision in the order written here, except
// the noise statistics, which are summed in double: per row in eight
// partial sums (column x into sum x mod 8) that are then added in order, and
// the row sums in row order. A running single-precision sum would drift
// with the image size, so the same photograph would be filtered differently
// at different sizes.
#pragma once

#include <cstddef>

#include "filters/buffers.h"

class ProgressReporter;

// The engine's parameters for one plane, each 0..100.
struct PlaneFilterParameters {
  int noiseLow = 0;       // level 4
  int noiseMid = 0;       // levels 2 and 3
  int noiseHigh = 0;      // levels 0 and 1
  int reductionLow = 0;
  int reductionMid = 0;
  int reductionHigh = 0;
  bool isLuma = false;    // the Y plane: five levels
  bool isChroma = false;  // the Cr and Cb planes: three levels
};

// Sample positions of one axis for a pixel at coordinate c of an axis of
// size n with step s: three positions, and which of them is c itself. The
// window is shifted inward at the borders; on an axis shorter than 3*s it
// would still leave the axis, so positions are clamped into it.
struct AxisSamples {
  std::size_t position[3];
  int own;  // index of c in position
};
AxisSamples SampleAxis(std::size_t c, std::size_t n, std::size_t step);

// Brightness bands of a smooth value: band 0 is brighter than 0.75, band 3
// is 0..0.25; a value of 0 or below lies in no band (kNoBand).
constexpr int kBandCount = 4;
constexpr int kNoBand = kBandCount;
inline int BrightnessBand(float smooth) {
  for (int g = 0; g < kBandCount; ++g) {
    if (smooth > 0.25f * static_cast<float>(3 - g)) return g;
  }
  return kNoBand;
}

// Detail threshold of level L on the 0..1 scale: only details strictly
// inside (-T, T) count as noise when it is measured.
float LevelThreshold(int level);

// The number of interleaved partial sums in which a row's squared details
// are added up.
constexpr int kRowPartials = 8;

// The noise measured at one level: the sum of squared details and their
// number per band, and the sigma that follows from them.
struct BandStatistics {
  double sum[kBandCount] = {};
  std::size_t count[kBandCount] = {};
  // Adds another block of statistics (a row, in row order).
  void Add(const BandStatistics& other);
  // sqrt(sum / (1 + count)) per band; 0 for a band without samples.
  void Sigmas(float sigma[kBandCount]) const;
};

// The noise and reduction values that a level uses: k scales sigma into the
// threshold t, r is the factor that details inside (-t, t) keep.
struct LevelShrink {
  float k;
  float r;
};
LevelShrink ShrinkForLevel(const PlaneFilterParameters& parameters, int level);

// Shrinks one detail towards zero: inside [-t, t] it is scaled by r, outside
// it moves towards zero by (1 - r) * t, which is continuous at |d| = t.
inline float ShrinkDetail(float d, float t, float r) {
  if (-t <= d && d <= t) return d * r;
  if (d > t) return d - (1.0f - r) * t;
  return d + (1.0f - r) * t;
}

// Threshold of each band, plus the one for pixels in no band: those are the
// darkest, so they share band 3's threshold.
struct BandThresholds {
  float t[kBandCount + 1];
};
BandThresholds ThresholdsFor(const float sigma[kBandCount], float k);

// The progress percentage reported before level L of an engine that covers
// start..end: trunc(start + L * ((end - start) / 5)) in single precision.
int LevelProgress(int start, int end, int level);

class MultiScalePlaneFilter {
 public:
  static constexpr int kLevelCount = 5;

  // The reporter may be null; it is not owned.
  MultiScalePlaneFilter(ProgressReporter* reporter, int startPercent, int endPercent);

  // The filtered plane (values on the 0..255 scale of the input, not
  // clamped), or null when the user aborted or memory ran out. The input is
  // not changed.
  FloatPlane Apply(const float* plane, unsigned width, unsigned height,
                   const PlaneFilterParameters& parameters) const;

  // Smooths level L: destination = median of nine (levels 0 and 1) or the
  // edge-weighted mean of nine (levels 2 to 4) step-spaced samples around
  // every pixel of source.
  static void SmoothLevel(const float* source, float* destination, unsigned width, unsigned height,
                          unsigned step, int level, bool isLuma, bool isChroma);

  // The noise statistics of one level, from the details and the smooth
  // plane: per row in kRowPartials interleaved partial sums added in order,
  // then the rows in row order.
  static BandStatistics MeasureNoise(const float* detail, const float* smooth, unsigned width,
                                     unsigned height, float threshold);

 private:
  // The level loop on the three working planes; false when the user aborted.
  // p0 holds the scaled input and ends as the scaled result.
  bool Decompose(float* p0, float* p1, float* p2, unsigned width, unsigned height,
                 const PlaneFilterParameters& parameters) const;

  ProgressReporter* reporter_;
  int startPercent_;
  int endPercent_;
};
