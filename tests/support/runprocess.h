// Runs a program with an argument vector (no shell) and collects its output.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program could not be run or was killed
  std::string output;  // stdout and stderr, interleaved
  // Why there is no exit code: the program could not be started, or a
  // signal ended it. Empty when it ran to its exit.
  std::string failure;
  long peakResidentKb = 0;  // the program's peak resident memory
};

// A program named without a slash is looked up in PATH, as a shell does.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments);

// quenlor-cli of this build.
ProcessResult RunCli(const std::vector<std::string>& arguments);

}  // namespace testsupport
