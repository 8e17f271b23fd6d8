/*
 * Runs each long job on a worker thread while RunWorker keeps the GUI thread pumping, then turns
 * the outcome into a result struct and, for failed filter runs, a message box. Every run has the
 * same shape: a WorkerLink and the worker live on this function's stack or in a local unique_ptr,
 * Setup describes the dialog, and RunWorker returns only after joining the thread. Results are
 * therefore read from the worker after that return, when nothing else writes them. Overloads
 * without a link make a private one and forward to the overload that does the work.
 */
#include "filters/ui/workerruns.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <memory>

#include "filters/gpupath.h"
#include "filters/progress.h"
#include "imagefiles/filepath.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "imagefiles/ui/openfilesthread.h"

namespace {

// Appends each row on the GUI thread as it comes; progress and Cancel
// through the link.
class GridRowReceiver : public OpenFilesReceiver {
 public:
  GridRowReceiver(WorkerLink& link, wxGrid* grid) : link_(link), grid_(grid) {}

  // The worker thread calls this, so the grid is not touched here. The task captures the grid
  // pointer, the shared thumbnail and the path by value: the pixels stay alive until RunWorker's
  // RunPending() executes the task, whatever the worker does with its own pointer meanwhile.
  void HandOverRow(std::shared_ptr<const wxImage> thumbnail, const wxString& path) override {
    wxGrid* grid = grid_;
    link_.HandOvers().Post([grid, thumbnail, path] { AppendImageRow(grid, *thumbnail, path); });
  }

  bool ReportProgress(int filesDone) override {
    // The count goes out in files, the same unit as the dialog maximum that OpenFilesWithProgress
    // sets from the number of paths.
    ProgressReporter reporter(&link_);
    return reporter.Update(filesDone);
  }

 private:
  WorkerLink& link_;
  wxGrid* grid_;
};

// A thread that runs one function.
class StepThread : public wxThread {
 public:
  // Joinable, because RunWorker ends a run with Wait(), which a detached thread does not allow.
  explicit StepThread(const std::function<void()>& step) : wxThread(wxTHREAD_JOINABLE), step_(step) {}

 protected:
  ExitCode Entry() override {
    try {
      step_();
    } catch (...) {
      // No exception may end the thread; the step's result stays empty,
      // which its caller takes for a failure.
    }
    // RunWorker ignores the exit code, so a step passes its outcome on only through what its
    // function captured.
    return nullptr;
  }

