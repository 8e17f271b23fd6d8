// The Standard Filter's OpenCL pipeline on PoCL's CPU device: the same
// 12-megapixel noisy photograph and typical settings (noise 15, reduction 80)
// as the CPU benchmark, RGB in and RGB out with every device buffer created
// and released inside the run. Device preparation (context, kernel builds,
// PoCL's compilation for the run's work-group sizes) happens before timing.
//
// Besides the rate each reports how far the result lies from the CPU
// engine's: the number of differing bytes, their share in per cent and the
// largest difference.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "filters/filtersettings.h"
#include "filters/standardfilter.h"
#include "gpu/openclfilter.h"

namespace {

// PoCL keeps its compiled kernels under POCL_CACHE_DIR, or under $HOME.
void EnsurePoclCacheDir() {
  if (std::getenv("POCL_CACHE_DIR") != nullptr) return;
  static std::string folder = [] {
    char pattern[] = "/tmp/quenlor-pocl-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  setenv("POCL_CACHE_DIR", folder.c_str(), 1);
}

// The prepared filter, or null when PoCL could not prepare its device.
OpenCLFilter* PreparedFilter() {
  static std::unique_ptr<OpenCLFilter> filter = [] {
    EnsurePoclCacheDir();
    auto prepared = std::make_unique<OpenCLFilter>();
    const bool ready = prepared->Initialize() && !prepared->EnumerateDevices().empty() &&
                       prepared->SelectDevice(0) && prepared->BuildKernels();
    return ready ? std::move(prepared) : nullptr;
  }();
  return filter.get();
}

// Distance of the GPU result from the CPU engine's, after the timing: the
// number of differing bytes, their share in per cent and the largest
// difference.
void CountDifferencesFromCpu(benchmark::State& state, const benchsupport::RgbImage& image,
                             const std::uint8_t* gpu) {
  const RgbBuffer cpu = StandardFilter::Apply(image.data(), image.width, image.height, true, nullptr,
                                              benchsupport::TypicalSettings());
  if (!cpu) return;
  const std::size_t bytes = std::size_t(image.width) * image.height * 3;
  std::size_t differing = 0;
  int largest = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int difference = std::abs(int(cpu[i]) - int(gpu[i]));
    differing += difference != 0;
    largest = std::max(largest, difference);
  }
  state.counters["diff_bytes"] = double(differing);
  state.counters["diff_pct"] = 100.0 * double(differing) / double(bytes);
  state.counters["diff_max"] = largest;
}

void BM_StandardFilterGpuPocl(benchmark::State& state) {
  const auto& image = benchsupport::NoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP);
  const FilterSettings settings = benchsupport::TypicalSettings();
  OpenCLFilter* filter = PreparedFilter();
  if (filter == nullptr) {
    state.SkipWithError("PoCL could not prepare its device");
    return;
  }
  const GpuFilterParameters parameters = MakeGpuParameters(settings);
  // PoCL compiles each kernel again for every work-group size it meets; one
  // untimed run at this size leaves only the filtering to measure.
  RgbBuffer last = filter->Apply(image.data(), image.width, image.height, parameters, nullptr);
  if (!last) {
    state.SkipWithError("the GPU pipeline returned no image");
    return;
  }
  for (auto _ : state) {
    last = filter->Apply(image.data(), image.width, image.height, parameters, nullptr);
    if (!last) {
      state.SkipWithError("the GPU pipeline returned no image");
      return;
    }
    benchmark::DoNotOptimize(last.get());
  }
  const double megapixels = double(image.width) * image.height * 1e-6;
  state.counters["MP/s"] =
      benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
  CountDifferencesFromCpu(state, image, last.get());
}

BENCHMARK(BM_StandardFilterGpuPocl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A size whose sides have small factors against a neighbouring one whose
// sides are prime (2003 and 1499), where no work-group size divides the
// image: the two should cost about the same per pixel. Compare their times
// (or MP/s) taken in one run.
void BM_StandardFilterGpuPoclAtSize(benchmark::State& state) {
  const unsigned width = static_cast<unsigned>(state.range(0));
  const unsigned height = static_cast<unsigned>(state.range(1));
  const auto& image = benchsupport::NoisyPhoto(width, height);
  OpenCLFilter* filter = PreparedFilter();
  if (filter == nullptr) {
    state.SkipWithError("PoCL could not prepare its device");
    return;
  }
  const GpuFilterParameters parameters = MakeGpuParameters(benchsupport::TypicalSettings());
  // PoCL compiles each kernel for every work-group size it meets: one
  // untimed run first.
  RgbBuffer last = filter->Apply(image.data(), width, height, parameters, nullptr);
  if (!last) {
    state.SkipWithError("the GPU pipeline returned no image");
    return;
  }
  for (auto _ : state) {
    last = filter->Apply(image.data(), width, height, parameters, nullptr);
    if (!last) {
      state.SkipWithError("the GPU pipeline returned no image");
      return;
    }
    benchmark::DoNotOptimize(last.get());
  }
  const double megapixels = double(width) * height * 1e-6;
  state.counters["MP/s"] =
      benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
  CountDifferencesFromCpu(state, image, last.get());
}

BENCHMARK(BM_StandardFilterGpuPoclAtSize)
    ->Args({2000, 1500})
    ->Args({2003, 1499})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
