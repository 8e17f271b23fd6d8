#include "frame/undohistory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "imagefiles/filepath.h"
#include "imagefiles/imagedata.h"

void UndoHistory::Push(const wxString& path) { paths_.push_back(path); }

void UndoHistory::Clear() {
  // A file that is already gone (a cleaner of the temporary folder) is no
  // error to show: the toolkit would log one for each.
  wxLogNull quiet;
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
  wxLogNull quiet;  // as in Clear
  wxRemoveFile(paths_.back());
  paths_.pop_back();
}

namespace {

// The system's temporary folder as the file system names it. The toolkit
// reads TMPDIR through the C library's locale, which under the C locale
// cannot hold a folder name beyond ASCII and so falls back to /tmp; the
// variable's bytes are taken as they are instead.
std::string TemporaryFolder() {
  const char* variable = getenv("TMPDIR");
  struct stat info;
  if (variable != nullptr && variable[0] == '/' && ::stat(variable, &info) == 0 && S_ISDIR(info.st_mode)) {
    return variable;
  }
  return FileSystemPath(wxFileName::GetTempDir());
}

}  // namespace

wxString WriteUndoSnapshot(ImageData* holder) {
  if (holder == nullptr) {
    return wxString();
  }
  // BMP: lossless and quick to write and read back, even for large photos.
  static const char kSuffix[] = ".bmp";
  std::string pattern = TemporaryFolder() + "/qlrfXXXXXX" + kSuffix;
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
  return PathFromFileSystem(path);
}
