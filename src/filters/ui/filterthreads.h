// The worker threads of "Filter image" and "Filter all images".
//
// Each is a thin joinable wxThread around a window-free job: create it on
// the GUI thread with a WorkerLink and a copy of the filter settings taken
// there (the GUI thread may go on writing the global record while the
// worker runs), then hand it to RunWorker, which starts, pumps and joins
// it. A worker never touches a window; whatever it wants shown goes
// through its link. After RunWorker has returned, Succeeded() says whether
// the worker delivered a real result: a failed or cancelled run must not be
// shown as if it had worked.
#pragma once

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filters/filterallfiles.h"
#include "filters/filtersettings.h"
#include "filters/handover.h"
#include "filters/stackfilter.h"

class IterativePreviewSink;

// Common shell: runs Work(), records its answer, and ends by reporting 100.
class FilterWorkerThread : public wxThread {
 public:
  // Valid once the thread has been joined.
  bool Succeeded() const { return succeeded_; }

 protected:
  explicit FilterWorkerThread(WorkerLink& link);
  // The worker's job; true when it delivered its result.
  virtual bool Work() = 0;
  WorkerLink& link_;

 private:
  ExitCode Entry() final;
  bool succeeded_ = false;
};

// Common shell of the workers that filter one image in memory: source and
// destination are width*height*3 bytes owned by the caller; settings is the
// copy the worker filters with.
class ImageFilterThread : public FilterWorkerThread {
 public:
  ImageFilterThread(WorkerLink& link, const std::uint8_t* source, std::uint8_t* destination, int width,
                    int height, const FilterSettings& settings);

 protected:
  // Runs the filter of type and its colour adjustments with progress through
  // the link, and delivers the result, or zeros, into the destination.
  bool FilterIntoDestination(FilterType type, IterativePreviewSink* preview = nullptr);
  FilterSettings settings_;

 private:
  const std::uint8_t* source_;
  std::uint8_t* destination_;
  int width_;
  int height_;
};

// The Standard Filter and the colour adjustments (sharpening once). The
// result goes into destination (width*height*3 bytes, owned by the caller);
// when the filter gives none (cancelled, failed GPU run, out of memory) the
// destination is set to zero bytes and Succeeded() is false.
class FilterThread : public ImageFilterThread {
 public:
  using ImageFilterThread::ImageFilterThread;

 protected:
  bool Work() override;
};

// Shows an intermediate image; called on the GUI thread, the image lives
// only for the call (the main window's ShowPreviewImage).
using IntermediateImageViewer = std::function<void(const wxImage& image)>;

// The Iterative Filter and the colour adjustments (sharpening first and
// last). Every intermediate image is shown through viewer on the GUI thread
// before the filter goes on, so none can appear after the result. A cancel
// keeps the image reached so far, which is adjusted and delivered.
class IterativeFilterThread : public ImageFilterThread {
 public:
  // viewer may be empty: no intermediate images.
  IterativeFilterThread(WorkerLink& link, IntermediateImageViewer viewer, const std::uint8_t* source,
                        std::uint8_t* destination, int width, int height, const FilterSettings& settings);

 protected:
  bool Work() override;

 private:
  IntermediateImageViewer viewer_;
};

// The Vellic Averaging Filter and the colour adjustments (sharpening first
// and last). It cannot be cancelled.
class NLMeansFilterThread : public ImageFilterThread {
 public:
  using ImageFilterThread::ImageFilterThread;

 protected:
  bool Work() override;
};

// The Stack Filter: the mean of the image files at paths, written into
// destination when the images share the size width x height of the
// destination (the caller sizes it from the first file, see
// ReadStackImageSize). Otherwise, and when a file cannot be read, the
// destination is left untouched and Failure() says what went wrong; the
// worker shows nothing itself. No colour adjustment runs. Cancel is not
// honoured: the mean always runs to its end.
class StackFilterThread : public FilterWorkerThread {
 public:
  StackFilterThread(WorkerLink& link, const wxArrayString& paths, std::uint8_t* destination, int width,
                    int height);
  // Valid once the thread has been joined.
  StackOutcome Outcome() const { return failure_.outcome; }
  // The size the images share (that of the first one), once joined.
  int ImageWidth() const { return static_cast<int>(failure_.width); }
  int ImageHeight() const { return static_cast<int>(failure_.height); }
  // The run's outcome with the file that failed and the sizes, without the
  // pixels; once joined.
  const StackResult& Failure() const { return failure_; }
  // The first file was read at another size than the destination's: it
  // changed between the sizing and the run.
  bool FirstFileChanged() const { return firstFileChanged_; }

 protected:
  bool Work() override;

 private:
  std::vector<std::string> paths_;
  std::uint8_t* destination_;
  int width_;
  int height_;
  StackResult failure_;
  bool firstFileChanged_ = false;
};

// Every file through the filter selected in settings, each saved as a new
// "_filtered.jpg" copy; see FilterAllFiles. Succeeded() is true when every
// file was written.
class FilterAllFilesThread : public FilterWorkerThread {
 public:
  FilterAllFilesThread(WorkerLink& link, const wxArrayString& paths, const FilterSettings& settings);
  // Valid once the thread has been joined.
  const FilterAllFilesSummary& Summary() const { return summary_; }

 protected:
  bool Work() override;

 private:
  std::vector<std::string> paths_;
  FilterSettings settings_;
  FilterAllFilesSummary summary_;
};

// The paths as the file system takes them; call on the GUI thread.
std::vector<std::string> FileSystemPaths(const wxArrayString& paths);
