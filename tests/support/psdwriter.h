// Photoshop files written byte by byte: three 8-bit channels of raw rows
// after an empty colour section, resources and layers, as the merged image
// of a flattened picture. FreeImage's own PSD writer leaks a row's buffer
// for every file it writes, which the leak checker of the sanitizer build
// reports; the tests make their PSD files here instead.
#pragma once

#include <cstdint>
#include <vector>

namespace psdwriter {

using Bytes = std::vector<std::uint8_t>;

// rgb: interleaved R, G, B bytes, top row first.
inline Bytes Write(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgb) {
  Bytes psd{'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};  // version 1, reserved, 3 channels
  auto big = [&psd](std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) psd.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  big(height, 4);
  big(width, 4);
  big(8, 2);  // bits per channel
  big(3, 2);  // RGB
  for (int section = 0; section < 3; ++section) big(0, 4);  // colours, resources, layers
  big(0, 2);                                                // raw rows
  const std::size_t pixels = std::size_t{width} * height;
  for (int channel = 0; channel < 3; ++channel) {
    for (std::size_t i = 0; i < pixels; ++i) psd.push_back(rgb[i * 3 + channel]);
  }
  return psd;
}

}  // namespace psdwriter
