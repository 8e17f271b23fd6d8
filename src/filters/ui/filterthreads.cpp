#include "filters/ui/filterthreads.h"

#include <cstring>
#include <new>
#include <utility>

#include "filters/filterjobs.h"
#include "imagefiles/filepath.h"

namespace {

// Hands each intermediate image of the Iterative Filter to the GUI thread
// and waits until it has been shown. The pixels stay the filter's: the
// toolkit image is made from them on the GUI thread while the worker waits,
// so no toolkit object is shared between the threads.
class HandOverPreviewSink : public IterativePreviewSink {
 public:
  HandOverPreviewSink(HandOverQueue& queue, const IntermediateImageViewer& viewer)
      : queue_(queue), viewer_(viewer) {}

  void ShowIntermediate(const std::uint8_t* rgb, unsigned width, unsigned height) override {
    queue_.PostAndWait([this, rgb, width, height] {
      wxImage image(static_cast<int>(width), static_cast<int>(height), false);
      if (!image.IsOk()) return;
      std::memcpy(image.GetData(), rgb, PixelCount(width, height) * 3);
      viewer_(image);
    });
  }

 private:
  HandOverQueue& queue_;
  const IntermediateImageViewer& viewer_;
};

// Runs the filter of type on source and delivers the result (or zeros)
// into destination.
bool FilterInto(FilterType type, const std::uint8_t* source, std::uint8_t* destination, int width, int height,
                const FilterSettings& settings, ProgressReporter* reporter, IterativePreviewSink* preview = nullptr) {
  if (width <= 0 || height <= 0) return false;
  const unsigned w = static_cast<unsigned>(width);
  const unsigned h = static_cast<unsigned>(height);
  return DeliverInto(FilterAndAdjust(type, source, w, h, settings, reporter, preview), destination, w, h);
}

}  // namespace

std::vector<std::string> FileSystemPaths(const wxArrayString& paths) {
  std::vector<std::string> names;
  for (const wxString& path : paths) names.push_back(FileSystemPath(path));
  return names;
}

FilterWorkerThread::FilterWorkerThread(WorkerLink& link) : wxThread(wxTHREAD_JOINABLE), link_(link) {}

wxThread::ExitCode FilterWorkerThread::Entry() {
  try {
    succeeded_ = Work();
  } catch (...) {
    succeeded_ = false;  // no exception may end the thread
  }
  link_.Report(100);
  return nullptr;
}

ImageFilterThread::ImageFilterThread(WorkerLink& link, const std::uint8_t* source, std::uint8_t* destination,
                                     int width, int height, const FilterSettings& settings)
    : FilterWorkerThread(link),
      settings_(settings),
      source_(source),
      destination_(destination),
      width_(width),
      height_(height) {}

bool ImageFilterThread::FilterIntoDestination(FilterType type, IterativePreviewSink* preview) {
  ProgressReporter reporter(&link_);
  return FilterInto(type, source_, destination_, width_, height_, settings_, &reporter, preview);
}

bool FilterThread::Work() { return FilterIntoDestination(FilterType::Standard); }

IterativeFilterThread::IterativeFilterThread(WorkerLink& link, IntermediateImageViewer viewer,
                                             const std::uint8_t* source, std::uint8_t* destination, int width,
                                             int height, const FilterSettings& settings)
    : ImageFilterThread(link, source, destination, width, height, settings), viewer_(std::move(viewer)) {}

bool IterativeFilterThread::Work() {
  HandOverPreviewSink preview(link_.HandOvers(), viewer_);
  return FilterIntoDestination(FilterType::Iterative, viewer_ ? &preview : nullptr);
}

bool NLMeansFilterThread::Work() { return FilterIntoDestination(FilterType::NLMeans); }

StackFilterThread::StackFilterThread(WorkerLink& link, const wxArrayString& paths, std::uint8_t* destination,
                                     int width, int height)
    : FilterWorkerThread(link),
      paths_(FileSystemPaths(paths)),
      destination_(destination),
      width_(width),
      height_(height) {}

bool StackFilterThread::Work() {
  ProgressReporter reporter(&link_);
  StackResult result = StackImageFiles(paths_, &reporter);
  const bool averaged = result.Succeeded();
  const RgbBuffer pixels = std::move(result.pixels);
  failure_ = std::move(result);
  if (!averaged || destination_ == nullptr) return false;
  // The destination was sized from the first file before the run; a first
  // file that has changed since must not be written into it.
  if (static_cast<int>(failure_.width) != width_ || static_cast<int>(failure_.height) != height_) {
    failure_.outcome = StackOutcome::SizeMismatch;
    firstFileChanged_ = true;
    return false;
  }
  std::memcpy(destination_, pixels.get(), PixelCount(failure_.width, failure_.height) * 3);
  return true;
}

FilterAllFilesThread::FilterAllFilesThread(WorkerLink& link, const wxArrayString& paths,
                                           const FilterSettings& settings)
    : FilterWorkerThread(link), paths_(FileSystemPaths(paths)), settings_(settings) {}

bool FilterAllFilesThread::Work() {
  summary_ = FilterAllFiles(paths_, settings_, link_);
  return !summary_.cancelled && summary_.failed.empty();
}
