// Loading and saving a 24-megapixel JPEG through the image holder, next to
// FreeImage's own decode and encode of the same file, so that the holder's
// share (pixel copies, tags, the checked atomic write) shows.
#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <memory>
#include <string>

#include "benchsupport.h"
#include "imagefiles/imagedata.h"

namespace {

const int kQuality = 90;

// A folder with the 24 MP JPEG, made once from the noisy photograph.
const benchsupport::NoisyJpegFolder& Jpeg() {
  static const benchsupport::NoisyJpegFolder folder(benchsupport::kWidth24MP, benchsupport::kHeight24MP,
                                                    kQuality);
  return folder;
}

void SetMegapixelRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(
      double(benchsupport::kWidth24MP) * benchsupport::kHeight24MP * 1e-6 * double(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_LoadImageFile(benchmark::State& state) {
  const std::string path = Jpeg().Source();
  for (auto _ : state) {
    std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
    benchmark::DoNotOptimize(holder->GetImage()->GetData());
  }
  SetMegapixelRate(state);
}

void BM_FreeImageDecodeOnly(benchmark::State& state) {
  const std::string path = Jpeg().Source();
  for (auto _ : state) {
    FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, path.c_str(), 0);
    benchmark::DoNotOptimize(bitmap);
    FreeImage_Unload(bitmap);
  }
  SetMegapixelRate(state);
}

void BM_SaveImageFile(benchmark::State& state) {
  std::unique_ptr<ImageData> holder = LoadImageFile(Jpeg().Source().c_str());
  const std::string out = Jpeg().Path("holder.jpg");
  for (auto _ : state) {
    if (!SaveImageFile(holder.get(), out.c_str(), kQuality)) state.SkipWithError("save failed");
  }
  SetMegapixelRate(state);
}

void BM_FreeImageEncodeOnly(benchmark::State& state) {
  FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, Jpeg().Source().c_str(), 0);
  const std::string out = Jpeg().Path("plain.jpg");
  for (auto _ : state) {
    if (!FreeImage_Save(FIF_JPEG, bitmap, out.c_str(), kQuality)) state.SkipWithError("save failed");
  }
  FreeImage_Unload(bitmap);
  SetMegapixelRate(state);
}

// The two pixel copies alone: bitmap to toolkit image, and back.
void BM_PixelCopies(benchmark::State& state) {
  FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, Jpeg().Source().c_str(), 0);
  for (auto _ : state) {
    wxImage* image = FreeImageToWxImage(bitmap, false);
    FIBITMAP* back = WxImageToFreeImage(image, true);
    benchmark::DoNotOptimize(back);
    FreeImage_Unload(back);
  }
  FreeImage_Unload(bitmap);
  SetMegapixelRate(state);
}

BENCHMARK(BM_LoadImageFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreeImageDecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveImageFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreeImageEncodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PixelCopies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
