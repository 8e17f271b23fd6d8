#include "filters/ui/workerruns.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <memory>

#include "filters/progress.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "imagefiles/ui/openfilesthread.h"

namespace {

// Appends each row on the GUI thread as it comes; progress and Cancel
// through the link.
class GridRowReceiver : public OpenFilesReceiver {
 public:
  GridRowReceiver(WorkerLink& link, wxGrid* grid) : link_(link), grid_(grid) {}

  void HandOverRow(std::shared_ptr<const wxImage> thumbnail, const wxString& path) override {
    wxGrid* grid = grid_;
    link_.HandOvers().Post([grid, thumbnail, path] { AppendImageRow(grid, *thumbnail, path); });
  }

  bool ReportProgress(int filesDone) override {
    ProgressReporter reporter(&link_);
    return reporter.Update(filesDone);
  }

 private:
  WorkerLink& link_;
  wxGrid* grid_;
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

}  // namespace

WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths) {
  WorkerLink link;
  return OpenFilesWithProgress(frame, grid, paths, link);
}

WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths, WorkerLink& link) {
  GridRowReceiver receiver(link, grid);
  OpenFilesThread worker(paths, receiver);
  return RunWorker(worker, link,
                   Setup(frame, _("Please wait, opening selected images"), static_cast<int>(paths.size())));
}

FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job) {
  WorkerLink link;
  return FilterImageWithProgress(frame, job, link);
}

FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job, WorkerLink& link) {
  FilterImageRun result;
  std::unique_ptr<FilterWorkerThread> worker;
  StackFilterThread* stack = nullptr;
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
  if (stack != nullptr && run.started) result.stackOutcome = stack->Outcome();
  return result;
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
  if (!run.started) return result;
  result.summary = worker.Summary();
  const std::size_t failed = result.summary.failed.size();
  if (failed > 0) {
    wxMessageBox(wxString::Format(_("%lu of %lu images could not be filtered and saved."),
                                  static_cast<unsigned long>(failed), static_cast<unsigned long>(paths.size())),
                 _("Error"), wxOK | wxICON_ERROR, frame);
  }
  return result;
}
