// Helpers of the OpenCL tests: PoCL's kernel cache, a working directory of
// the test's own for the error log, and reading the log back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gpu/errorlog.h"
#include "gpu/openclfilter.h"
#include "support/testsupport.h"

namespace opencltest {

// PoCL keeps compiled kernels under $HOME unless POCL_CACHE_DIR says
// otherwise, and a HOME that cannot be written leaves it without devices.
// CTest sets the variable; a test binary run by hand gets a temporary one.
// Must run before the first OpenCL call of the process.
inline void EnsurePoclCacheDir() {
  if (std::getenv("POCL_CACHE_DIR") != nullptr) return;
  static testsupport::TempDir cache;
  setenv("POCL_CACHE_DIR", cache.path().c_str(), 1);
}

// Runs the test inside a fresh directory, where the error log is written.
class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory() {
    char previous[PATH_MAX];
    if (getcwd(previous, sizeof(previous)) != nullptr) previous_ = previous;
    EXPECT_EQ(chdir(directory_.path().c_str()), 0);
  }
  ~ScopedWorkingDirectory() {
    if (!previous_.empty()) {
      EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  std::string LogPath() const { return directory_.File(kErrorLogFileName); }
  // The log's lines, without their line ends; empty when there is no log.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool LogExists() const { return access(LogPath().c_str(), F_OK) == 0; }

 private:
  testsupport::TempDir directory_;
  std::string previous_;
};

// One OpenCL filter per test process with PoCL's first device selected and
// the kernels built; null (with a test failure) when that is not possible.
inline OpenCLFilter* ReadyPoclFilter() {
  static std::string failure;
  static OpenCLFilter* ready = [] {
    EnsurePoclCacheDir();
    ScopedWorkingDirectory directory;
    static OpenCLFilter filter;
    const bool initialized = filter.Initialize();
    const bool listed = initialized && !filter.EnumerateDevices().empty();
    const bool selected = listed && filter.SelectDevice(0);
    const bool built = selected && filter.BuildKernels();
    if (built) return &filter;
    failure = !initialized ? "no OpenCL runtime"
              : !listed    ? "no device"
              : !selected  ? "the device could not be selected"
                           : "the kernels could not be built";
    for (const std::string& line : directory.LogLines()) failure += "\n  log: " + line;
    return static_cast<OpenCLFilter*>(nullptr);
  }();
  EXPECT_NE(ready, nullptr) << "PoCL could not prepare its device: " << failure;
  return ready;
}

}  // namespace opencltest
