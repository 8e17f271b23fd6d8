// The Iterative Filter: iterated anisotropic diffusion driven by a tensor
// field, for "salt and pepper" noise and heavily compressed JPEG images.
//
// Every iteration measures the local structure of the image (the structure
// tensor of the colour gradients, summed over R, G and B), turns it into one
// diffusion tensor per pixel that lets the image diffuse strongly along edges
// and weakly across them, and moves every sample one step along the resulting
// velocity. All samples stay within the range of values that the input had
// over R, G and B together.
#pragma once

#include <cstdint>

#include "filters/buffers.h"
#include "filters/progress.h"

// Receives the intermediate images of a run. ShowIntermediate returns once the
// receiver has taken the image (a copy, or shown it): the filter reuses the
// buffer afterwards, and no intermediate image can arrive after the result.
class IterativePreviewSink {
 public:
  virtual ~IterativePreviewSink() = default;
  virtual void ShowIntermediate(const std::uint8_t* rgb, unsigned width, unsigned height) = 0;
};

// Which implementation of the diffusion step runs. Both compute the same
// filter; Reference is the plain single-threaded transcription (atan2, sin,
// cos and pow per pixel) kept as the oracle of the equivalence tests.
enum class IterativeEngine { Fast, Reference };

class IterativeFilter {
 public:
  // previewSink may be null: no intermediate images. It is not owned.
  explicit IterativeFilter(IterativePreviewSink* previewSink = nullptr);

  // The one smoothing factor drives the smoothing of the gradients and of the
  // structure tensor. A negative factor -s means s per cent of the image's
  // larger dimension; an effective value below 0.1 switches smoothing off.
  void SetParameters(std::uint32_t iterations, float smoothing);
  void SetEngine(IterativeEngine engine) { engine_ = engine; }

  // Runs the filter on width x height RGB pixels (rgb is only read). reporter
  // may be null: no progress, no cancel. Progress is reported once per
  // iteration and 100 at the end; a cancelled run returns the image reached
  // so far. Returns null only when memory runs out or the input is empty.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  ProgressReporter* reporter);

  std::uint32_t Iterations() const { return iterations_; }
  float GradientSmoothing() const { return gradientSmoothing_; }
  float TensorSmoothing() const { return tensorSmoothing_; }
  // Step size of the most recent diffusion step: timeStep over the largest
  // velocity magnitude; 0 before the first step and after a step that left
  // the image unchanged (a velocity of 0 everywhere).
  float LastStep() const { return lastStep_; }

 private:
  RgbBuffer Run(const std::uint8_t* rgb, unsigned width, unsigned height,
                ProgressReporter* reporter);

  std::uint32_t iterations_ = 50;
  float timeStep_ = 20.0f;
  float gradientSmoothing_ = 0.0f;
  float tensorSmoothing_ = 0.5f;
  float alongEdgeExponent_ = 0.5f;
  float acrossEdgeExponent_ = 0.9f;
  std::uint32_t previewInterval_ = 3;
  std::uint32_t updateInterval_ = 1;
  float lastStep_ = 0.0f;
  IterativePreviewSink* previewSink_;
  IterativeEngine engine_ = IterativeEngine::Fast;
};
