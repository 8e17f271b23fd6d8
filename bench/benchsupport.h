// Inputs shared by the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport {

struct RgbImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* data() const { return pixels.data(); }
};

// The test photograph (2268x1512) tiled with mirroring up to the requested
// size, with Gaussian noise of sigma 12 so the filters have work to do.
// Exits the benchmark with a message when the photograph is missing.
const RgbImage& NoisyPhoto(unsigned width, unsigned height);

// 12 megapixels (4240x2832) and 24 megapixels (6000x4000).
constexpr unsigned kWidth12MP = 4240, kHeight12MP = 2832;
constexpr unsigned kWidth24MP = 6000, kHeight24MP = 4000;

// Path of the package-installed test photograph.
std::string FlowerPhotoPath();

}  // namespace benchsupport
