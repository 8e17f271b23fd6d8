#include "frame/undohistory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "imagefiles/imagedata.h"

void UndoHistory::Push(const wxString& path) { paths_.push_back(path); }

void UndoHistory::Clear() {
  for (const wxString& path : paths_) {
    wxRemoveFile(path);
  }
  paths_.clear();
}

const wxString* UndoHistory::Last() const { return paths_.empty() ? nullptr : &paths_.back(); }

void UndoHistory::RemoveLast() {
  if (paths_.empty()) {
    return;
  }
  wxRemoveFile(paths_.back());
  paths_.pop_back();
}

wxString WriteUndoSnapshot(ImageData* holder) {
  if (holder == nullptr) {
    return wxString();
  }
  // BMP: lossless and quick to write and read back, even for large photos.
  static const char kSuffix[] = ".bmp";
  std::string pattern = (wxFileName::GetTempDir() + "/qlrfXXXXXX").ToStdString() + kSuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps claims the name with O_EXCL and mode 0600; the atomic writer
  // then replaces the file and keeps that mode.
  const int fd = mkstemps(name.data(), static_cast<int>(sizeof kSuffix - 1));
  if (fd < 0) {
    return wxString();
  }
  close(fd);
  const std::string path(name.data());
  if (!SaveImageFile(holder, path.c_str(), 100)) {
    unlink(path.c_str());
    return wxString();
  }
  return wxString(path);
}
