// Vellic Averaging: non-local-means denoising of three decorrelated colour
// planes.
//
// The image is split into the orthonormal opponent planes (colorspace.h),
// each plane is mapped linearly from its fixed value range onto 8 bits,
// denoised with OpenCV's single-channel fastNlMeansDenoising and mapped
// back. Decorrelating first lets one grey-level routine serve colour images
// and keeps colour noise from leaking between channels.
#pragma once

#include <cstdint>

#include "filters/buffers.h"
#include "filters/progress.h"

// The 8-bit level of an opponent plane value (plane 0: O1, 1: O2, 2: O3),
// truncated toward zero and clamped to 0..255.
std::uint8_t QuantiseOpponent(int plane, float value);
// The plane value of an 8-bit level; no half step is added.
float DequantiseOpponent(int plane, std::uint8_t level);

class NLMeansFilter {
 public:
  NLMeansFilter() = default;

  // amount 0..100 sets the filter strength h = amount * 0.15 of every plane;
  // searchWindow 7..39 (even values are raised to the next odd one) trades
  // speed for precision. A search window is kept within 1..255: smaller
  // ones crash OpenCV's routine and larger ones overflow its tables.
  void SetParameters(unsigned amount, int searchWindow);

  // A new width x height RgbBuffer with the denoised image; rgb is not
  // changed. Reports 5, 33, 66 and 100 per cent through reporter (may be
  // null) and ignores its answers: a run cannot be cancelled. With strength
  // 0 the planes only make the 8-bit round trip. Null when the size is not
  // positive or memory runs out; no exception leaves it.
  RgbBuffer Apply(const std::uint8_t* rgb, int width, int height,
                  ProgressReporter* reporter) const;

  int TemplateWindowSize() const { return templateWindowSize_; }
  int SearchWindowSize() const { return searchWindowSize_; }
  float ChannelStrength(int plane) const { return channelStrength_[plane]; }

 private:
  RgbBuffer Run(const std::uint8_t* rgb, int width, int height, ProgressReporter* reporter) const;

  int templateWindowSize_ = 7;
  int searchWindowSize_ = 31;
  // Strength 0 until SetParameters, so an unset filter only quantises.
  float channelStrength_[3] = {0.0f, 0.0f, 0.0f};
};
