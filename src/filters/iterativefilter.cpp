/*
 * Runs the diffusion on a planar float copy of the image: the bytes are spread into planes, the
 * engine moves the planes in place step by step, and the result is packed into a new byte buffer.
 * Apply rejects empty input and turns exceptions into null, while Run does the work and reports
 * progress. The caller's input is only read.
 */
#include "filters/iterativefilter.h"

#include <algorithm>
#include <cstddef>

#include "filters/hugepages.h"
#include "filters/iterativediffusion.h"

namespace {

// Planar R, G, B floats (CImg's layout of a 3-channel image) from bytes.
void ToPlanes(const std::uint8_t* rgb, std::size_t pixels, float* planes) {
  const long count = long(pixels);
#pragma omp parallel for schedule(static) if (pixels >= kParallelMinimumPixels)
  for (long i = 0; i < count; ++i) {
    planes[i] = rgb[3 * i];
    planes[pixels + i] = rgb[3 * i + 1];
    planes[2 * pixels + i] = rgb[3 * i + 2];
  }
}

// Bytes from planar floats: truncated toward zero, low 8 bits kept. Nothing
// is clamped here; the diffusion keeps every sample within the input's range.
void ToBytes(const float* planes, std::size_t pixels, std::uint8_t* rgb) {
  const long count = long(pixels);
#pragma omp parallel for schedule(static) if (pixels >= kParallelMinimumPixels)
  for (long i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(static_cast<int>(planes[i]));
    rgb[3 * i + 1] = static_cast<std::uint8_t>(static_cast<int>(planes[pixels + i]));
    rgb[3 * i + 2] = static_cast<std::uint8_t>(static_cast<int>(planes[2 * pixels + i]));
  }
}

RgbBuffer NewRgb(unsigned width, unsigned height) {
  RgbBuffer rgb = AllocateRgb(width, height);
  // A failed allocation passes through as null, which the advice ignores; callers test the result.
  AdviseHugePages(rgb.get(), PixelCount(width, height) * 3);
  return rgb;
}

RgbBuffer NewBytes(const float* planes, unsigned width, unsigned height) {
  RgbBuffer rgb = NewRgb(width, height);
  if (rgb) ToBytes(planes, PixelCount(width, height), rgb.get());
  return rgb;
}

}  // namespace

float EffectiveSigma(float sigma, unsigned width, unsigned height) {
  if (sigma >= 0.0f) return sigma;
  return -sigma * static_cast<float>(std::max(width, height)) / 100.0f;
}

IterativeFilter::IterativeFilter(IterativePreviewSink* previewSink) : previewSink_(previewSink) {}

void IterativeFilter::SetParameters(std::uint32_t iterations, float smoothing) {
  iterations_ = iterations;
  // One value drives both smoothings. Run turns it into sigmas for the actual image size, so a
  // negative value scales with the picture.
  gradientSmoothing_ = smoothing;
  tensorSmoothing_ = smoothing;
}

RgbBuffer IterativeFilter::Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                                 ProgressReporter* reporter) {
  if (rgb == nullptr || width == 0 || height == 0) return nullptr;
  try {
    return Run(rgb, width, height, reporter);
  } catch (...) {
    // Out of memory inside CImg or the preview receiver failing: no result.
    return nullptr;
  }
}

RgbBuffer IterativeFilter::Run(const std::uint8_t* rgb, unsigned width, unsigned height,
                               ProgressReporter* reporter) {
  const std::size_t pixels = PixelCount(width, height);
  FloatPlane image = AllocateWorkingPlanes(pixels * 3);
  if (!image) return nullptr;
  ToPlanes(rgb, pixels, image.get());

  // The bounds are taken over R, G and B together, once.
  const auto bounds = std::minmax_element(rgb, rgb + pixels * 3);
  // Each step clamps into this range, which lies within 0..255, so ToBytes needs no clamp of its
  // own. An image with samples from 12 to 240 stays within 12 to 240.
  const float lower = *bounds.first;
  const float upper = *bounds.second;

  DiffusionParameters parameters;
  parameters.timeStep = timeStep_;
  parameters.gradientSigma = EffectiveSigma(gradientSmoothing_, width, height);
  parameters.tensorSigma = EffectiveSigma(tensorSmoothing_, width, height);
  parameters.alongEdgeExponent = alongEdgeExponent_;
  parameters.acrossEdgeExponent = acrossEdgeExponent_;
  std::unique_ptr<DiffusionEngine> engine;
  // With zero iterations no engine is built and the loop is skipped, so the result is an unchanged
  // copy of the input.
  if (iterations_ > 0) {
    engine = engine_ == IterativeEngine::Fast
                 ? MakeFastDiffusionEngine(width, height, parameters)
                 : MakeReferenceDiffusionEngine(width, height, parameters);
    if (!engine) return nullptr;
  }

  RgbBuffer intermediate;
  for (std::uint32_t k = 0; k < iterations_; ++k) {
    if (reporter != nullptr) {
      // 64-bit: k * 100 overflows 32 bits for very large iteration counts.
      const auto percent = static_cast<int>(std::uint64_t(k) * 100 / iterations_);
      // False from the reporter ends the run early, yet a picture is still returned, made from the
      // steps done so far. At k = 0 that is the input itself.
      if (!reporter->Update(percent)) {
        reporter->Update(100);
        return NewBytes(image.get(), width, height);
      }
    }
    if (k % updateInterval_ == 0) lastStep_ = engine->Step(image.get(), lower, upper);
    if (previewSink_ != nullptr && k % previewInterval_ == 0) {
      // Allocated at the first preview and reused for later ones, so the receiver must copy
      // whatever it wants to keep beyond the call. If the allocation fails, the whole run returns
      // null.
      if (!intermediate) intermediate = NewRgb(width, height);
      if (!intermediate) return nullptr;
      ToBytes(image.get(), pixels, intermediate.get());
      previewSink_->ShowIntermediate(intermediate.get(), width, height);
    }
  }
  // Progress is complete before the final bytes are made, so 100 alone does not promise a result:
  // NewBytes can still return null.
  if (reporter != nullptr) reporter->Update(100);
  return NewBytes(image.get(), width, height);
}
