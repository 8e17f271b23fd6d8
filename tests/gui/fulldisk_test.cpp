// The main window's writers on a full disk, simulated by a limit on the
// size of files: "Save settings", Save and Save As report failure and leave
// the previous file as it was; an Undo snapshot that does not fit leaves no
// file. No temporary file is left behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/settingsfile.h"
#include "frame/userprompts.h"
#include "frame/undohistory.h"
#include "imagefiles/imagedata.h"
#include "support/testsupport.h"
#include "support/childprocess.h"
#include "framefixture.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;
using testsupport::ChildReport;
using testsupport::LimitFileSize;
using testsupport::RunInChild;
using testsupport::TempDir;

// The file holds 28 numbers, at least 55 bytes; this is less.
constexpr rlim_t kFullDiskBytes = 24;
const char kPreviousSettings[] = "1\n0\n50";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SettingsFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(directory_.File(kSettingsFileName), std::ios::binary) << kPreviousSettings;
  }

  // The save runs in a child that makes no call to the display: it reads
  // the controls' values and writes the file.
  ChildReport SaveWithLimit(rlim_t bytes) {
    return RunInChild([&](ChildReport& report) {
      if (LimitFileSize(bytes)) report.status = frame_->SaveSettings() ? 0 : 1;
    });
  }

  FreshWorkingDirectory directory_;
  RecordedPrompts prompts_;
  ScopedFrame frame_;
};

TEST_F(SettingsFullDiskTest, SaveFailsAndThePreviousFileStays) {
  EXPECT_EQ(SaveWithLimit(kFullDiskBytes).status, 1);
  EXPECT_EQ(ReadText(directory_.File(kSettingsFileName)), kPreviousSettings);
  EXPECT_EQ(testsupport::FolderEntries(directory_.path()), std::vector<std::string>{kSettingsFileName});
}

// With room to write, the same save replaces the file with all 28 values.
TEST_F(SettingsFullDiskTest, SaveReplacesTheFileWithRoomToWrite) {
  EXPECT_EQ(SaveWithLimit(RLIM_INFINITY).status, 0);
  EXPECT_EQ(ParseSettingsFile(ReadText(directory_.File(kSettingsFileName))).count, kSettingsValueCount);
  EXPECT_EQ(testsupport::FolderEntries(directory_.path()), std::vector<std::string>{kSettingsFileName});
}

// ---- Save and Save As ------------------------------------------------------

// While it lives, no file of this process grows past bytes, as on a full
// disk: writes beyond fail with EFBIG instead of ending the process. The
// limit and the signal's handling are as before afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = signal(SIGXFSZ, SIG_IGN);
    set_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
    // Only the soft limit changes: it can be raised again without privilege.
    const rlimit limit{std::min(bytes, previous_.rlim_max), previous_.rlim_max};
    set_ = set_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (set_) setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  bool set_ = false;
  void (*previousSignal_)(int) = SIG_DFL;
};

// Noise does not compress: about 200 KB in any format, far over the limit.
void WriteNoisyPng(const std::string& path, unsigned seed) {
  std::mt19937 random(seed);
  wxImage image(256, 256, false);
  std::generate(image.GetData(), image.GetData() + 256 * 256 * 3, [&random] { return std::uint8_t(random()); });
  ImageData holder;
  holder.SetImage(&image);
  ASSERT_TRUE(SaveImageFile(&holder, path.c_str(), 100));
}

class SaveFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    photo_ = directory_.File("photo.png");
    ASSERT_NO_FATAL_FAILURE(WriteNoisyPng(photo_, 1));
    photoBytes_ = ReadText(photo_);
    frame_->ShowImageFile(photo_);
    frame_->currentPath = photo_;
    ASSERT_NE(frame_->displayedImage, nullptr);
    // What Save writes must differ from the file, or an intact file would
    // prove nothing.
    std::fill(frame_->displayedImage->GetData(), frame_->displayedImage->GetData() + 3 * 256 * 16, 0);
  }

  // Runs a menu command while the files of this process cannot grow past
  // bytes, and returns the messages the window showed, one a line. Not in
  // a child process: the command writes on a worker under a progress
  // dialog, and a child would talk to the display over its parent's
  // connection.
  std::string CommandWithLimit(void (QuenlorFrame::*command)(wxCommandEvent&), rlim_t bytes) {
    prompts_.messages.clear();
    {
      const FileSizeLimit limit(bytes);
      EXPECT_TRUE(limit.set());
      wxCommandEvent event(wxEVT_MENU);
      (frame_.frame->*command)(event);
    }
    std::string shown;
    for (const frametest::Message& message : prompts_.messages) shown += message.text + "\n";
    return shown;
  }

  FreshWorkingDirectory directory_;
  RecordedPrompts prompts_;
  ScopedFrame frame_;
  std::string photo_;
  std::string photoBytes_;
};

