// Sharpening and the whole colour-adjustment chain on a 12-megapixel photo,
// on one core and on all cores (megapixels per second).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstring>

#include "benchsupport.h"
#include "filters/coloradjustments.h"
#include "filters/colorspace.h"
#include "filters/postfilterchain.h"

namespace {

using benchsupport::kHeight12MP;
using benchsupport::kWidth12MP;

// Argument 0: number of threads (0 means all cores).
void UseThreads(benchmark::State& state) {
  // The thread count is global OpenMP state for the calls that follow, so ReportMegapixels sets it
  // back to all processors at the end of each benchmark.
  const int threads = static_cast<int>(state.range(0));
  omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
}

void ReportMegapixels(benchmark::State& state) {
  const double megapixels = double(kWidth12MP) * kHeight12MP / 1e6;
  // kIsRate divides the total by the elapsed time, which is wall time here because of UseRealTime.
  // One image is 4240 x 2832 = 12.00768 megapixels, so 10 iterations in 2 seconds report about 60
  // MP/s.
  state.counters["MP/s"] = benchmark::Counter(megapixels * state.iterations(),
                                              benchmark::Counter::kIsRate);
  omp_set_num_threads(omp_get_num_procs());
}

void BM_LocalMean13x13(benchmark::State& state) {
  UseThreads(state);
  const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
  const std::size_t count = std::size_t(kWidth12MP) * kHeight12MP;
  FloatPlane y = AllocatePlane(count), cr = AllocatePlane(count), cb = AllocatePlane(count);
  // Conversion happens once, before the timed loop. It fills all three planes, but only y is
  // measured below.
  RgbToYCrCb(photo.data(), y.get(), cr.get(), cb.get(), kWidth12MP, kHeight12MP);
  for (auto _ : state) {
    FloatPlane mean = LocalMean(y.get(), kWidth12MP, kHeight12MP, 7);
    benchmark::DoNotOptimize(mean.get());
  }
  ReportMegapixels(state);
}

void BM_Sharpen(benchmark::State& state) {
  UseThreads(state);
  // The photograph is built on the first request for this size and then taken from the cache, in
  // both cases outside the timed loop.
  const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
  for (auto _ : state) {
    RgbBuffer out = SharpenFilter().Apply(photo.data(), kWidth12MP, kHeight12MP, 60, 7);
    benchmark::DoNotOptimize(out.get());
  }
  ReportMegapixels(state);
}

// Every adjustment on, sharpening first and last: the longest chain.
void BM_ChainAllAdjustments(benchmark::State& state) {
  UseThreads(state);
  const auto& photo = benchsupport::NoisyPhoto(kWidth12MP, kHeight12MP);
  FilterSettings settings;
  settings.sharpenEnabled = true;
  settings.sharpenAmount = 60;
  settings.brightnessEnabled = true;
  settings.brightnessAmount = 110;
  settings.contrastEnabled = true;
  settings.contrastAmount = 105;
  settings.gammaEnabled = true;
  settings.gammaAmount = 95;
  settings.hueEnabled = true;
  settings.hueAmount = 104;
  settings.saturationEnabled = true;
  settings.saturationAmount = 120;
  for (auto _ : state) {
    // The chain takes over the buffer it is given, so each iteration needs a fresh copy of the
    // photograph. Allocating and copying its 36,023,040 bytes is kept out of the timing.
    state.PauseTiming();
    RgbBuffer image = AllocateRgb(kWidth12MP, kHeight12MP);
    std::memcpy(image.get(), photo.data(), photo.pixels.size());
    state.ResumeTiming();
    RgbBuffer out = ApplyPostFilterChain(std::move(image), kWidth12MP, kHeight12MP,
                                         PostFilterChainMode::SharpenFirstAndLast, settings);
    benchmark::DoNotOptimize(out.get());
  }
  ReportMegapixels(state);
}

}  // namespace

// Each benchmark runs with one thread, then with 0 for all processors. Wall time is needed because
// the main thread's CPU time would leave out work done by the other OpenMP threads.
BENCHMARK(BM_LocalMean13x13)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainAllAdjustments)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
