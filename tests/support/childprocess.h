// Runs a piece of a test in a forked child process: for work that may
// crash, hang or exhaust memory without taking the test runner along, and
// for conditions that must not touch the runner itself (a file-size limit,
// lost privileges). The child reports back through a pipe and ends with
// _exit, so no exit handler of the runner (nor the leak checker) runs in it.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
// With a deadline, a child still at work after that many seconds is ended
// (its text says so): a body that would hang fails instead.
inline ChildReport RunInChild(const std::function<void(ChildReport&)>& body,
                              unsigned deadlineSeconds = 0) {
  int ends[2];
  if (pipe(ends) != 0) return ChildReport{};
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // SIGALRM's default action ends the process, also in a blocked call.
    signal(SIGALRM, SIG_DFL);
    alarm(deadlineSeconds);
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
    if (deadlineSeconds > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
      std::snprintf(report.text, sizeof report.text, "the child was still at work after %u s",
                    deadlineSeconds);
    } else {
      std::snprintf(report.text, sizeof report.text, "the child ended without a report (%s %d)",
                    WIFSIGNALED(status) ? "signal" : "exit code",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
  }
  return report;
}

// In a child: permissions do not stop root, and CI runs as root, so a
// check that a permission stops the program first gives up root (for
// nobody) and is the same everywhere. Any other user keeps what it is. On
// failure the report says why (status -2) and false is returned.
inline bool BecomeUnprivileged(ChildReport& report) {
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    std::snprintf(report.text, sizeof report.text, "cannot give up root: %s", std::strerror(errno));
    report.status = -2;
    return false;
  }
  return true;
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
