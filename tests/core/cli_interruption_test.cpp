// quenlor-cli interrupted (Ctrl+C, kill, a closed terminal) while its
// temporary output file exists: the temporary file goes, the earlier
// output stays as it was, nothing is printed, and the exit status is 128 +
// the signal's number, as a shell reports a process that a signal ended.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/imagefixtures.h"
#include "support/testsupport.h"

extern char** environ;

namespace {

using namespace imagefixtures;
using testsupport::TempDir;

// The tool, started with the library that holds it at the rename of its
// finished temporary file (preload/holdrename.cpp), so that the file
// exists until a signal comes. Its output goes into a pipe.
class HeldTool {
 public:
  explicit HeldTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    std::string sanitizer = "ASAN_OPTIONS=verify_asan_link_order=0";  // the preload comes first
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      if (variable.rfind("ASAN_OPTIONS=", 0) == 0) sanitizer = variable + ":verify_asan_link_order=0";
      else if (variable.rfind("LD_PRELOAD=", 0) != 0) environment.push_back(variable);
    }
    environment.push_back(sanitizer);
    environment.push_back(std::string("LD_PRELOAD=") + QUENLOR_HOLD_RENAME_PATH);

    std::vector<std::string> all{QUENLOR_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    std::vector<char*> argv = Pointers(all), envp = Pointers(environment);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    output_ = ends[0];
  }
  ~HeldTool() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  HeldTool(const HeldTool&) = delete;
  HeldTool& operator=(const HeldTool&) = delete;

  bool started() const { return pid_ > 0; }
  bool Ended() { return Reap(WNOHANG); }
  void Send(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }

  // Waits for the end; the wait status, and what the tool printed.
  int Wait(std::string* printed) {
    Reap(0);
    char buffer[4096];
    ssize_t count;
    while ((count = read(output_, buffer, sizeof buffer)) > 0) printed->append(buffer, count);
    return status_;
  }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  bool Reap(int options) {
    if (pid_ > 0 && waitpid(pid_, &status_, options) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

  pid_t pid_ = -1;
  int status_ = -1;
  int output_ = -1;
};

struct Interruption {
  const char* name;
  int signal;
  const char* output;  // its extension chooses the writer
};

std::ostream& operator<<(std::ostream& out, const Interruption& c) { return out << c.name; }

const Interruption kInterruptions[] = {
    {"InterruptWhileWritingPng", SIGINT, "out.png"},
    {"TerminateWhileWritingJpeg", SIGTERM, "out.jpg"},
    {"HangUpWhileWritingPng", SIGHUP, "out.png"},
    // The toolkit's writer, in the module that the tool loads for it.
    {"InterruptWhileWritingPcx", SIGINT, "out.pcx"},
};

class CliInterruptionTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(CliInterruptionTest, RemovesTheTemporaryFileAndKeepsTheEarlierOutput) {
  TempDir dir;
  const std::string input = dir.File("in.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, MakeBitmap(96, 64, 24, Pattern).get(), input.c_str(), 0));
  const std::string output = dir.File(GetParam().output);
  const std::vector<char> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  WriteBytes(output, earlier);
  const std::vector<std::string> before = FolderEntries(dir.path());

  HeldTool tool({"--quiet", input, output});
  ASSERT_TRUE(tool.started());
  // Under the sanitizers on a busy machine the tool may take a while to
  // get there; a tool that ends or never makes the file fails the test.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // The tool makes no file there but its temporary one.
  bool temporaryExists = false;
  while (!tool.Ended() && std::chrono::steady_clock::now() < giveUp) {
    temporaryExists = FolderEntries(dir.path()) != before;
    if (temporaryExists) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(temporaryExists) << "the tool made no temporary file";
  tool.Send(GetParam().signal);

  std::string printed;
  const int status = tool.Wait(&printed);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
  EXPECT_EQ(printed, "") << "an interruption is silent";
  EXPECT_EQ(FolderEntries(dir.path()), before) << "a temporary file was left behind";
  EXPECT_EQ(ReadBytes(output), earlier);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterruptionTest, ::testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
