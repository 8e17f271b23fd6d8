// Pixel buffers shared by every filter.
//
// An RgbBuffer holds interleaved 8-bit R, G, B samples, rows top to bottom,
// exactly width*height*3 bytes. A float plane holds width*height floats of
// one colour component in the same pixel order. Both are owned through
// unique_ptr: the function that makes one hands it to its caller, and a null
// buffer means the operation failed (out of memory) or was aborted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

using RgbBuffer = std::unique_ptr<std::uint8_t[]>;
using FloatPlane = std::unique_ptr<float[]>;

// Number of pixels of a width x height image, in size_t so that the byte count
// of a large image cannot wrap around.
inline std::size_t PixelCount(unsigned width, unsigned height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Allocations that report failure with a null result instead of throwing:
// no exception may leave a filter.
inline RgbBuffer AllocateRgb(unsigned width, unsigned height) {
  return RgbBuffer(new (std::nothrow) std::uint8_t[PixelCount(width, height) * 3]);
}

inline FloatPlane AllocatePlane(std::size_t count) {
  return FloatPlane(new (std::nothrow) float[count]);
}
