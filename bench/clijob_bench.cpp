// The command-line tool's job on a 12-megapixel JPEG (the noisy photograph,
// 4240x2832, saved at quality 90), whole and step by step:
// - Process...: whole processes, started as a user starts them: the tool's
//   start alone (--help), the tool with its defaults, the tool refusing an
//   output it cannot write (before decoding), and the bare codec
//   work of libjpeg-turbo's djpeg | cjpeg -quality 90 on the same file
//   (skipped when those tools are missing). The tool's time over the
//   pipeline's is the figure the README gives.
// - TenFiles...: ten such files through the tool, a process each, and
//   through "Filter all images" in one process; their ms_per_file compare.
// - Step...: the steps inside one process, in the tool's order: the
//   guards' look at the file (format, header size), the decode into a
//   standard bitmap, mapping the Standard Filter's fresh working memory
//   (which the tool does on other threads during the decode), the filter
//   in the bitmap on mapped memory, the encode with the program's tags
//   (beside FreeImage's own writer, which writes the same bytes), and the
//   checked write. HolderCopies are the two copies between bitmap and
//   toolkit image that the desktop program's holder makes, and that the
//   tool made before it filtered in the bitmap.
// - Progressive...: the same photograph as a progressive JPEG (FreeImage's
//   writer, quality 90): the tool's whole job against djpeg | cjpeg, and at
//   24 megapixels the program's decoder against FreeImage's reader, beside
//   the baseline file's (DecodeJpeg...: 0 baseline, 1 progressive). A
//   progressive file is decoded once: its header and FreeImage's
//   attachments come from its markers, not from a decode of its scans.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/image.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "filters/bitmapfilter.h"
#include "filters/filterallfiles.h"
#include "filters/planeset.h"
#include "filters/progress.h"
#include "imagefiles/bitmapfiles.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/pixelcopy.h"
#include "imagefiles/safefile.h"

extern char** environ;

namespace {

constexpr unsigned kWidth = benchsupport::kWidth12MP, kHeight = benchsupport::kHeight12MP;
constexpr int kQuality = 90;

const benchsupport::NoisyJpegFolder& Jpeg() {
  static const benchsupport::NoisyJpegFolder folder(kWidth, kHeight, kQuality);
  return folder;
}

// Runs a program to its end with its output thrown away; its exit status,
// or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunEach(benchmark::State& state, const std::vector<std::string>& arguments, int expectedStatus = 0) {
  for (auto _ : state) {
    if (RunProgram(arguments) != expectedStatus) {
      state.SkipWithError(("failed: " + arguments[0] + " " + arguments.back()).c_str());
      break;
    }
  }
}

void BM_ProcessToolStart(benchmark::State& state) { RunEach(state, {QUENLOR_CLI_PATH, "--help"}); }

void BM_ProcessToolDefaults(benchmark::State& state) {
  RunEach(state, {QUENLOR_CLI_PATH, "--quiet", Jpeg().Source(), Jpeg().Path("tool.jpg")});
}

// An output that the tool cannot write (GIF takes only palettes): refused
// before the file is decoded, in a small part of the job's time.
void BM_ProcessToolRefusesUnwritableOutput(benchmark::State& state) {
  RunEach(state, {QUENLOR_CLI_PATH, "--quiet", Jpeg().Source(), Jpeg().Path("tool.gif")}, 1);
}

void BM_ProcessDjpegCjpeg(benchmark::State& state) {
  if (RunProgram({"sh", "-c", "command -v djpeg && command -v cjpeg"}) != 0) {
    state.SkipWithError("djpeg and cjpeg are not installed (Debian: libjpeg-turbo-progs)");
    return;
  }
  RunEach(state, {"sh", "-c",
                  "djpeg '" + Jpeg().Source() + "' | cjpeg -quality 90 > '" + Jpeg().Path("peer.jpg") + "'"});
}

