/*
 * Finds why a file cannot be read and words the cause for the user. CheckFileIsReadable asks the
 * system about the path itself, and WhyNoReaderTookFile looks inside a file that gave no picture.
 * DescribeReadFailure turns a ReadOutcome into a sentence, using the error number only for
 * NoPermission.
 */
#include "imagefiles/readoutcome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <wx/intl.h>
#include <wx/log.h>

#include "imagefiles/bmpstructure.h"
#include "imagefiles/imageguard.h"

wxString DescribeReadFailure(const ReadOutcome& outcome, const wxString& fileName) {
  switch (outcome.failure) {
    case ReadFailure::None:
      break;
    case ReadFailure::Missing:
      return wxString::Format(_("%s cannot be read: there is no such file."), fileName);
    case ReadFailure::NotAFile:
      return wxString::Format(_("%s cannot be read: it is not a file."), fileName);
    case ReadFailure::NoPermission:
      // An error number of 0 means none was recorded. Other causes, such as too many open files,
      // are given in the system's own words.
      if (outcome.errorNumber == 0 || outcome.errorNumber == EACCES || outcome.errorNumber == EPERM) {
        return wxString::Format(_("%s cannot be read: permission denied."), fileName);
      }
      return wxString::Format(_("%s cannot be read: %s."), fileName,
                              wxSysErrorMsgStr(static_cast<unsigned long>(outcome.errorNumber)));
    case ReadFailure::TooLarge:
      return wxString::Format(_("%s cannot be read: the image is larger than %u megapixels or %u pixels a side."),
                              fileName, static_cast<unsigned>(kMaxImagePixels / 1'000'000),
                              static_cast<unsigned>(kMaxImageSide));
    case ReadFailure::EndsEarly:
      return wxString::Format(_("%s is damaged: it ends before its last row."), fileName);
    case ReadFailure::Corrupt:
      return wxString::Format(_("%s is damaged: some of its data is corrupt."), fileName);
    case ReadFailure::NotAnImage:
      return wxString::Format(_("%s cannot be read: it is not an image file in a format that can be read."),
                              fileName);
    case ReadFailure::OutOfMemory:
      return wxString::Format(_("%s cannot be read: there is not enough memory for it."), fileName);
  }
  // Reached for None, which has no sentence.
  return wxString();
}

ReadOutcome CheckFileIsReadable(const char* path) {
  ReadOutcome outcome;
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) {
    // A null path is treated as a missing file; errno is read before another call can change it.
    const int error = path == nullptr ? ENOENT : errno;
    // ENOTDIR means that a part of the path before the last is not a folder, so the file cannot
    // exist either.
    outcome.failure = error == ENOENT || error == ENOTDIR ? ReadFailure::Missing : ReadFailure::NoPermission;
    outcome.errorNumber = error;
    return outcome;
  }
  // Must come before the open, which on a FIFO would wait for a writer.
  if (!S_ISREG(info.st_mode)) {
    outcome.failure = ReadFailure::NotAFile;
    return outcome;
  }
  // Opening lets the system decide, which covers rules that the mode bits from stat do not show.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    outcome.failure = ReadFailure::NoPermission;
    outcome.errorNumber = errno;
    return outcome;
  }
  ::close(fd);
  return outcome;
}

ReadFailure WhyNoReaderTookFile(const char* path) {
  // Damage is looked for first, so a damaged icon is reported as such even if its header also
  // claims too large a size.
  const ReadFailure iconFault = IconStructureFault(path);
  if (IsDamage(iconFault)) return iconFault;
  const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(path);
  // A header that yields no size counts as NotAnImage.
  return size && !ImageSizeIsWithinLimits(*size) ? ReadFailure::TooLarge : ReadFailure::NotAnImage;
}
