// The Standard Filter on the CPU, RGB in and RGB out with every allocation,
// on a noisy photograph with typical settings (noise 15, reduction 80):
// - the fast engine (what StandardFilter::Apply runs) on 1, 2 and all threads;
// - the plain reference engine, which is single-threaded, on one;
// - as the peer, OpenCV's non-local means on each channel (template 7,
//   search window 21, h 10) on all threads.
// Each reports megapixels per second and its peak memory: how far the
// process's resident memory rose above where it stood before the run, in MB
// and in float planes of the image (width*height*4 bytes). Every run
// allocates its planes afresh, as the desktop program's runs do.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "filters/filtersettings.h"
#include "filters/standardfilter.h"

namespace {

// Resident memory of the process in kB: "VmRSS" now, "VmHWM" its peak.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Measures the rise of the resident memory over one run: the kernel's peak
// is reset first (writing 5 to clear_refs), so earlier runs do not count.
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = StatusKilobytes("VmRSS");
  }
  double RiseMegabytes() const {
    const long peak = StatusKilobytes("VmHWM");
    if (peak < 0 || before_ < 0) return -1;
    return std::max(0L, peak - before_) / 1024.0;
  }

 private:
  long before_;
};

void Report(benchmark::State& state, unsigned width, unsigned height, double peakMegabytes) {
  const double megapixels = double(width) * height * 1e-6;
  state.counters["MP/s"] =
      benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = peakMegabytes;
  state.counters["peak_planes"] = peakMegabytes * 1024.0 * 1024.0 / (4.0 * width * height);
}

// The traffic of the fast engine's passes over main memory: 214 bytes per
// pixel (conversion 15, Y 84, Cr 52, Cb 52 and the conversion back 11), not
// counting the clearing of fresh pages.
constexpr double kFastEngineBytesPerPixel = 214;

struct RunOptions {
  bool warmUp;            // one untimed run first
  double bytesPerPixel;   // for a GB/s figure; 0 for none
};

template <typename Filter>
void RunFilter(benchmark::State& state, unsigned width, unsigned height, Filter filter,
               RunOptions options) {
  const auto& image = benchsupport::NoisyPhoto(width, height);
  omp_set_num_threads(static_cast<int>(state.range(0)));
  // One untimed run first: memory that the process has not touched for a
  // while can cost far more to fault in than the filter itself (on a
  // virtual machine that hands idle memory back to its host, about 3 ms per
  // MB), and the figure wanted here is the filter's.
  if (options.warmUp) benchmark::DoNotOptimize(filter(image).get());
  double peak = 0;
  for (auto _ : state) {
    const PeakMemory memory;
    RgbBuffer out = filter(image);
    if (!out) state.SkipWithError("the filter returned no image");
    benchmark::DoNotOptimize(out.get());
    peak = std::max(peak, memory.RiseMegabytes());
  }
  Report(state, width, height, peak);
  if (options.bytesPerPixel > 0) {
    state.counters["GB/s"] =
        benchmark::Counter(options.bytesPerPixel * 1e-9 * double(width) * height *
                               double(state.iterations()),
                           benchmark::Counter::kIsRate);
  }
}

RgbBuffer Fast(const benchsupport::RgbImage& image) {
  return StandardFilter::Apply(image.data(), image.width, image.height, true, nullptr,
                               benchsupport::TypicalSettings());
}

RgbBuffer Reference(const benchsupport::RgbImage& image) {
  return StandardFilter::ApplyWithReferenceEngine(image.data(), image.width, image.height,
                                                  nullptr, benchsupport::TypicalSettings());
}

void BM_StandardFilterFast12MP(benchmark::State& state) {
  RunFilter(state, benchsupport::kWidth12MP, benchsupport::kHeight12MP, Fast, {true, kFastEngineBytesPerPixel});
}

void BM_StandardFilterFast24MP(benchmark::State& state) {
  RunFilter(state, benchsupport::kWidth24MP, benchsupport::kHeight24MP, Fast, {true, kFastEngineBytesPerPixel});
}

void BM_StandardFilterReference12MP(benchmark::State& state) {
  RunFilter(state, benchsupport::kWidth12MP, benchsupport::kHeight12MP, Reference, {false, 0});
}

// The peer: OpenCV's non-local means, one call per 8-bit channel.
void BM_OpenCvNlMeansPerChannel12MP(benchmark::State& state) {
  const auto& image = benchsupport::NoisyPhoto(benchsupport::kWidth12MP, benchsupport::kHeight12MP);
  const int threads = static_cast<int>(state.range(0));
  cv::setNumThreads(threads);
  const cv::Mat rgb(int(image.height), int(image.width), CV_8UC3,
                    const_cast<std::uint8_t*>(image.data()));
  double peak = 0;
  for (auto _ : state) {
    const PeakMemory memory;
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    for (cv::Mat& channel : channels) {
      cv::Mat denoised;
      cv::fastNlMeansDenoising(channel, denoised, 10.0f, 7, 21);
      channel = denoised;
    }
    cv::Mat out;
    cv::merge(channels, out);
    benchmark::DoNotOptimize(out.data);
    peak = std::max(peak, memory.RiseMegabytes());
  }
  Report(state, image.width, image.height, peak);
}

int AllThreads() { return std::max(1, omp_get_num_procs()); }

void OneTwoAllThreads(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("threads")->Arg(1);
  if (AllThreads() > 2) benchmark->Arg(2);
  if (AllThreads() > 1) benchmark->Arg(AllThreads());
}

void OneThread(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("threads")->Arg(1);
}

void AllThreadsOnly(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("threads")->Arg(AllThreads());
}

BENCHMARK(BM_StandardFilterFast12MP)
    ->Apply(OneTwoAllThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_StandardFilterFast24MP)
    ->Apply(AllThreadsOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
// Single-threaded: one run takes seconds, so one iteration.
BENCHMARK(BM_StandardFilterReference12MP)
    ->Apply(OneThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_OpenCvNlMeansPerChannel12MP)
    ->Apply(AllThreadsOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