// The folder's photograph as a progressive JPEG beside it, made once.
std::string ProgressiveCopy(const benchsupport::NoisyJpegFolder& folder) {
  const std::string path = folder.Path("progressive.jpg");
  const OwnedBitmap bitmap(FreeImage_Load(FIF_JPEG, folder.Source().c_str(), 0));
  if (!bitmap || !FreeImage_Save(FIF_JPEG, bitmap.get(), path.c_str(), kQuality | JPEG_PROGRESSIVE)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

const std::string& Progressive12MP() {
  static const std::string path = ProgressiveCopy(Jpeg());
  return path;
}

const benchsupport::NoisyJpegFolder& Jpeg24MP() {
  static const benchsupport::NoisyJpegFolder folder(benchsupport::kWidth24MP, benchsupport::kHeight24MP, kQuality);
  return folder;
}

// 24 megapixels, baseline (0) or progressive (1).
const std::string& Jpeg24MPPath(bool progressive) {
  static const std::string baseline = Jpeg24MP().Source();
  static const std::string stepwise = ProgressiveCopy(Jpeg24MP());
  return progressive ? stepwise : baseline;
}

void BM_ProgressiveToolDefaults(benchmark::State& state) {
  RunEach(state, {QUENLOR_CLI_PATH, "--quiet", Progressive12MP(), Jpeg().Path("tool.jpg")});
}

void BM_ProgressiveDjpegCjpeg(benchmark::State& state) {
  if (RunProgram({"sh", "-c", "command -v djpeg && command -v cjpeg"}) != 0) {
    state.SkipWithError("djpeg and cjpeg are not installed (Debian: libjpeg-turbo-progs)");
    return;
  }
  RunEach(state, {"sh", "-c",
                  "djpeg '" + Progressive12MP() + "' | cjpeg -quality 90 > '" + Jpeg().Path("peer.jpg") + "'"});
}

void BM_DecodeJpeg24MP(benchmark::State& state) {
  const std::string& path = Jpeg24MPPath(state.range(0) != 0);
  for (auto _ : state) {
    const OwnedBitmap bitmap(DecodeJpeg(path.c_str()));
    if (!bitmap) state.SkipWithError("the decoder refused the file");
  }
}

void BM_FreeImageReadsJpeg24MP(benchmark::State& state) {
  const std::string& path = Jpeg24MPPath(state.range(0) != 0);
  for (auto _ : state) {
    const OwnedBitmap bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
    if (!bitmap) state.SkipWithError("FreeImage refused the file");
  }
}

OwnedBitmap Decoded() {
  return LoadStandardBitmap(Jpeg().Source().c_str(), nullptr, nullptr);
}

void BM_StepGuards(benchmark::State& state) {
  const std::string path = Jpeg().Source();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ImageFileIsAcceptable(path.c_str()));
    benchmark::DoNotOptimize(ReadImageHeaderSize(path.c_str()));
  }
}

void BM_StepDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Decoded());
}

void BM_StepMapFreshPlanes(benchmark::State& state) {
  const std::atomic<bool> never{false};
  for (auto _ : state) {
    std::unique_ptr<PlaneSet> planes = PlaneSet::Allocate(std::size_t(kWidth) * kHeight);
    planes->MapMemory(1, never);
    benchmark::DoNotOptimize(planes->plane(0));
  }
}

void BM_StepFilterInBitmap(benchmark::State& state) {
  OwnedBitmap bitmap = Decoded();
  std::unique_ptr<PlaneSet> planes = PlaneSet::Allocate(std::size_t(kWidth) * kHeight);
  planes->MapMemory(4, std::atomic<bool>{false});
  const FilterSettings settings = benchsupport::TypicalSettings();
  for (auto _ : state) {
    // Each run filters the previous result: the same work.
    if (!FilterBitmapPixels(bitmap.get(), FilterType::Standard, settings, nullptr, planes.get())) {
      state.SkipWithError("filter failed");
    }
  }
}

void BM_StepEncode(benchmark::State& state) {
  OwnedBitmap bitmap = Decoded();
  WriteImageMetadata(bitmap.get());
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeJpeg(bitmap.get(), kQuality, &bytes)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(bytes.data());
  }
}

