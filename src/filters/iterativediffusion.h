// One diffusion step of the Iterative Filter, in two implementations: a fast
// one spread over all cores and the plain single-threaded transcription on
// CImg that serves as the oracle of the equivalence tests.
//
// The working image is 3 planes of width x height floats (R, G, B), one after
// the other, as CImg lays out a 3-channel image of depth 1.
#pragma once

#include <cstddef>
#include <memory>

#include "filters/buffers.h"

// Below this many pixels the passes run on one thread: starting and joining
// threads would cost more than the work (unless the tests ask otherwise,
// see parallelism.h).
constexpr std::size_t kParallelMinimumPixels = 32768;

struct DiffusionParameters {
  float timeStep = 20.0f;
  // Effective standard deviations in pixels (see EffectiveSigma); values
  // below 0.1 switch the smoothing off.
  float gradientSigma = 0.0f;
  float tensorSigma = 0.5f;
  float alongEdgeExponent = 0.5f;
  float acrossEdgeExponent = 0.9f;
};

// count floats, or null when memory runs out; advised for huge pages.
FloatPlane AllocateWorkingPlanes(std::size_t count);

// A sigma of 0 or more is used as it is; a negative sigma is that percentage
// of the image's larger dimension: -1 on 3000 x 2000 gives 30.
float EffectiveSigma(float sigma, unsigned width, unsigned height);

class DiffusionEngine {
 public:
  virtual ~DiffusionEngine() = default;

  // Moves every sample of image one step along the diffusion velocity and
  // clamps it into [lower, upper] (NaN goes to lower). Returns the step size
  // timeStep / max|velocity|, or 0 when the velocity is 0 everywhere and the
  // image was left unchanged.
  virtual float Step(float* image, float lower, float upper) = 0;
};

// The fast engine returns null when its working memory cannot be obtained
// and never throws. The reference engine allocates through CImg on every step
// and throws CImg's exception when memory runs out.
std::unique_ptr<DiffusionEngine> MakeFastDiffusionEngine(unsigned width, unsigned height,
                                                         const DiffusionParameters& parameters);
std::unique_ptr<DiffusionEngine> MakeReferenceDiffusionEngine(
    unsigned width, unsigned height, const DiffusionParameters& parameters);
