// Vellic Averaging and the Stack Filter on 12-megapixel photographs.
//
// Vellic Averaging runs at amount 75 with the fastest search window (7) and
// a mid one (21), next to OpenCV's fastNlMeansDenoising alone on the same
// three 8-bit planes, so the cost of the conversions and the quantisation
// shows as the difference; amount 0 measures that cost on its own. The Stack Filter averages four 12-megapixel
// files, as BMP (reading costs little, the summing shows) and as JPEG (the
// usual camera case, where decoding dominates).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "filters/colorspace.h"
#include "filters/nlmeansfilter.h"
#include "filters/stackfilter.h"
#include "imagefiles/freeimage.h"

namespace {

using benchsupport::kHeight12MP;
using benchsupport::kWidth12MP;

constexpr unsigned kAmount = 75;

void RunVellic(benchmark::State& state, unsigned amount) {
  const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
  NLMeansFilter filter;
  filter.SetParameters(amount, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RgbBuffer out = filter.Apply(photo.data(), static_cast<int>(photo.width),
                                 static_cast<int>(photo.height), nullptr);
    if (!out) state.SkipWithError("the filter returned no image");
    benchmark::DoNotOptimize(out.get());
  }
}

void BM_VellicAveraging(benchmark::State& state) { RunVellic(state, kAmount); }

// Amount 0 leaves OpenCV out: the conversions and the quantisation alone.
void BM_VellicAveragingAmountZero(benchmark::State& state) { RunVellic(state, 0); }

// The three quantised opponent planes of the photograph, as the filter
// hands them to OpenCV.
std::vector<cv::Mat> QuantisedPlanes(const benchsupport::RgbImage& photo) {
  const std::size_t count = PixelCount(photo.width, photo.height);
  FloatPlane o[3] = {AllocatePlane(count), AllocatePlane(count), AllocatePlane(count)};
  RgbToOpponent(photo.data(), o[0].get(), o[1].get(), o[2].get(), photo.width, photo.height);
  std::vector<cv::Mat> planes;
  for (int p = 0; p < 3; ++p) {
    cv::Mat levels(static_cast<int>(photo.height), static_cast<int>(photo.width), CV_8UC1);
    for (std::size_t i = 0; i < count; ++i) levels.data[i] = QuantiseOpponent(p, o[p][i]);
    planes.push_back(levels);
  }
  return planes;
}

void BM_OpenCvThreePlanesOnly(benchmark::State& state) {
  const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
  const std::vector<cv::Mat> planes = QuantisedPlanes(photo);
  NLMeansFilter filter;
  filter.SetParameters(kAmount, static_cast<int>(state.range(0)));
  cv::Mat out;
  for (auto _ : state) {
    for (const cv::Mat& plane : planes) {
      cv::fastNlMeansDenoising(plane, out, filter.ChannelStrength(0), filter.TemplateWindowSize(),
                               filter.SearchWindowSize());
      benchmark::DoNotOptimize(out.data);
    }
  }
}

// Four copies of the 12-megapixel photograph in a temporary folder that is
// removed when the benchmark ends.
class StackFiles {
 public:
  StackFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quenlor-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~StackFiles() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // The four files of one format, written on first use; empty on failure.
  std::vector<std::string> Paths(FREE_IMAGE_FORMAT format, const char* extension) {
    std::vector<std::string> paths;
    if (folder_.empty()) return paths;
    const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
    FIBITMAP* bitmap = FreeImage_Allocate(photo.width, photo.height, 24, FI_RGBA_RED_MASK,
                                          FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (bitmap == nullptr) return paths;
    for (unsigned y = 0; y < photo.height; ++y) {
      BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(photo.height - 1 - y));
      const std::uint8_t* rgb = photo.data() + std::size_t(y) * photo.width * 3;
      for (unsigned x = 0; x < photo.width; ++x, line += 3, rgb += 3) {
        line[FI_RGBA_RED] = rgb[0];
        line[FI_RGBA_GREEN] = rgb[1];
        line[FI_RGBA_BLUE] = rgb[2];
      }
    }
    for (int i = 0; i < 4; ++i) {
      const std::string path = folder_ + "/exposure" + std::to_string(i) + extension;
      if (!FreeImage_Save(format, bitmap, path.c_str(), format == FIF_JPEG ? 90 : 0)) break;
      paths.push_back(path);
    }
    FreeImage_Unload(bitmap);
    if (paths.size() != 4) paths.clear();
    return paths;
  }

 private:
  std::string folder_;
};

StackFiles& Files() {
  static StackFiles files;
  return files;
}

void RunStack(benchmark::State& state, FREE_IMAGE_FORMAT format, const char* extension) {
  const std::vector<std::string> paths = Files().Paths(format, extension);
  if (paths.empty()) {
    state.SkipWithError("cannot write the input files");
    return;
  }
  for (auto _ : state) {
    const StackResult result = StackImageFiles(paths, nullptr);
    if (!result.Succeeded()) state.SkipWithError("the Stack Filter failed");
    benchmark::DoNotOptimize(result.pixels.get());
  }
}

void BM_StackFourBmpFiles(benchmark::State& state) { RunStack(state, FIF_BMP, ".bmp"); }
void BM_StackFourJpegFiles(benchmark::State& state) { RunStack(state, FIF_JPEG, ".jpg"); }

}  // namespace

// OpenCV's routine runs on all cores, so wall time is what counts.
BENCHMARK(BM_VellicAveraging)
    ->ArgName("search")->Arg(7)->Arg(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VellicAveragingAmountZero)
    ->ArgName("search")->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvThreePlanesOnly)
    ->ArgName("search")->Arg(7)->Arg(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StackFourBmpFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StackFourJpegFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
