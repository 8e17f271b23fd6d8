#include "frame/undohistory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "frame/contentchecksum.h"
#include "imagefiles/filepath.h"
#include "imagefiles/imagedata.h"

void UndoHistory::Push(const wxString& path) { Push(UndoSnapshot{path, wxSize(), -1, std::nullopt}); }

void UndoHistory::Push(const UndoSnapshot& snapshot) { snapshots_.push_back(snapshot); }

void UndoHistory::Clear() {
  // A file that is already gone (a cleaner of the temporary folder) is no
  // error to show: the toolkit would log one for each.
  wxLogNull quiet;
  for (const UndoSnapshot& snapshot : snapshots_) {
    wxRemoveFile(snapshot.path);
  }
  snapshots_.clear();
}

const wxString* UndoHistory::Last() const { return snapshots_.empty() ? nullptr : &snapshots_.back().path; }

const UndoSnapshot* UndoHistory::LastSnapshot() const {
  return snapshots_.empty() ? nullptr : &snapshots_.back();
}

void UndoHistory::RemoveLast() {
  if (snapshots_.empty()) {
    return;
  }
  wxLogNull quiet;  // as in Clear
  wxRemoveFile(snapshots_.back().path);
  snapshots_.pop_back();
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

long long FileBytes(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
}

// Only the colours come back from the file (the toolkit image the reader
// makes has no alpha), so they are what the checksum covers.
std::uint64_t PixelChecksum(const wxImage& image) {
  const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
  return ContentChecksum(image.GetData(), pixels * 3);
}

}  // namespace

UndoSnapshot WriteUndoSnapshot(ImageData* holder) {
  if (holder == nullptr || holder->GetImage() == nullptr || !holder->GetImage()->IsOk()) {
    return UndoSnapshot();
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
    return UndoSnapshot();
  }
  close(fd);
  const std::string path(name.data());
  // Taken from the pixels in memory rather than the file's bytes: reading
  // the file back would cost a second pass over it, and the pixels are what
  // Undo puts back.
  const std::uint64_t checksum = PixelChecksum(*holder->GetImage());
  const long long bytes = SaveImageFile(holder, path.c_str(), 100) ? FileBytes(path) : -1;
  if (bytes <= 0) {
    unlink(path.c_str());
    return UndoSnapshot();
  }
  return UndoSnapshot{PathFromFileSystem(path), holder->GetImage()->GetSize(), bytes, checksum};
}

wxImage ReadUndoSnapshot(const std::string& fileName, const UndoSnapshot& written) {
  // A file cut short (a full disk, a cleaner) may still decode, as black
  // or grey rows: its length tells first.
  if (written.fileBytes >= 0 && FileBytes(fileName) != written.fileBytes) return wxImage();
  const std::unique_ptr<ImageData> holder = LoadImageFile(fileName.c_str());
  if (holder == nullptr || holder->GetImage() == nullptr || !holder->GetImage()->IsOk()) return wxImage();
  const wxImage image = *holder->GetImage();
  const bool sizeKnown = written.imageSize.GetWidth() > 0 && written.imageSize.GetHeight() > 0;
  if (sizeKnown && image.GetSize() != written.imageSize) return wxImage();
  // Another picture of the same size is as long and reads as well: only
  // its pixels tell it from the copy that was written.
  if (written.pixelChecksum && PixelChecksum(image) != *written.pixelChecksum) return wxImage();
  return image;
}

wxImage TakeBackUndoSnapshot(const std::string& fileName, const UndoSnapshot& written) {
  wxImage image = ReadUndoSnapshot(fileName, written);
  if (image.IsOk()) unlink(fileName.c_str());
  return image;
}
