/*
 * Gives the tests their images, a quality measure, folder listings, temporary directories and a
 * progress sink. LoadRgb, Crop, AddGaussianNoise and Uniform return new RgbImage values and leave
 * their inputs alone, so one loaded picture can feed several steps. Psnr then compares a result
 * with its reference sample by sample. Problems the helpers detect in their environment are
 * recorded as GoogleTest failures, and the helper still returns, so callers go on with whatever
 * value they got.
 */
#include "support/testsupport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "imagefiles/imagedata.h"

namespace testsupport {

std::string PhotoPath(const std::string& relativeToTestData) {
  const std::string path = std::string(QUENLOR_TEST_PHOTO_DIR) + "/" + relativeToTestData;
  EXPECT_TRUE(std::filesystem::exists(path))
      << path << " is missing: run scripts/install-deps.sh (package libjxl-testdata)";
  return path;
}

std::string FlowerPhotoPath() { return PhotoPath("jxl/flower/flower.png"); }

RgbImage LoadRgb(const std::string& path) {
  RgbImage result;
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  if (!holder || holder->GetImage() == nullptr || !holder->GetImage()->IsOk()) return result;
  const wxImage& image = *holder->GetImage();
  // FromBuffer copies the samples, so the result outlives holder, which goes away at return.
  result = FromBuffer(image.GetData(), image.GetWidth(), image.GetHeight());
  return result;
}

RgbImage FromBuffer(const std::uint8_t* rgb, unsigned width, unsigned height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(rgb, rgb + PixelCount(width, height) * 3);
  return image;
}

RgbImage Crop(const RgbImage& image, unsigned x, unsigned y, unsigned width, unsigned height) {
  RgbImage crop;
  crop.width = width;
  crop.height = height;
  crop.pixels.resize(PixelCount(width, height) * 3);
  for (unsigned row = 0; row < height; ++row) {
    // The rectangle must lie inside the image, as nothing clips it here. With width 10, x 2, y 3
    // and row 1 the copy starts at sample (4 * 10 + 2) * 3 = 126.
    const std::uint8_t* from = image.data() + ((std::size_t(y) + row) * image.width + x) * 3;
    std::copy(from, from + std::size_t(width) * 3, crop.data() + std::size_t(row) * width * 3);
  }
  return crop;
}

RgbImage AddGaussianNoise(const RgbImage& image, double sigma, unsigned seed) {
  RgbImage noisy = image;
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, sigma);
  for (auto& sample : noisy.pixels) {
    // Rounding comes before the cast, which would otherwise drop the fraction and darken the
    // picture on average. A sum of 257.6 becomes 258 and is clamped to 255 instead of leaving the
    // byte's range.
    const double value = std::round(sample + noise(generator));
    sample = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
  }
  return noisy;
}

double Psnr(const RgbImage& a, const std::uint8_t* b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = double(a.pixels[i]) - double(b[i]);
    sum += d * d;
  }
  const double mse = sum / double(a.pixels.size());
  // Equal images would divide by zero below, so they get a fixed 99 dB. An error of 1 in every
  // sample gives mse 1, about 48.1 dB.
  if (mse == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / mse);
}

double Psnr(const RgbImage& a, const RgbImage& b) {
  EXPECT_EQ(a.pixels.size(), b.pixels.size());
  // EXPECT_EQ records the failure but does not return; this stops the pointer overload from
  // reading past the end of b.
  if (a.pixels.size() != b.pixels.size()) return 0;
  return Psnr(a, b.data());
}

RgbImage Uniform(unsigned width, unsigned height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(PixelCount(width, height) * 3);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
  return image;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order. A folder that cannot be opened gives an empty list, just like an
  // empty one.
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenlor-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  if (made == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory";
    return;
  }
  path_ = made;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may have taken away its own rights to the directory, and remove_all needs them to list
  // and delete. Both calls take an error code, so the destructor does not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void RecordingSink::OnReport(int percent) {
  reports_.push_back(percent);
  if (abortAtCall_ > 0 && static_cast<int>(reports_.size()) >= abortAtCall_) RequestAbort();
}

}  // namespace testsupport