 private:
  // A reference, not a copy: the function must outlive the thread. RunOneStepWithProgress meets
  // this because its job argument lives until after the join.
  const std::function<void()>& step_;
};

ProgressDialogSetup Setup(wxWindow* frame, const wxString& message, int maximum) {
  ProgressDialogSetup setup;
  setup.parent = frame;
  setup.title = _("Progress");
  setup.message = message;
  setup.maximum = maximum;
  setup.style = wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_SMOOTH;
  return setup;
}

wxString FilterName(FilterType type) {
  // There is no default case, so a compiler with switch warnings on can point out a newly added
  // filter type that has no name yet. A value outside the enumeration falls through to the empty
  // string.
  switch (type) {
    case FilterType::Standard: return _("Standard Filter");
    case FilterType::Iterative: return _("Iterative Filter");
    case FilterType::Stack: return _("Stack Filter");
    case FilterType::NLMeans: return _("Vellic Averaging Filter");
  }
  return wxString();
}

// Shared by StackDestinationSize and the failure report of a run, so the user reads the same
// sentence whether the file fails before or during the run.
wxString StackFileUnreadable(const wxString& path) {
  return wxString::Format(_("%s failed because %s could not be read as an image, so the image stays as it is."),
                          FilterName(FilterType::Stack), path);
}

// One sentence for each way a run can fail (the size mismatch keeps the
// program's old first line and names the file on a second).
wxString StackFailureMessage(const StackFilterThread& worker, const wxArrayString& paths) {
  const StackResult& failure = worker.Failure();
  // The check keeps an index outside the list, as with an empty list, from reading past the array;
  // the message then has an empty name.
  const wxString file = failure.fileIndex < paths.size() ? paths[failure.fileIndex] : wxString();
  const wxString stack = FilterName(FilterType::Stack);
  switch (failure.outcome) {
    case StackOutcome::Averaged:
      break;
    case StackOutcome::UnreadableFile:
      // A damaged file gets the precise description of what is wrong with it; other read failures
      // get the general sentence.
      if (IsDamage(failure.read.failure)) return DescribeReadFailure(failure.read, file);
      return StackFileUnreadable(file);
    case StackOutcome::OutOfMemory:
      return wxString::Format(_("%s ran out of memory while reading %s, so the image stays as it is."), stack,
                              file);
    case StackOutcome::SizeMismatch:
      // The first file gives the destination its size before the run. If that file itself changed,
      // comparing a later file with it would blame the wrong one, so paths[0] is named instead.
      if (worker.FirstFileChanged()) {
        return wxString::Format(_("%s failed because %s changed while it was being read, so the image stays as it is."),
                                stack, paths.empty() ? wxString() : paths[0]);
      }
      // For an 800 x 600 file in a stack whose first image is 1024 x 768, the second line gives
      // both sizes in that order: the offending file's, then the first image's.
      return _("All images must be of the same dimensions!") + "\n" +
             wxString::Format(_("%s is %u x %u pixels, but the first image is %u x %u."), file, failure.fileWidth,
                              failure.fileHeight, failure.width, failure.height);
    case StackOutcome::NoImages:
      break;
  }
  // Reached by the outcomes that break out of the switch, which have no file to name.
  return wxString::Format(_("%s could not be started, so the image stays as it is."), stack);
}

wxString ImageFilterFailureMessage(FilterType type, bool ranOnGpu) {
  if (ranOnGpu) {
    return wxString::Format(
        _("%s failed on the graphics processor, so the image stays as it is (qlrerror.txt has the details)."),
        FilterName(type));
  }
  return wxString::Format(_("%s ran out of memory, so the image stays as it is."), FilterName(type));
}

// Called after RunWorker has returned, so the progress dialog is gone and the frame is enabled
// again when the box takes it as parent.
void ShowFailure(wxWindow* frame, const wxString& message) {
  wxMessageBox(message, _("Error"), wxOK | wxICON_ERROR, frame);
}

}  // namespace

WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths,
                                PhotoForView* firstPhoto) {
  WorkerLink link;
  return OpenFilesWithProgress(frame, grid, paths, link, firstPhoto);
}

WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths, WorkerLink& link,
                                PhotoForView* firstPhoto) {
  // The receiver is declared before the worker that refers to it, so it is also destroyed after
  // it.
  GridRowReceiver receiver(link, grid);
  OpenFilesThread worker(paths, receiver, firstPhoto);
  // With 3 paths the maximum is 3, and RunWorker shows at most 2 until the worker has ended. With
  // no paths it raises the maximum from 0 to 1.
  return RunWorker(worker, link,
                   Setup(frame, _("Please wait, opening selected images"), static_cast<int>(paths.size())));
}

void RunOneStepWithProgress(wxWindow* frame, const wxString& message, const std::function<void()>& job) {
  WorkerLink link;
  StepThread worker(job);
  ProgressDialogSetup setup = Setup(frame, message, 100);
  // Replaces the style from Setup to leave out wxPD_CAN_ABORT, and with it the Cancel button.
  setup.style = wxPD_AUTO_HIDE | wxPD_SMOOTH;
  setup.pulse = true;
  // started is false only when the thread never ran, so job cannot run twice. In this fallback it
  // runs on the GUI thread without StepThread's catch, so an exception from it reaches the caller.
  if (!RunWorker(worker, link, setup).started) job();
}

FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job) {
  WorkerLink link;
  return FilterImageWithProgress(frame, job, link);
}

FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job, WorkerLink& link) {
  FilterImageRun result;
  std::unique_ptr<FilterWorkerThread> worker;
  // A second, non-owning pointer to the object that worker owns, kept because Outcome() and
  // Failure() are read through the concrete type. It stays null for the other filter types, which
  // the code below uses as its test for a stack run.
  StackFilterThread* stack = nullptr;
  // Nothing changes the GPU state while a run holds the main window.
  const bool ranOnGpu = job.settings.filterType == FilterType::Standard && ActiveGpuPath() != nullptr;
  switch (job.settings.filterType) {
    case FilterType::Standard:
      worker.reset(new FilterThread(link, job.source, job.destination, job.width, job.height, job.settings));
      break;
    case FilterType::Iterative:
      worker.reset(new IterativeFilterThread(link, job.showIntermediate, job.source, job.destination, job.width,
                                             job.height, job.settings));
      break;
    case FilterType::NLMeans:
      worker.reset(new NLMeansFilterThread(link, job.source, job.destination, job.width, job.height,
                                           job.settings));
      break;
    case FilterType::Stack:
      stack = new StackFilterThread(link, job.stackPaths, job.destination, job.width, job.height);
      worker.reset(stack);
      break;
  }
  const WorkerRun run = RunWorker(*worker, link, Setup(frame, _("Please wait, processing the image"), 100));
  result.started = run.started;
  result.cancelled = run.cancelled;
  result.succeeded = run.started && worker->Succeeded();
  // When the thread did not start, stackOutcome keeps its default, NoImages.
  if (stack != nullptr && run.started) result.stackOutcome = stack->Outcome();
  // Both flags can be true, as for an Iterative run cancelled after some iterations. Testing
  // cancelled before building a message is what keeps a cancelled run silent even when it has no
  // result.
  if (result.succeeded || result.cancelled) return result;
  if (!run.started) {
    result.failureMessage = wxString::Format(_("%s could not be started, so the image stays as it is."),
                                             FilterName(job.settings.filterType));
  } else if (stack != nullptr) {
    result.failureMessage = StackFailureMessage(*stack, job.stackPaths);
  } else {
    result.failureMessage = ImageFilterFailureMessage(job.settings.filterType, ranOnGpu);
  }
  ShowFailure(frame, result.failureMessage);
  return result;
}

bool StackDestinationSize(wxWindow* frame, const wxArrayString& paths, int* width, int* height) {
  unsigned w = 0;
  unsigned h = 0;
  // The empty check must come first, as it guards paths[0]. On failure *width and *height are left
  // unwritten.
  if (paths.empty() || !ReadStackImageSize(FileSystemPath(paths[0]), &w, &h)) {
    ShowFailure(frame, StackFileUnreadable(paths.empty() ? wxString() : paths[0]));
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

FilterAllImagesRun FilterAllImagesWithProgress(wxWindow* frame, const wxArrayString& paths,
                                               const FilterSettings& settings) {
  WorkerLink link;
  return FilterAllImagesWithProgress(frame, paths, settings, link);
}

FilterAllImagesRun FilterAllImagesWithProgress(wxWindow* frame, const wxArrayString& paths,
                                               const FilterSettings& settings, WorkerLink& link) {
  FilterAllImagesRun result;
  FilterAllFilesThread worker(link, paths, settings);
  // Shown without translation, as the main window has always shown it.
  const WorkerRun run = RunWorker(worker, link, Setup(frame, "Please wait, processing images", 100));
  result.started = run.started;
  // No message is shown here; the caller learns of it from started, and the summary stays empty.
  if (!run.started) return result;
  result.summary = worker.Summary();
  // failed holds indices into paths. With failed = {1, 4} and 10 paths the message says 2 of 10,
  // and a damaged first entry is described with the name paths[1].
  const std::size_t failed = result.summary.failed.size();
  if (failed > 0) {
    wxString message = wxString::Format(_("%lu of %lu images could not be filtered and saved."),
                                        static_cast<unsigned long>(failed), static_cast<unsigned long>(paths.size()));
    // A damaged file is named, with what is wrong with it.
    for (std::size_t k = 0; k < failed && k < result.summary.failedReads.size(); ++k) {
      // failedReads runs parallel to failed, entry k describing the file paths[failed[k]]; the
      // loop stops at the shorter of the two.
      const ReadOutcome& read = result.summary.failedReads[k];
      if (!IsDamage(read.failure)) continue;
      message << "\n" << DescribeReadFailure(read, paths[result.summary.failed[k]]);
    }
    wxMessageBox(message, _("Error"), wxOK | wxICON_ERROR, frame);
  }
  return result;
}
