// Inputs shared by the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/filtersettings.h"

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

// The Standard Filter's settings the benchmarks compare at: noise 15 and
// reduction 80 on every band and channel.
FilterSettings TypicalSettings();

// Path of the package-installed test photograph.
std::string FlowerPhotoPath();

// A new temporary folder, removed with all it holds when the object goes.
// Exits the benchmark with a message when the folder cannot be made.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Path(const char* name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// Writes NoisyPhoto(width, height) to each of the paths through the image
// holder, in the format their extensions name. Exits the benchmark with a
// message when a file cannot be written.
void SaveNoisyPhoto(unsigned width, unsigned height, const std::vector<std::string>& paths,
                    int quality);

// A temporary folder that holds NoisyPhoto(width, height) as the JPEG file
// source.jpg, written at `quality` when the folder is made.
class NoisyJpegFolder {
 public:
  NoisyJpegFolder(unsigned width, unsigned height, int quality) {
    SaveNoisyPhoto(width, height, {Source()}, quality);
  }
  std::string Path(const char* name) const { return folder_.Path(name); }
  std::string Source() const { return Path("source.jpg"); }

 private:
  TempFolder folder_;
};

}  // namespace benchsupport
