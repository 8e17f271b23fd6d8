#include "imagefiles/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <random>
#include <vector>

namespace {

// Closes a descriptor once; reports whether the close succeeded, since a
// failed close can be the first sign of a lost write.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool Close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

std::string FollowSymlink(const std::string& target) {
  struct stat info;
  if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
  char resolved[PATH_MAX];
  if (::realpath(target.c_str(), resolved) != nullptr) return resolved;
  return target;  // a dangling link: the rename replaces the link itself
}

struct SplitPath {
  std::string folder;     // with its trailing '/', or empty for the working directory
  std::string stem;       // file name without extension
  std::string extension;  // with its dot, or empty
};

SplitPath Split(const std::string& path) {
  SplitPath parts;
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.folder = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension.
  if (dot != std::string::npos && dot > 0) {
    parts.stem = name.substr(0, dot);
    parts.extension = name.substr(dot);
  } else {
    parts.stem = name;
  }
  return parts;
}

std::string RandomTag() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  const unsigned value = device() ^ (static_cast<unsigned>(::getpid()) << 16) ^ counter++;
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  unsigned rest = value;
  for (int i = 0; i < 6; ++i) {
    tag += digits[rest % 36];
    rest /= 36;
  }
  return tag;
}

// The temporary files that exist now, so that a process that is being
// interrupted can remove them (AbandonWritesInProgress). A file is listed
// under the same lock that creates it, so none exists unlisted. Never
// destroyed: a thread may still look at it while the process exits.
struct TemporaryFiles {
  std::mutex lock;
  std::vector<std::string> paths;
};

TemporaryFiles& Temporaries() {
  static TemporaryFiles* const files = new TemporaryFiles;
  return *files;
}

void ForgetTemporary(const std::string& path) {
  TemporaryFiles& files = Temporaries();
  const std::lock_guard<std::mutex> guard(files.lock);
  const auto listed = std::find(files.paths.begin(), files.paths.end(), path);
  if (listed != files.paths.end()) files.paths.erase(listed);
}

// Creates the temporary file exclusively, so that nothing already there is
// ever overwritten, and lists it. Mode 0666 lets the umask decide, as for
// any new file.
int CreateTemporary(const SplitPath& parts, std::string* tempPath) {
  TemporaryFiles& files = Temporaries();
  const std::lock_guard<std::mutex> guard(files.lock);
  // Memory for the listing is taken before the file exists, so listing it
  // cannot fail.
  files.paths.reserve(files.paths.size() + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tempPath = parts.folder + "." + parts.stem + ".tmp-" + RandomTag() + parts.extension;
    std::string listed = *tempPath;
    const int fd = ::open(tempPath->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) files.paths.push_back(std::move(listed));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself durable; a folder that cannot be synced (some
// network file systems) does not undo a write that has already succeeded.
void SyncFolder(const std::string& folder) {
  const std::string name = folder.empty() ? "." : folder;
  FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& target,
                         const std::function<bool(const std::string& tempPath)>& writer) {
  if (target.empty() || target.back() == '/') return false;
  const std::string finalPath = FollowSymlink(target);
  const SplitPath parts = Split(finalPath);

  std::string tempPath;
  int created = -1;
  try {
    created = CreateTemporary(parts, &tempPath);
  } catch (const std::exception&) {
    return false;  // no memory for the names; no file was made
  }
  FileDescriptor temp(created);
  if (!temp.valid()) return false;

  // The temporary takes the permissions of the file it replaces before a
  // byte is written, so an owner-only file is never readable by others
  // through its replacement.
  bool ok = true;
  struct stat previous;
  if (::stat(finalPath.c_str(), &previous) == 0) {
    if (!S_ISREG(previous.st_mode)) ok = false;  // never replace a folder or device
    else ok = ::fchmod(temp.get(), previous.st_mode & 07777) == 0;
  }
  try {
    ok = ok && writer(tempPath);
  } catch (...) {
    ok = false;  // no exception leaves the file layer; the temporary goes
  }
  // The writer may have written through its own descriptor; this one names
  // the same file, so the sync below covers everything it wrote.
  ok = ok && ::fsync(temp.get()) == 0;
  ok = temp.Close() && ok;
  ok = ok && ::rename(tempPath.c_str(), finalPath.c_str()) == 0;
  if (!ok) {
    const int reason = errno;  // the caller's message names the failed step's cause
    ::unlink(tempPath.c_str());
    ForgetTemporary(tempPath);
    errno = reason;
    return false;
  }
  ForgetTemporary(tempPath);
  SyncFolder(parts.folder);
  return true;
}

int AtomicWriteObstacle(const std::string& target) {
  if (target.empty()) return ENOENT;
  struct stat info;
  if (target.back() == '/') {  // names a folder, which is never replaced
    if (::stat(target.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? EISDIR : ENOTDIR;
  }
  const std::string finalPath = FollowSymlink(target);
  if (::stat(finalPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EEXIST;  // never replaced (see above)
  }
  const std::string folder = Split(finalPath).folder;
  const char* const name = folder.empty() ? "." : folder.c_str();
  // An unnamed file in the folder needs what the temporary file needs (the
  // folder's permissions, a writable file system, a free inode) and
  // vanishes with its descriptor, so nothing can be left behind.
  const int probe = ::open(name, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe >= 0) {
    ::close(probe);
    return 0;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
  // A file system without unnamed files: its permissions must do.
  if (::stat(name, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::faccessat(AT_FDCWD, name, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void AbandonWritesInProgress() {
  TemporaryFiles& files = Temporaries();
  // Held until the process ends: a write that would make a new temporary
  // file waits for ever instead.
  files.lock.lock();
  for (const std::string& path : files.paths) ::unlink(path.c_str());
}

bool WriteBytesAtomically(const std::string& target, const void* data, std::size_t size) {
  return WriteFileAtomically(target, [data, size](const std::string& tempPath) {
    FileDescriptor fd(::open(tempPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd.valid()) return false;
    const bool written = WriteAll(fd.get(), static_cast<const unsigned char*>(data), size);
    return fd.Close() && written;
  });
}

bool WriteTextFileAtomically(const std::string& target, const std::string& text) {
  return WriteBytesAtomically(target, text.data(), text.size());
}
