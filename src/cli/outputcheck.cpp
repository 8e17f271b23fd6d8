/*
 * Checks an output path in two stages, first the place and then the format, and stops at the first
 * obstacle so that one line is printed. After a failed write, a second function turns errno into a
 * cause.
 */
#include "cli/outputcheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "imagefiles/safefile.h"
#include "imagefiles/writerchoice.h"

namespace fs = std::filesystem;

namespace {

// The result is always false, so that a check can print its cause and fail in one return
// statement.
bool Refuse(const std::string& output, const std::string& cause) {
  std::fprintf(stderr, "quenlor-cli: cannot write %s: %s\n", output.c_str(), cause.c_str());
  return false;
}

std::string FolderOf(const std::string& output) {
  const fs::path folder = fs::path(output).parent_path();
  // A bare name such as "out.png" has an empty parent path; the message then shows "." instead of
  // nothing.
  return folder.empty() ? "." : folder.string();
}

}  // namespace

bool CheckOutputCanBeWritten(const std::string& output, const ToolkitCodec* toolkit) {
  // The obstacle is an errno value, with 0 for none; values without a wording of their own get the
  // system's text.
  switch (const int obstacle = AtomicWriteObstacle(output)) {
    case 0: break;
    case ENOENT: return Refuse(output, "no folder " + FolderOf(output));
    case ENOTDIR: return Refuse(output, FolderOf(output) + " is not a folder");
    case EISDIR: return Refuse(output, "it is a directory");
    case EEXIST: return Refuse(output, "it is not a regular file, and only files are replaced");
    default: return Refuse(output, std::strerror(obstacle));
  }
  switch (StandardBitmapWriterFor(output.c_str(), toolkit != nullptr)) {
    case WriterChoice::FreeImage:
    case WriterChoice::Toolkit: return true;
    case WriterChoice::UnknownExtension: {
      // The extension includes its dot. A name like ".png" counts as having none, since its
      // leading dot starts the stem.
      const std::string extension = fs::path(output).extension().string();
      if (extension.empty()) return Refuse(output, "the name has no extension to choose the image format by");
      return Refuse(output, "the extension " + extension + " names no image format that can be written");
    }
    case WriterChoice::NotWritable: {
      // The format's name may be null when FreeImage does not know the extension; the message then
      // reads "such files".
      const char* format = FreeImage_GetFormatFromFIF(FreeImage_GetFIFFromFilename(output.c_str()));
      return Refuse(output, std::string("the tool cannot write ") + (format != nullptr ? format : "such") +
                                " files");
    }
  }
  return true;
}

// Other errno values may be left over from the libraries' own work and say
// nothing about the write.
std::string DescribeFailedWrite(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EACCES:
    case EPERM:
    case EROFS: return std::strerror(error);
    default: return "the image could not be written in this format";
  }
}
