// Conversions between an RgbBuffer and three float planes, and a local mean.
//
// All arithmetic is single precision in the order written in colorspace.cpp;
// conversions back to bytes truncate toward zero and clamp to 0..255.
#pragma once

#include <cfloat>
#include <cstdint>

#include "filters/buffers.h"

// Hue of a pixel without hue (its largest and smallest components are equal).
constexpr float NoHueMarker = FLT_MAX;

// Y 0..255; Cr and Cb centred on 128.
void RgbToYCrCb(const std::uint8_t* rgb, float* y, float* cr, float* cb, unsigned width,
                unsigned height);
void YCrCbToRgb(std::uint8_t* rgb, const float* y, const float* cr, const float* cb,
                unsigned width, unsigned height);

// H in degrees 0..<360 or NoHueMarker; S and V 0..1.
void RgbToHsv(const std::uint8_t* rgb, float* h, float* s, float* v, unsigned width,
              unsigned height);
void HsvToRgb(std::uint8_t* rgb, const float* h, const float* s, const float* v, unsigned width,
              unsigned height);

// Orthonormal opponent components: O1 = (R+G+B)/sqrt3, O2 = (R-B)/sqrt2,
// O3 = (R-2G+B)/sqrt6.
void RgbToOpponent(const std::uint8_t* rgb, float* o1, float* o2, float* o3, unsigned width,
                   unsigned height);
void OpponentToRgb(std::uint8_t* rgb, const float* o1, const float* o2, const float* o3,
                   unsigned width, unsigned height);

// Mean over the (2n-1) x (2n-1) window around each pixel, counting only the
// window's pixels inside the plane. Null when the result cannot be allocated.
FloatPlane LocalMean(const float* plane, int width, int height, int n);
