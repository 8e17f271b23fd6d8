// The worker that makes the thumbnails of the files the user opens.
//
// It never touches a window: each row (thumbnail image and path) goes to the
// GUI thread through its receiver, which appends it to the images grid
// there, since toolkit bitmaps may only be made on the GUI thread.
#pragma once

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <memory>
#include <string>
#include <vector>

#include "imagefiles/ui/photoforview.h"

// The open-files worker's channel to the GUI thread; both calls come from
// the worker thread.
class OpenFilesReceiver {
 public:
  virtual ~OpenFilesReceiver() = default;
  // Hands one row over. The worker keeps no reference to the image.
  virtual void HandOverRow(std::shared_ptr<const wxImage> thumbnail, const wxString& path) = 0;
  // Shows that filesDone files are done; false once the user cancelled.
  virtual bool ReportProgress(int filesDone) = 0;
};

class OpenFilesThread : public wxThread {
 public:
  // Joinable and not yet created: run it through the worker starter. The
  // paths are copied here, on the GUI thread; receiver must outlive the run.
  // When firstPhoto is given, the first file is also read whole into it,
  // for the view to show once the run is over; it must outlive the run.
  // What it holds when the run starts (the photo shown so far) is let go
  // on the worker first: freeing a photo of today's size holds a thread
  // for tens of milliseconds, and two are never held at once.
  OpenFilesThread(const wxArrayString& paths, OpenFilesReceiver& receiver, PhotoForView* firstPhoto = nullptr);

 protected:
  // For each path in order: make the thumbnail, hand the row over, report
  // the count done, and stop when the user cancelled. Then report the
  // number of paths once more, whatever happened. The first file is read
  // whole before its thumbnail, so a Cancel meanwhile still leaves its row
  // and its photo, as it leaves every file it stops after.
  ExitCode Entry() override;

 private:
  std::vector<wxString> paths_;
  std::vector<std::string> fileNames_;  // the paths as the file system takes them
  OpenFilesReceiver& receiver_;
  PhotoForView* firstPhoto_;
};
