// The Standard Filter on the CPU: a 12-megapixel noisy photograph, typical
// settings (noise 15, reduction 80), RGB in and RGB out with every
// allocation, on one thread and on all threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "benchsupport.h"
#include "filters/filtersettings.h"
#include "filters/standardfilter.h"

namespace {

FilterSettings TypicalSettings() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(15);
  settings.SetAllReductionAmounts(80);
  return settings;
}

void SetMegapixelRate(benchmark::State& state, unsigned width, unsigned height) {
  state.counters["MP/s"] = benchmark::Counter(
      double(width) * height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_StandardFilterCpu(benchmark::State& state) {
  const auto& image = benchsupport::NoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP);
  const FilterSettings settings = TypicalSettings();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RgbBuffer out = StandardFilter::Apply(image.data(), image.width, image.height, true, nullptr,
                                          settings);
    if (!out) state.SkipWithError("the filter returned no image");
    benchmark::DoNotOptimize(out.get());
  }
  SetMegapixelRate(state, image.width, image.height);
}

void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("threads")->Arg(1);
  if (omp_get_num_procs() > 1) benchmark->Arg(omp_get_num_procs());
}

BENCHMARK(BM_StandardFilterCpu)->Apply(ThreadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