// FreeImage's own writer: the same bytes as the encode above.
void BM_StepEncodeByFreeImage(benchmark::State& state) {
  OwnedBitmap bitmap = Decoded();
  WriteImageMetadata(bitmap.get());
  for (auto _ : state) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!FreeImage_SaveToMemory(FIF_JPEG, bitmap.get(), memory, kQuality)) state.SkipWithError("encode failed");
    FreeImage_CloseMemory(memory);
  }
}

void BM_StepWrite(benchmark::State& state) {
  OwnedBitmap bitmap = Decoded();
  FIMEMORY* memory = FreeImage_OpenMemory();
  FreeImage_SaveToMemory(FIF_JPEG, bitmap.get(), memory, kQuality);
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  const std::string target = Jpeg().Path("written.jpg");
  for (auto _ : state) {
    if (!WriteBytesAtomically(target, data, size)) state.SkipWithError("write failed");
  }
  FreeImage_CloseMemory(memory);
}

void BM_StepHolderCopies(benchmark::State& state) {
  OwnedBitmap bitmap = Decoded();
  for (auto _ : state) {
    std::unique_ptr<wxImage> image(FreeImageToWxImage(bitmap.get(), false));
    benchmark::DoNotOptimize(CopyImageIntoBitmap(*image, bitmap.get()));
  }
}

// Ten such files, one process of the tool for each, next to "Filter all
// images" on the same ten in one process (which keeps its working memory
// and reads the next file while it filters one): the time per file.
class TenFiles {
 public:
  TenFiles() {
    for (int i = 0; i < 10; ++i) paths_.push_back(folder_.Path(("photo" + std::to_string(i) + ".jpg").c_str()));
    benchsupport::SaveNoisyPhoto(kWidth, kHeight, paths_, kQuality);
  }
  const std::vector<std::string>& paths() const { return paths_; }
  std::string Output(std::size_t i) const { return folder_.Path(("out" + std::to_string(i) + ".jpg").c_str()); }

 private:
  benchsupport::TempFolder folder_;
  std::vector<std::string> paths_;
};

const TenFiles& Ten() {
  static TenFiles files;
  return files;
}

// The wall time per file in milliseconds, from the total of the runs.
class PerFile {
 public:
  explicit PerFile(std::size_t files) : files_(files), start_(std::chrono::steady_clock::now()) {}
  void Pause() { total_ += std::chrono::steady_clock::now() - start_; }
  void Resume() { start_ = std::chrono::steady_clock::now(); }
  void Report(benchmark::State& state) {
    Pause();
    state.counters["ms_per_file"] =
        std::chrono::duration<double, std::milli>(total_).count() / double(state.iterations() * files_);
  }

 private:
  std::size_t files_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::duration total_{};
};

void BM_TenFilesToolProcesses(benchmark::State& state) {
  const TenFiles& ten = Ten();
  PerFile perFile(ten.paths().size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < ten.paths().size(); ++i) {
      if (RunProgram({QUENLOR_CLI_PATH, "--quiet", ten.paths()[i], ten.Output(i)}) != 0) {
        state.SkipWithError("the tool failed");
      }
    }
  }
  perFile.Report(state);
}

void BM_TenFilesFilterAllImages(benchmark::State& state) {
  const TenFiles& ten = Ten();
  const FilterSettings settings = benchsupport::TypicalSettings();
  PerFile perFile(ten.paths().size());
  for (auto _ : state) {
    ProgressSink sink;
    const FilterAllFilesSummary summary = FilterAllFiles(ten.paths(), settings, sink);
    state.PauseTiming();
    perFile.Pause();
    if (summary.written.size() != ten.paths().size()) state.SkipWithError("a file failed");
    for (const std::string& written : summary.written) std::remove(written.c_str());
    perFile.Resume();
    state.ResumeTiming();
  }
  perFile.Report(state);
}

BENCHMARK(BM_ProcessToolStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ProcessToolDefaults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ProcessToolRefusesUnwritableOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ProcessDjpegCjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ProgressiveToolDefaults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ProgressiveDjpegCjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_DecodeJpeg24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FreeImageReadsJpeg24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepGuards)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_StepDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepMapFreshPlanes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepFilterInBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepEncodeByFreeImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StepHolderCopies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TenFilesToolProcesses)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_TenFilesFilterAllImages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
