// The content check of the copies behind Undo, against the work it guards:
// a 24-megapixel copy written (when "Filter image" starts) and read back
// (Undo, on its worker). The checksum runs over the image's colour bytes
// once on each side.
//
// BM_ChecksumShareOfUndoRead and BM_ChecksumShareOfSnapshotWrite time the
// checksum and the work next to each other in every iteration, so that
// their "checksum_pct" counters are ratios measured in one run.
#include <benchmark/benchmark.h>
#include <wx/image.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "frame/contentchecksum.h"
#include "frame/undohistory.h"
#include "imagefiles/imagedata.h"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t ColourBytes(const wxImage& image) {
  return static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight()) * 3;
}

// The noisy 24 MP photograph in an image holder, as the window keeps it.
ImageData& Photo() {
  static ImageData* holder = [] {
    const benchsupport::RgbImage& rgb = benchsupport::NoisyPhoto(benchsupport::kWidth24MP, benchsupport::kHeight24MP);
    wxImage image(static_cast<int>(rgb.width), static_cast<int>(rgb.height), false);
    std::memcpy(image.GetData(), rgb.data(), rgb.pixels.size());
    auto* made = new ImageData;
    made->SetImage(&image);
    return made;
  }();
  return *holder;
}

// One copy of the photo for the whole run, deleted at its end.
class WrittenCopy {
 public:
  WrittenCopy() { history_.Push(WriteUndoSnapshot(&Photo())); }
  ~WrittenCopy() { history_.Clear(); }
  WrittenCopy(const WrittenCopy&) = delete;
  WrittenCopy& operator=(const WrittenCopy&) = delete;
  const UndoSnapshot& Written() const { return *history_.LastSnapshot(); }
  std::string Path() const { return Written().path.ToStdString(); }

 private:
  UndoHistory history_;
};

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void SetMegapixelRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(
      double(benchsupport::kWidth24MP) * benchsupport::kHeight24MP * 1e-6 * double(state.iterations()),
      benchmark::Counter::kIsRate);
}

// Undo's read on its worker, the checksum included.
void BM_UndoRead(benchmark::State& state) {
  const WrittenCopy copy;
  if (!copy.Written().pixelChecksum) state.SkipWithError("the copy could not be written");
  for (auto _ : state) {
    const wxImage back = ReadUndoSnapshot(copy.Path(), copy.Written());
    if (!back.IsOk()) state.SkipWithError("the copy was refused");
    benchmark::DoNotOptimize(back.GetData());
  }
  SetMegapixelRate(state);
}

// The checksum alone over the photo's colour bytes.
void BM_ContentChecksum(benchmark::State& state) {
  const wxImage& image = *Photo().GetImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContentChecksum(image.GetData(), ColourBytes(image)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(ColourBytes(image)) * state.iterations());
}

// Each iteration reads the copy back without the check, then checksums the
// image just decoded, as the check does.
void BM_ChecksumShareOfUndoRead(benchmark::State& state) {
  const WrittenCopy copy;
  UndoSnapshot unchecked = copy.Written();
  unchecked.pixelChecksum.reset();
  Clock::duration reading{}, checking{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const wxImage back = ReadUndoSnapshot(copy.Path(), unchecked);
    const Clock::time_point read = Clock::now();
    const std::uint64_t checksum = ContentChecksum(back.GetData(), ColourBytes(back));
    checking += Clock::now() - read;
    reading += read - start;
    if (checksum != *copy.Written().pixelChecksum) state.SkipWithError("the copy came back with other pixels");
  }
  state.counters["checksum_pct"] = 100.0 * Seconds(checking) / Seconds(reading);
}

// The same for the copy's writing when "Filter image" starts.
void BM_ChecksumShareOfSnapshotWrite(benchmark::State& state) {
  const wxImage& image = *Photo().GetImage();
  Clock::duration writing{}, checking{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ContentChecksum(image.GetData(), ColourBytes(image)));
    const Clock::time_point checked = Clock::now();
    UndoHistory history;
    history.Push(WriteUndoSnapshot(&Photo()));
    writing += Clock::now() - checked;
    if (history.LastSnapshot()->path.empty()) state.SkipWithError("the copy could not be written");
    history.Clear();
    checking += checked - start;
  }
  // The write timed here takes its own checksum too: the share is of the
  // write without it.
  state.counters["checksum_pct"] = 100.0 * Seconds(checking) / (Seconds(writing) - Seconds(checking));
}

BENCHMARK(BM_UndoRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContentChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChecksumShareOfUndoRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ChecksumShareOfSnapshotWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
