// The long operations of the main window, each run on a worker thread
// under a progress dialog while the window stays alive: what the main
// window's handlers call. GUI thread only.
#pragma once

#include <wx/arrstr.h>
#include <wx/grid.h>

#include <cstdint>
#include <functional>

#include "filters/filtersettings.h"
#include "filters/stackfilter.h"
#include "filters/ui/filterthreads.h"
#include "filters/ui/workerstarter.h"

class wxWindow;

struct PhotoForView;

// "File > Open": one row per path appended to grid (thumbnail in column 0,
// path in column 1), in order, under the dialog "Please wait, opening
// selected images". Cancel stops after the current file; the rows made so
// far stay. Every row is in the grid when this returns. When firstPhoto is
// given, the first file is read whole into it on the worker too, ready to
// be shown. The link overload lets a caller watch the run.
WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths,
                                PhotoForView* firstPhoto = nullptr);
WorkerRun OpenFilesWithProgress(wxWindow* frame, wxGrid* grid, const wxArrayString& paths, WorkerLink& link,
                                PhotoForView* firstPhoto = nullptr);

// One step that cannot tell how far it is, such as reading or writing one
// photo, on a worker under a dialog that shows message and a pulsing bar;
// there is nothing to cancel. job must not touch a window. When no thread
// can be started, job runs here instead: the step is never left out.
void RunOneStepWithProgress(wxWindow* frame, const wxString& message, const std::function<void()>& job);

// What became of a "Filter image" run.
struct FilterImageRun {
  bool started = false;    // false: the thread could not be started; destination untouched
  bool cancelled = false;  // the user pressed Cancel
  // The destination holds a real result: the filtered image, or for the
  // Iterative Filter after a cancel, the image reached so far. When false,
  // do not show the destination.
  bool succeeded = false;
  StackOutcome stackOutcome = StackOutcome::NoImages;  // for the Stack type
  // The message the failure was told with: which filter failed and why (for
  // the Stack Filter, which file). Empty after a success and after a cancel,
  // which stays silent.
  wxString failureMessage;
};

// What a "Filter image" run works on.
struct FilterImageJob {
  FilterSettings settings;                  // a copy taken now; its filterType selects the worker
  const std::uint8_t* source = nullptr;     // the displayed image's pixels
  std::uint8_t* destination = nullptr;      // width*height*3 bytes for the result
  int width = 0;
  int height = 0;
  wxArrayString stackPaths;                 // Stack type: the selected files, at least two
  IntermediateImageViewer showIntermediate; // Iterative type: the main window's ShowPreviewImage
};

// "Filter image": the worker of job.settings.filterType under the dialog
// "Please wait, processing the image". A run that failed (a GPU run that
// failed, memory that ran out, a file of the stack that cannot be read or
// has another size) is told in one error message box once the worker has
// ended; a cancelled run stays silent. For the Stack type, size the
// destination with StackDestinationSize.
FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job);
FilterImageRun FilterImageWithProgress(wxWindow* frame, const FilterImageJob& job, WorkerLink& link);

// The size of the image that the Stack Filter makes of paths: that of the
// first file. False when that file cannot be read, after telling the user
// so in an error message box.
bool StackDestinationSize(wxWindow* frame, const wxArrayString& paths, int* width, int* height);

// What became of a "Filter all images" run.
struct FilterAllImagesRun {
  bool started = false;
  FilterAllFilesSummary summary;
};

// "Filter all images": every path through the filter of settings.filterType,
// each result saved next to its file as "<name>_filtered.jpg", under the
// dialog "Please wait, processing images". Cancel stops between files.
// When files could not be filtered, says how many in a message box.
FilterAllImagesRun FilterAllImagesWithProgress(wxWindow* frame, const wxArrayString& paths,
                                               const FilterSettings& settings);
FilterAllImagesRun FilterAllImagesWithProgress(wxWindow* frame, const wxArrayString& paths,
                                               const FilterSettings& settings, WorkerLink& link);
