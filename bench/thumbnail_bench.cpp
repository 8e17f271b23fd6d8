// Thumbnails for the list of open images: a 12-megapixel JPEG decoded at
// reduced scale, next to decoding the same file at full size, which is what
// opening many files must never do. Also a 12 MP PNG, which has no reduced
// decode, for the other end of the range.
#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <memory>
#include <string>

#include "benchsupport.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/thumbnail.h"

namespace {

// A folder with the 12 MP photograph as JPEG and as PNG, made once.
class PhotoFiles {
 public:
  PhotoFiles() {
    benchsupport::SaveNoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP,
                                 {Jpeg(), Png()}, 90);
  }
  std::string Jpeg() const { return folder_.Path("photo.jpg"); }
  std::string Png() const { return folder_.Path("photo.png"); }

 private:
  benchsupport::TempFolder folder_;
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
