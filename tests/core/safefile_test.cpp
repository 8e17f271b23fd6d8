// Files are replaced only by complete, checked writes: a failed or cut-off
// write leaves the previous file as it was and no temporary behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "core/imagefixtures.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/safefile.h"
#include "support/testsupport.h"

namespace {

using namespace imagefixtures;
using testsupport::TempDir;

// The string is built from the byte range and not from a C string, so its length is the file's
// length and zero bytes are kept.
std::string ReadText(const std::string& path) {
  const std::vector<char> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The mask 07777 drops the file type bits and leaves the permissions. A failed stat gives 0, which
// cannot pass for the 0640 that the permission test expects.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The second text is shorter than the first, so a write over the old bytes that did not cut the
// file would leave a tail of the first version. The folder listing proves that no temporary stays
// behind after a success.
TEST(AtomicWrite, ReplacesTheContentExactly) {
  TempDir dir;
  const std::string target = dir.File("settings.txt");
  ASSERT_TRUE(WriteTextFileAtomically(target, "first version, rather longer\n"));
  ASSERT_TRUE(WriteTextFileAtomically(target, "1\n2\n3"));
  EXPECT_EQ(ReadText(target), "1\n2\n3");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"settings.txt"});
}

// Image writers pick the format from the name, so the temporary file keeps
// the extension; it lives beside the target so the rename stays on one
// file system.
TEST(AtomicWrite, WriterGetsATemporaryBesideTheTargetWithItsExtension) {
  TempDir dir;
  const std::string target = dir.File("photo.final.JPG");
  std::string seen;
  bool existedDuringWrite = false;
  ASSERT_TRUE(WriteFileAtomically(target, [&](const std::string& tempPath) {
    seen = tempPath;
    // Checked inside the writer: the temporary must already exist and be writable when the writer
    // is called, not be created by it.
    existedDuringWrite = access(tempPath.c_str(), W_OK) == 0;
    WriteBytes(tempPath, {'o', 'k'});
    return true;
  }));
  EXPECT_NE(seen, target);
  EXPECT_EQ(seen.substr(0, dir.path().size() + 1), dir.path() + "/");
  // Together with the prefix above this places the temporary directly in the target's folder, not
  // in a folder below it.
  EXPECT_EQ(seen.find('/', dir.path().size() + 1), std::string::npos);
  // Of "photo.final.JPG" only the last extension counts, and its capitals are kept.
  EXPECT_EQ(seen.substr(seen.size() - 4), ".JPG");
  EXPECT_TRUE(existedDuringWrite);
  EXPECT_EQ(ReadText(target), "ok");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"photo.final.JPG"});
}

struct FailingWriter {
  const char* name;
  std::function<bool(const std::string&)> write;
};

// gtest prints the parameter of a failed test with this; without it the message would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FailingWriter& w) { return out << w.name; }

// Three ways to fail: report failure after half the bytes, throw after half the bytes, and delete
// the temporary before reporting failure. In the last one "&& false" makes the answer false even
// when unlink succeeds, and the cleanup finds nothing left to remove.
const FailingWriter kFailingWriters[] = {
    {"ReportsFailure", [](const std::string& temp) { WriteBytes(temp, {'h', 'a', 'l', 'f'}); return false; }},
    {"Throws",
     [](const std::string& temp) -> bool {
       WriteBytes(temp, {'h', 'a', 'l', 'f'});
       // The test calls WriteFileAtomically without a try block, so this exception has to come
       // back as a plain false; one that escaped would fail the test.
       throw std::runtime_error("writer broke");
     }},
    {"RemovesItsFile", [](const std::string& temp) { return unlink(temp.c_str()) == 0 && false; }},
};

class FailedWriteTest : public ::testing::TestWithParam<FailingWriter> {};

// Starts from a file with known contents, so that a failure after a partial write can be told from
// one that has already touched the target.
TEST_P(FailedWriteTest, KeepsThePreviousFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string target = dir.File("keep.png");
  ASSERT_TRUE(WriteTextFileAtomically(target, "previous"));
  EXPECT_FALSE(WriteFileAtomically(target, GetParam().write));
  EXPECT_EQ(ReadText(target), "previous");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"keep.png"});
}

// The names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Writers, FailedWriteTest, ::testing::ValuesIn(kFailingWriters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicWrite, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const std::string target = dir.File("private.txt");
  ASSERT_TRUE(WriteTextFileAtomically(target, "a"));
  // The mask can only be read by setting it, so it is set to 0 for a moment and put back at once,
  // before any file is created.
  const mode_t mask = umask(0);
  umask(mask);
  // A new file gets the mode that ordinary creation would give: with a mask of 022 that is 0644.
  EXPECT_EQ(ModeOf(target), 0666 & ~mask);
  // chmod is not subject to the mask, so the file now has exactly 0640, and the next write has to
  // carry that over to the file that takes its place.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(WriteTextFileAtomically(target, "b"));
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(ReadText(target), "b");
}

TEST(AtomicWrite, ReplacesTheFileBehindASymbolicLink) {
  TempDir dir;
  const std::string real = dir.File("real.txt");
  const std::string link = dir.File("link.txt");
  ASSERT_TRUE(WriteTextFileAtomically(real, "old"));
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteTextFileAtomically(link, "new"));
  struct stat info;
  // lstat looks at the link itself where stat would follow it. A rename onto the link's own name
  // would have left a regular file here and the old text in real.txt.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadText(real), "new");
}

