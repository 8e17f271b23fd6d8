// The colour adjustments that may follow a denoising filter.
//
// Each adjustment reads a width x height RgbBuffer (left unchanged) and
// returns a new buffer of the same size, or null when an allocation failed;
// no exception leaves an apply operation. Amounts are percentages.
// Sharpen, brightness, contrast and gamma change only the luma (Y of Y, Cr,
// Cb); hue and saturation change H and S of H, S, V. The classes hold no
// state: create one around a call.
#pragma once

#include <cstdint>

#include "filters/buffers.h"

class SharpenFilter {
 public:
  // Unsharp mask of the luma: amount 0..100, radius 7 for a 13x13 mean.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height, unsigned amount,
                  int radius) const;
  // plane + 2.5 * (plane - local mean) * amount/100, not clamped.
  FloatPlane UnsharpMask(const float* plane, unsigned width, unsigned height, unsigned amount,
                         int radius) const;
};

class BrightnessFilter {
 public:
  // 0..150: adds (percent-100)/100 of the image's mean luma to every luma.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height, int percent) const;
};

class ContrastFilter {
 public:
  // 0..150: scales the luma by percent/100; the chroma is kept.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  unsigned percent) const;
};

class GammaFilter {
 public:
  // 0..200: luma 255 * (Y/255)^(2 - percent/100).
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  unsigned percent) const;
};

class HueFilter {
 public:
  // 0..200: turns the hue by 180 * (percent/100 - 1) degrees; greys stay.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  unsigned percent) const;
};

class SaturationFilter {
 public:
  // 0..200: adds fourthroot(percent/100) - 1 to the saturation, then limits
  // it: 0.99 or more becomes 0.9, 0.01 or less becomes grey (at 100 too).
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  unsigned percent) const;
};
