/*
 * Builds the inputs the benchmarks run on. The stored photograph is decoded once, tiled by
 * mirroring to the requested size and given repeatable noise; the result stays in a cache per
 * size, which SaveNoisyPhoto then writes out as image files. Setup failures print to stderr and
 * exit with status 2, so callers get no error value to check.
 */
#include "benchsupport.h"

#include <stdlib.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <utility>

#include "imagefiles/imagedata.h"

namespace benchsupport {

std::string FlowerPhotoPath() {
  return std::string(QUENLOR_TEST_PHOTO_DIR) + "/jxl/flower/flower.png";
}

namespace {

RgbImage LoadFlower() {
  // Static, so the toolkit is initialised on the first call and stays so until the program exits.
  static wxInitializer initializer;
  std::unique_ptr<ImageData> holder = LoadImageFile(FlowerPhotoPath().c_str());
  if (!holder || !holder->GetImage() || !holder->GetImage()->IsOk()) {
    std::fprintf(stderr, "cannot load %s: run scripts/install-deps.sh\n", FlowerPhotoPath().c_str());
    std::exit(2);
  }
  const wxImage& image = *holder->GetImage();
  RgbImage result;
  result.width = image.GetWidth();
  result.height = image.GetHeight();
  // Copies three bytes per pixel, because the holder that owns the image is destroyed on return.
  result.pixels.assign(image.GetData(), image.GetData() + std::size_t(result.width) * result.height * 3);
  return result;
}

// Index into a mirrored tiling of a plane of size n.
unsigned Mirror(unsigned i, unsigned n) {
  const unsigned period = 2 * n;
  // The edge pixel repeats at each fold. With n = 4 the period is 8, so i = 3, 4, 5, 7, 8 give 3,
  // 3, 2, 0, 0. n must not be zero.
  const unsigned k = i % period;
  return k < n ? k : period - 1 - k;
}

}  // namespace

const RgbImage& NoisyPhoto(unsigned width, unsigned height) {
  static std::map<std::pair<unsigned, unsigned>, RgbImage> cache;
  auto found = cache.find({width, height});
  if (found != cache.end()) return found->second;
  static const RgbImage flower = LoadFlower();
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * height * 3);
  // The fixed seed, restarted for each size, makes every run get the same pixels. Noise is drawn
  // by row, column and channel, so reordering the loops changes the image.
  std::mt19937 generator(7);
  std::normal_distribution<float> noise(0.0f, 12.0f);
  for (unsigned y = 0; y < height; ++y) {
    const unsigned sy = Mirror(y, flower.height);
    for (unsigned x = 0; x < width; ++x) {
      const unsigned sx = Mirror(x, flower.width);
      for (unsigned c = 0; c < 3; ++c) {
        const float value = flower.pixels[(std::size_t(sy) * flower.width + sx) * 3 + c] + noise(generator);
        image.pixels[(std::size_t(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
  // Map nodes do not move, so references returned earlier stay valid when another size is added.
  return cache.emplace(std::make_pair(width, height), std::move(image)).first->second;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenlor-bench-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    std::fprintf(stderr, "cannot create a temporary folder\n");
    std::exit(2);
  }
  folder_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(folder_, ignored);
}

void SaveNoisyPhoto(unsigned width, unsigned height, const std::vector<std::string>& paths,
                    int quality) {
  const RgbImage& photo = NoisyPhoto(width, height);
  // The toolkit image borrows the pixels; it never writes to them.
  wxImage image(photo.width, photo.height, const_cast<unsigned char*>(photo.data()), true);
  ImageData holder;
  holder.SetImage(&image);
  for (const std::string& path : paths) {
    if (!SaveImageFile(&holder, path.c_str(), quality)) {
      std::fprintf(stderr, "cannot write the benchmark photograph %s\n", path.c_str());
      std::exit(2);
    }
  }
}

FilterSettings TypicalSettings() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(15);
  settings.SetAllReductionAmounts(80);
  return settings;
}

}  // namespace benchsupport
