// The Iterative Filter on a 12-megapixel noisy photograph with the panel's
// default smoothing (0.5): one iteration and the default 50 iterations, on
// one thread and on all threads, plus one iteration of the plain reference
// engine for the ratio. The counter s/iteration is the wall time per
// diffusion iteration, conversions and allocations included.
#include <benchmark/benchmark.h>
#include <omp.h>

#include "benchsupport.h"
#include "filters/iterativefilter.h"

namespace {

void RunFilter(benchmark::State& state, IterativeEngine engine) {
  const int threads = static_cast<int>(state.range(0));
  const auto iterations = static_cast<std::uint32_t>(state.range(1));
  const auto& photo = benchsupport::NoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP);
  omp_set_num_threads(threads);
  for (auto _ : state) {
    IterativeFilter filter;
    filter.SetParameters(iterations, 0.5f);
    filter.SetEngine(engine);
    RgbBuffer out = filter.Apply(photo.data(), photo.width, photo.height, nullptr);
    if (!out) state.SkipWithError("the filter returned no image");
    benchmark::DoNotOptimize(out.get());
  }
  state.counters["s/iteration"] =
      benchmark::Counter(double(iterations), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
  omp_set_num_threads(omp_get_num_procs());
}

void BM_IterativeFast(benchmark::State& state) { RunFilter(state, IterativeEngine::Fast); }
void BM_IterativeReference(benchmark::State& state) {
  RunFilter(state, IterativeEngine::Reference);
}

void FastCases(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"threads", "steps"});
  for (int iterations : {1, 50}) {
    benchmark->Args({1, iterations});
    if (omp_get_num_procs() > 1) benchmark->Args({omp_get_num_procs(), iterations});
  }
}

BENCHMARK(BM_IterativeFast)
    ->Apply(FastCases)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// The reference is single-threaded by construction.
BENCHMARK(BM_IterativeReference)
    ->ArgNames({"threads", "steps"})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
