#include "gpu/errorlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Writes the whole line, or gives up quietly.
void AppendLine(const std::string& line) {
  // O_NOFOLLOW: a symbolic link planted under the log's name is not
  // followed, so the log can never be redirected into another file.
  // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a
  // reader, for ever, freezing the GPU dialog or the filter worker; a
  // device could block as well. Only a regular file is written to.
  const int fd = open(kErrorLogFileName,
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return;
  }
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

void LogError(const char* text) { AppendLine(std::string(text) + "\n"); }

void LogErrorLine(int number) { AppendLine(" at line " + std::to_string(number) + "\n"); }

void LogErrorWithStatus(int number, int status) {
  LogErrorLine(number);
  LogError(OpenCLErrorName(status));
}

const char* OpenCLErrorName(int code) {
  switch (code) {
    case -63: return "CL_INVALID_GLOBAL_WORK_SIZE";
    case -57: return "CL_INVALID_EVENT_WAIT_LIST";
    case -56: return "CL_INVALID_GLOBAL_OFFSET";
    case -55: return "CL_INVALID_WORK_ITEM_SIZE";
    case -54: return "CL_INVALID_WORK_GROUP_SIZE";
    case -53: return "CL_INVALID_WORK_DIMENSION";
    case -52: return "CL_INVALID_KERNEL_ARGS";
    case -48: return "CL_INVALID_KERNEL";
    case -45: return "CL_INVALID_PROGRAM_EXECUTABLE";
    case -36: return "CL_INVALID_COMMAND_QUEUE";
    case -34: return "CL_INVALID_CONTEXT";
    case -6: return "CL_OUT_OF_HOST_MEMORY";
    case -5: return "CL_OUT_OF_RESOURCES";
    case -4: return "CL_MEM_OBJECT_ALLOCATION_FAILURE";
    case 0: return "NO_ERROR";
    default: return "UNKNOWN ERROR";
  }
}
