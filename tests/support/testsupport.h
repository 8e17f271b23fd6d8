// Helpers shared by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/buffers.h"
#include "filters/progress.h"

namespace testsupport {

// An RGB image in memory, row-major, top row first.
struct RgbImage {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint8_t> pixels;  // width*height*3

  const std::uint8_t* data() const { return pixels.data(); }
  std::uint8_t* data() { return pixels.data(); }
};

// Absolute path of a photograph installed by a Debian package (see
// scripts/install-deps.sh). The test fails when it is missing.
std::string PhotoPath(const std::string& relativeToTestData);
// The standard test photograph: a 2268x1512 RGB PNG of a flower.
std::string FlowerPhotoPath();

// Loads an image file through the image holder; empty image on failure.
RgbImage LoadRgb(const std::string& path);
// Copies a buffer into an image.
RgbImage FromBuffer(const std::uint8_t* rgb, unsigned width, unsigned height);
// A crop of an image.
RgbImage Crop(const RgbImage& image, unsigned x, unsigned y, unsigned width, unsigned height);
// image with Gaussian noise of the given sigma added, clamped (fixed seed).
RgbImage AddGaussianNoise(const RgbImage& image, double sigma, unsigned seed = 1);
// Peak signal-to-noise ratio of b against the reference a, in dB.
double Psnr(const RgbImage& a, const RgbImage& b);
double Psnr(const RgbImage& a, const std::uint8_t* b);
// A width x height image of one colour.
RgbImage Uniform(unsigned width, unsigned height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The names in a folder, without "." and "..", sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// A fresh, empty directory removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A sink that records every percentage reported, and answers "abort" from
// the abortAtCall-th report on (1-based; 0 never aborts).
class RecordingSink : public ProgressSink {
 public:
  explicit RecordingSink(int abortAtCall = 0) : abortAtCall_(abortAtCall) {}
  const std::vector<int>& reports() const { return reports_; }

 protected:
  void OnReport(int percent) override;

 private:
  int abortAtCall_;
  std::vector<int> reports_;
};

}  // namespace testsupport
