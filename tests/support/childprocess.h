// Runs a piece of a test in a forked child process: for work that may
// crash or exhaust memory without taking the test runner along, and for
// conditions that must not touch the runner itself (a file-size limit, lost
// privileges). The child reports back through a pipe and ends with _exit,
// so no exit handler of the runner (nor the leak checker) runs in it.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testsupport {

// What a child reports.
struct ChildReport {
  int status = -1;         // the child's own result code
  long peakGrowthKb = 0;   // for the body to fill in, if it measures memory
  char text[2048] = {};    // output or an explanation, when there is any
};

// Runs body in a child process and returns what it reported. A child that
// died before reporting gives status -1 and the signal or exit code in text.
inline ChildReport RunInChild(const std::function<void(ChildReport&)>& body) {
  int ends[2];
  if (pipe(ends) != 0) return ChildReport{};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    ChildReport report;
    body(report);
    const ssize_t written = write(ends[1], &report, sizeof report);
    _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
  }
  close(ends[1]);
  ChildReport report;
  ssize_t got = 0;
  if (child > 0) {
    // The report is small enough for one pipe buffer, but read it whole.
    char* into = reinterpret_cast<char*>(&report);
    ssize_t part;
    while (got < static_cast<ssize_t>(sizeof report) &&
           (part = read(ends[0], into + got, sizeof report - got)) > 0) {
      got += part;
    }
  }
  close(ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (got != static_cast<ssize_t>(sizeof report)) {
    report = ChildReport{};
    std::snprintf(report.text, sizeof report.text, "the child ended without a report (%s %d)",
                  WIFSIGNALED(status) ? "signal" : "exit code",
                  WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  }
  return report;
}

// In a child: files cannot grow beyond bytes, as on a full disk. The signal
// that would end the process is ignored, so writes fail with EFBIG; both
// the limit and the ignored signal pass on to programs the child starts.
inline bool LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace testsupport
