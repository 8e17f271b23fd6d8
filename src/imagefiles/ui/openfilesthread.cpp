/*
 * Makes a thumbnail for each path on a worker thread and passes it to the receiver. The
 * constructor fills two parallel lists, so one index gives both the path handed over and the file
 * name read.
 */
#include "imagefiles/ui/openfilesthread.h"

#include "imagefiles/filepath.h"
#include "imagefiles/thumbnail.h"

OpenFilesThread::OpenFilesThread(const wxArrayString& paths, OpenFilesReceiver& receiver,
                                 PhotoForView* firstPhoto)
    : wxThread(wxTHREAD_JOINABLE), receiver_(receiver), firstPhoto_(firstPhoto) {
  for (const wxString& path : paths) {
    paths_.push_back(path);
    fileNames_.push_back(FileSystemPath(path));
  }
}

wxThread::ExitCode OpenFilesThread::Entry() {
  const int count = static_cast<int>(paths_.size());
  for (int i = 0; i < count; ++i) {
    if (i == 0 && firstPhoto_ != nullptr) {
      *firstPhoto_ = PhotoForView();
      *firstPhoto_ = ReadPhotoForView(fileNames_[0]);
    }
    auto thumbnail = std::make_shared<const wxImage>(CreateThumbnailImage(fileNames_[i].c_str()));
    receiver_.HandOverRow(std::move(thumbnail), paths_[i]);
    if (!receiver_.ReportProgress(i + 1)) break;
  }
  // After a cancel at file 3 of 10 the receiver gets 3, then 10; the answer no longer matters
  // here.
  receiver_.ReportProgress(count);
  return nullptr;
}
