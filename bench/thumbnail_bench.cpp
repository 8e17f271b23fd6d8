// Thumbnails for the list of open images: a 12-megapixel JPEG decoded at
// reduced scale, next to decoding the same file at full size, which is what
// opening many files must never do. Also a 12 MP PNG, which has no reduced
// decode, for the other end of the range.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <wx/image.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/thumbnail.h"

namespace {

// A folder with the 12 MP photograph as JPEG and as PNG, made once.
class PhotoFiles {
 public:
  PhotoFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlor-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      std::fprintf(stderr, "cannot create a temporary folder\n");
      std::exit(2);
    }
    folder_ = buffer.data();
    const auto& photo = benchsupport::NoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP);
    wxImage image(photo.width, photo.height, const_cast<unsigned char*>(photo.data()), true);
    ImageData holder;
    holder.SetImage(&image);
    if (!SaveImageFile(&holder, Jpeg().c_str(), 90) || !SaveImageFile(&holder, Png().c_str(), 90)) {
      std::fprintf(stderr, "cannot write the benchmark photographs\n");
      std::exit(2);
    }
  }
  ~PhotoFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Jpeg() const { return folder_ + "/photo.jpg"; }
  std::string Png() const { return folder_ + "/photo.png"; }

 private:
  std::string folder_;
};

const PhotoFiles& Files() {
  static PhotoFiles files;
  return files;
}

void BM_ThumbnailOfJpeg(benchmark::State& state) {
  const std::string path = Files().Jpeg();
  for (auto _ : state) {
    wxImage thumbnail = CreateThumbnailImage(path.c_str());
    benchmark::DoNotOptimize(thumbnail.GetData());
  }
}
BENCHMARK(BM_ThumbnailOfJpeg)->Unit(benchmark::kMillisecond);

void BM_FullDecodeOfJpeg(benchmark::State& state) {
  const std::string path = Files().Jpeg();
  for (auto _ : state) {
    FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, path.c_str(), 0);
    benchmark::DoNotOptimize(bitmap);
    FreeImage_Unload(bitmap);
  }
}
BENCHMARK(BM_FullDecodeOfJpeg)->Unit(benchmark::kMillisecond);

void BM_ThumbnailOfPng(benchmark::State& state) {
  const std::string path = Files().Png();
  for (auto _ : state) {
    wxImage thumbnail = CreateThumbnailImage(path.c_str());
    benchmark::DoNotOptimize(thumbnail.GetData());
  }
}
BENCHMARK(BM_ThumbnailOfPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