TEST(AtomicWrite, RefusesFoldersAndMissingFolders) {
  TempDir dir;
  const std::string folder = dir.File("folder.png");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // With a file inside, the test also shows that the refused write leaves the folder's contents
  // alone.
  ASSERT_TRUE(WriteTextFileAtomically(folder + "/inside.txt", "x"));
  EXPECT_FALSE(WriteTextFileAtomically(folder, "not a folder"));
  EXPECT_EQ(ReadText(folder + "/inside.txt"), "x");
  EXPECT_FALSE(WriteTextFileAtomically(dir.File("missing/file.txt"), "x"));
  // A path that ends in a slash names no file. The listing below also shows that the refused write
  // to "missing/file.txt" did not create its folder.
  EXPECT_FALSE(WriteTextFileAtomically(dir.path() + "/", "x"));
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"folder.png"});
}

// ".hidden" starts with its only dot, so a search for the last dot finds one at position 0
// although there is no name before it.
TEST(AtomicWrite, HandlesNamesWithoutExtension) {
  TempDir dir;
  for (const char* name : {".hidden", "plain"}) {
    ASSERT_TRUE(WriteTextFileAtomically(dir.File(name), name)) << name;
    EXPECT_EQ(ReadText(dir.File(name)), name);
  }
  EXPECT_EQ(FolderEntries(dir.path()).size(), 2u);
}

// ---- A full disk ---------------------------------------------------------

// Runs write in a child process whose files cannot grow beyond limit bytes,
// as on a full disk; the signal that would kill it is ignored, so writes
// fail with EFBIG. Returns the child's exit code: 0 when write reported
// success, 1 when it reported failure, anything else when it died.
int WriteInChild(rlim_t limit, const std::function<bool()>& write) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    // The limit belongs to the process, so setting it after the fork leaves the test program
    // itself unrestricted.
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    // _exit skips the exit handlers and the flushing of the stdio buffers copied from the parent,
    // whose pending output would otherwise appear twice.
    _exit(write() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  // Adding 100 keeps a death by signal apart from the exit codes 0 and 1: signal 11 gives 111.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

struct DiskWriter {
  const char* name;
  const char* file;
  std::function<bool(const std::string& target)> write;  // writes well over 16 KB
};

std::ostream& operator<<(std::ostream& out, const DiskWriter& w) { return out << w.name; }

// Noise does not compress: a few hundred kilobytes in every format.
ImageData* NoiseHolder() {
  // Built on the first call and shared by every later one. 300 x 300 pixels of 3 bytes are 270,000
  // bytes before compression, far above the 16 KB limit.
  static ImageData* holder = [] {
    // The fixed seed gives the same pixels, and so the same files, on every run.
    std::mt19937 random(3);
    wxImage image = MakeImage(300, 300, [&random](unsigned, unsigned) {
      return Rgb{static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
                 static_cast<unsigned char>(random())};
    });
    auto* made = new ImageData;
    made->SetImage(&image);
    return made;
  }();
  return holder;
}

const DiskWriter kDiskWriters[] = {
    {"FreeImagePng", "image.png", [](const std::string& t) { return SaveImageFile(NoiseHolder(), t.c_str(), 90); }},
    {"FreeImageJpeg", "image.jpg", [](const std::string& t) { return SaveImageFile(NoiseHolder(), t.c_str(), 95); }},
    {"ToolkitPnm", "image.pnm", [](const std::string& t) { return SaveImageFile(NoiseHolder(), t.c_str(), 90); }},
    {"TextFile", "settings.txt",
     [](const std::string& t) { return WriteTextFileAtomically(t, std::string(200000, 'x')); }},
};

// Each test starts with a short previous file under the name that the writer expects, written in
// the parent where no limit applies.
class FullDiskTest : public ::testing::TestWithParam<DiskWriter> {
 protected:
  void SetUp() override {
    target_ = dir_.File(GetParam().file);
    ASSERT_TRUE(WriteTextFileAtomically(target_, "the previous file"));
    NoiseHolder();  // made before the fork, outside the limit
  }
  TempDir dir_;
  std::string target_;
};

// Exactly 1 is expected: the writer has to notice the failed write and report it, while a crash or
// a failed fork gives another number. The parent looks at the folder after the child has ended, so
// the child must have removed its temporary itself.
TEST_P(FullDiskTest, ReportsFailureAndKeepsThePreviousFile) {
  EXPECT_EQ(WriteInChild(16 * 1024, [this] { return GetParam().write(target_); }), 1);
  EXPECT_EQ(ReadText(target_), "the previous file");
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{GetParam().file});
}

// The same child without the limit: the write itself is sound.
TEST_P(FullDiskTest, SucceedsWithRoomToWrite) {
  EXPECT_EQ(WriteInChild(RLIM_INFINITY, [this] { return GetParam().write(target_); }), 0);
  // The previous file has 17 bytes, so this shows that it was replaced, and also that the same
  // output would have run into the limit of the test above.
  EXPECT_GT(ReadBytes(target_).size(), 16u * 1024);
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{GetParam().file});
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest, ::testing::ValuesIn(kDiskWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