TEST_F(SaveFullDiskTest, SaveReportsTheFailureAndKeepsThePreviousFile) {
  EXPECT_EQ(CommandWithLimit(&QuenlorFrame::OnSave, 16 * 1024), "Can not save the image\n");
  EXPECT_TRUE(ReadText(photo_) == photoBytes_) << "the file was changed by a save that could not complete";
  EXPECT_EQ(testsupport::FolderEntries(directory_.path()), std::vector<std::string>{"photo.png"});
}

TEST_F(SaveFullDiskTest, SaveReplacesTheFileWithRoomToWrite) {
  EXPECT_EQ(CommandWithLimit(&QuenlorFrame::OnSave, RLIM_INFINITY), "");
  EXPECT_FALSE(ReadText(photo_) == photoBytes_);
  std::unique_ptr<ImageData> saved = LoadImageFile(photo_.c_str());
  ASSERT_TRUE(saved && saved->GetImage()->IsOk());
  EXPECT_EQ(saved->GetImage()->GetRed(5, 5), 0);
  EXPECT_EQ(testsupport::FolderEntries(directory_.path()), std::vector<std::string>{"photo.png"});
}

TEST_F(SaveFullDiskTest, SaveAsReportsTheFailureAndKeepsTheFileItWouldReplace) {
  const std::string copy = directory_.File("copy.png");
  ASSERT_NO_FATAL_FAILURE(WriteNoisyPng(copy, 2));
  const std::string copyBytes = ReadText(copy);
  SetFileChooser([&copy](wxFileDialog&) {
    wxArrayString chosen;
    chosen.Add(wxString(copy));
    return chosen;
  });
  const std::string shown = CommandWithLimit(&QuenlorFrame::OnSaveAs, 16 * 1024);
  SetFileChooser(nullptr);
  EXPECT_EQ(shown, "Can not save the image\n");
  EXPECT_TRUE(ReadText(copy) == copyBytes);
  EXPECT_EQ(testsupport::FolderEntries(directory_.path()), (std::vector<std::string>{"copy.png", "photo.png"}));
}

// ---- Undo snapshots --------------------------------------------------------

class UndoSnapshotFullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(3);
    wxImage image(256, 256, false);  // 192 KB as a bitmap file
    std::generate(image.GetData(), image.GetData() + 256 * 256 * 3, [&random] { return std::uint8_t(random()); });
    holder_.SetImage(&image);
  }

  // The snapshot goes to the system's temporary folder: here, a fresh one.
  ChildReport SnapshotWithLimit(rlim_t bytes) {
    return RunInChild([&](ChildReport& report) {
      setenv("TMPDIR", folder_.path().c_str(), 1);
      if (!LimitFileSize(bytes)) return;
      const wxString path = WriteUndoSnapshot(&holder_).path;
      report.status = path.empty() ? 1 : 0;
      std::snprintf(report.text, sizeof report.text, "%s", path.utf8_str().data());
    });
  }

  TempDir folder_;
  ImageData holder_;
};

TEST_F(UndoSnapshotFullDiskTest, FailsAndLeavesNoFile) {
  EXPECT_EQ(SnapshotWithLimit(16 * 1024).status, 1);
  EXPECT_EQ(testsupport::FolderEntries(folder_.path()), std::vector<std::string>{});
}

TEST_F(UndoSnapshotFullDiskTest, WritesTheWholeImageWithRoomToWrite) {
  const ChildReport report = SnapshotWithLimit(RLIM_INFINITY);
  ASSERT_EQ(report.status, 0);
  EXPECT_EQ(testsupport::FolderEntries(folder_.path()).size(), 1u);
  std::unique_ptr<ImageData> back = LoadImageFile(report.text);
  ASSERT_TRUE(back && back->GetImage()->IsOk());
  EXPECT_EQ(back->GetImage()->GetWidth(), 256);
}

}  // namespace
