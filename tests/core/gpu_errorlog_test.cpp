/*
 * Checks what the logging functions add to qlrerror.txt and which names OpenCLErrorName gives to
 * status codes. The log is looked up in the current directory, so the fixture moves the process
 * into a temporary one and back afterwards. The tests put an ordinary file, a symbolic link, a
 * directory or a FIFO under the log's name, then read back what arrived. Calls that might block
 * run in a child process with a time limit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gpu/errorlog.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace {

// Each test writes its log into a directory of its own.
class ErrorLog : public ::testing::Test {
 protected:
  // The working directory belongs to the whole process, so the old one is saved before the move.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    previous_ = cwd;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // Runs before the fixture's members are destroyed, so the process has left the directory when
  // dir_ goes away.
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

  // Gives an empty string if the log does not exist.
  std::string LogText() const {
    std::ifstream in(dir_.File("qlrerror.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir dir_;
  std::string previous_;
};

TEST_F(ErrorLog, AppendsAFailedKernelBuildAfterEarlierEntries) {
  {
    // The inner scope closes the stream, so this entry is on disk before the logger opens the
    // file.
    std::ofstream earlier(dir_.File("qlrerror.txt"), std::ios::binary);
    earlier << " at line 227\n";
  }
  LogErrorLine(1875);
  LogError(OpenCLErrorName(-45));
  LogErrorLine(390);
  EXPECT_EQ(LogText(), " at line 227\n at line 1875\nCL_INVALID_PROGRAM_EXECUTABLE\n at line 390\n");
}

TEST_F(ErrorLog, NumberThenStatusNameMakeTwoLines) {
  LogErrorWithStatus(978, -52);
  // A code without a name is still logged, as UNKNOWN ERROR.
  LogErrorWithStatus(673, -30);
  EXPECT_EQ(LogText(), " at line 978\nCL_INVALID_KERNEL_ARGS\n at line 673\nUNKNOWN ERROR\n");
}

TEST_F(ErrorLog, DoesNotFollowASymbolicLinkPlantedUnderItsName) {
  const std::string target = dir_.File("elsewhere.txt");
  { std::ofstream(target) << "keep\n"; }
  ASSERT_EQ(symlink(target.c_str(), dir_.File("qlrerror.txt").c_str()), 0);
  LogErrorLine(227);  // silently lost
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Any text appended through the link, or a truncation of its target, would change this content.
  EXPECT_EQ(content, "keep\n");
}

TEST_F(ErrorLog, AnEntryThatCannotBeWrittenIsLostAndLaterEntriesStillArrive) {
  // A directory under the log's name cannot be opened for writing, not even
  // by root.
  ASSERT_EQ(mkdir(dir_.File("qlrerror.txt").c_str(), 0755), 0);
  LogErrorLine(233);
  LogError("CL_OUT_OF_RESOURCES");
  // rmdir succeeds only on an empty directory, so this also shows that nothing was created inside.
  ASSERT_EQ(rmdir(dir_.File("qlrerror.txt").c_str()), 0);
  LogErrorLine(227);
  // The two lost entries are not queued for later, and the failure does not stop the next write.
  EXPECT_EQ(LogText(), " at line 227\n");
}

TEST_F(ErrorLog, AFifoUnderItsNameNeitherBlocksNorGetsTheEntry) {
  const std::string fifo = dir_.File("qlrerror.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without a reader, an open for writing that waits would never return:
  // the child gives up after ten seconds instead of hanging the test.
  const testsupport::ChildReport alone = testsupport::RunInChild([](testsupport::ChildReport& report) {
    // SIGALRM ends the child by default, so a blocked open never reaches the line that sets status
    // 0.
    alarm(10);
    LogErrorLine(227);
    LogError("CL_OUT_OF_RESOURCES");
    report.status = 0;
  });
  EXPECT_EQ(alone.status, 0) << alone.text;

  // With a reader, the open succeeds, but a FIFO is no log: nothing goes in.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open without waiting for a writer.
  ASSERT_GE(reader, 0);
  const testsupport::ChildReport read = testsupport::RunInChild([](testsupport::ChildReport& report) {
    alarm(10);
    LogErrorLine(233);
    report.status = 0;
  });
  EXPECT_EQ(read.status, 0) << read.text;
  char byte = 0;
  // An empty FIFO gives 0 or -1 here. Bytes written by the child would still be waiting, since
  // this reader stayed open.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the entry went into the FIFO";
  close(reader);

  // Once a regular file is back under the name, entries arrive again.
  ASSERT_EQ(unlink(fifo.c_str()), 0);
  LogErrorLine(227);
  EXPECT_EQ(LogText(), " at line 227\n");
}

TEST(OpenCLErrorName, NamesTheCodesOfTheTableAndNothingElse) {
  const struct {
    int code;
    const char* name;
  } table[] = {{-63, "CL_INVALID_GLOBAL_WORK_SIZE"},
               {-57, "CL_INVALID_EVENT_WAIT_LIST"},
               {-56, "CL_INVALID_GLOBAL_OFFSET"},
               {-55, "CL_INVALID_WORK_ITEM_SIZE"},
               {-54, "CL_INVALID_WORK_GROUP_SIZE"},
               {-53, "CL_INVALID_WORK_DIMENSION"},
               {-52, "CL_INVALID_KERNEL_ARGS"},
               {-48, "CL_INVALID_KERNEL"},
               {-45, "CL_INVALID_PROGRAM_EXECUTABLE"},
               {-36, "CL_INVALID_COMMAND_QUEUE"},
               {-34, "CL_INVALID_CONTEXT"},
               {-6, "CL_OUT_OF_HOST_MEMORY"},
               {-5, "CL_OUT_OF_RESOURCES"},
               {-4, "CL_MEM_OBJECT_ALLOCATION_FAILURE"},
               {0, "NO_ERROR"},
               {-30, "UNKNOWN ERROR"},
               {-11, "UNKNOWN ERROR"},
               {-1, "UNKNOWN ERROR"},
               {1, "UNKNOWN ERROR"}};
  // The UNKNOWN ERROR rows cover negative codes between named ones as well as a positive one; 0
  // has a name of its own.
  for (const auto& entry : table) {
    EXPECT_STREQ(OpenCLErrorName(entry.code), entry.name) << entry.code;
  }
}

}  // namespace
