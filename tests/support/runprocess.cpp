/*
 * Starts a program with both its output streams on one pipe, reads that pipe to its end, and only
 * then collects the exit status and memory use. Failures to start and deaths by signal are
 * returned as text in the result, not thrown.
 */
#include "support/runprocess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessResult result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    result.failure = "cannot make a pipe for " + program + ": " + std::strerror(errno);
    return result;
  }

  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must stay unchanged until the spawn.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  // posix_spawnp searches PATH for a bare name and takes a path as it is.
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read loop below would never see end of file.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    // posix_spawnp returns its error number, so errno is not consulted.
    result.failure = "cannot start " + program + ": " + std::strerror(spawned);
    return result;
  }
  char buffer[4096];
  ssize_t count;
  // Reading comes before waiting: a child that fills the pipe blocks until someone reads, and
  // would never exit.
  while ((count = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    result.output.append(buffer, count);
  }
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakResidentKb = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.failure = program + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return result;
}

ProcessResult RunCli(const std::vector<std::string>& arguments) {
  return RunProcess(QUENLOR_CLI_PATH, arguments);
}

}  // namespace testsupport
