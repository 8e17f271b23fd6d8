// The copies behind Undo are the photographer's photo: a copy that is no
// longer what was written (cut by a byte, replaced by an image of another
// size or by another photo of the same size and length, garbled, deleted) is refused with a message, and the photo and its
// Undo entry stay, so that Save afterwards writes the photo and never a
// black picture. A copy that cannot be written whole stops "Filter image"
// before anything changes, and leaves no file behind.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include "framefixture.h"
#include "imagefiles/imagedata.h"
#include "photoframefixture.h"

namespace {

using frametest::kOpenedPhoto;
using frametest::Pixels;
using frametest::Press;
using frametest::ReadFile;
using frametest::SendMenu;
using frametest::WriteFile;

const char kUndoFailed[] =
    "Undo failed: the copy of the earlier image can no longer be read, so the image stays as it is.";

// Files of this process cannot grow beyond bytes while the object lives, as
// on a full disk: writes past the limit fail (EFBIG) instead of ending the
// process. Only the soft limit changes, so that any user may restore it.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) : previousSignal_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limited{bytes, previous_.rlim_max};
    applied_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousSignal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool applied() const { return applied_; }

 private:
  rlimit previous_{};
  sighandler_t previousSignal_;
  bool applied_ = false;
};

class UndoSnapshotTest : public frametest::PhotoFrameTest {
 protected:
  UndoSnapshotTest() {
    // A lossless copy of the photograph, so that what Save writes can be
    // compared pixel for pixel.
    const std::unique_ptr<ImageData> holder = LoadImageFile(kOpenedPhoto);
    EXPECT_TRUE(SaveImageFile(holder.get(), photo.c_str(), 100));
    frametest::Pump();
  }

  // Opens the photo and filters it once; the filtered pixels.
  std::vector<unsigned char> OpenAndFilter() {
    files.Choose({photo});
    OpenPhoto();
    EXPECT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
    Press(frame->FilterImageButton);
    EXPECT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
    return frame->displayedImage != nullptr ? Pixels(*frame->displayedImage) : std::vector<unsigned char>();
  }

  const std::string photo = directory.File("łąka.png");
  frametest::FreshTemporaryFolder temporary;
};

struct SnapshotDamage {
  const char* what;
  bool fileStays;
  std::function<void(const std::string& snapshot)> apply;
};

// The photograph turned by a quarter: 1512 x 2268 pixels, whose bitmap file
// has exactly as many bytes as the photograph's own.
void WriteTurnedPhoto(const std::string& path) {
  const std::unique_ptr<ImageData> flower = LoadImageFile(kOpenedPhoto);
  ASSERT_TRUE(flower && flower->GetImage()->IsOk());
  const wxImage turned = flower->GetImage()->Rotate90();
  ImageData holder;
  holder.SetImage(&turned);
  const std::string written = path + ".new.bmp";
  ASSERT_TRUE(SaveImageFile(&holder, written.c_str(), 100));
  ASSERT_EQ(ReadFile(written).size(), ReadFile(path).size());
  ASSERT_TRUE(wxRenameFile(written, path, true));
}

// Another photograph, scaled to the copy's size and written over the copy
// in place (the same file): the same size and the same length, other pixels.
void WriteAnotherPhotoInPlace(const std::string& path) {
  const std::string copied = ReadFile(path);
  const std::unique_ptr<ImageData> copy = LoadImageFile(path.c_str());
  ASSERT_TRUE(copy && copy->GetImage()->IsOk());
  const std::unique_ptr<ImageData> room = LoadImageFile(testsupport::PhotoPath("jxl/hdr_room.png").c_str());
  ASSERT_TRUE(room && room->GetImage()->IsOk());
  const wxImage scaled = room->GetImage()->Scale(copy->GetImage()->GetWidth(), copy->GetImage()->GetHeight());
  ImageData holder;
  holder.SetImage(&scaled);
  const std::string other = path + ".other.bmp";
  ASSERT_TRUE(SaveImageFile(&holder, other.c_str(), 100));
  const std::string bytes = ReadFile(other);
  ASSERT_TRUE(wxRemoveFile(other));
  ASSERT_EQ(bytes.size(), copied.size());
  ASSERT_NE(bytes, copied);
  WriteFile(path, bytes);
}

TEST_F(UndoSnapshotTest, ACopyThatIsNoLongerWhatWasWrittenKeepsThePhotoAndItsEntry) {
  const SnapshotDamage cases[] = {
      {"cut by one byte", true, [](const std::string& s) { ASSERT_EQ(truncate(s.c_str(), ReadFile(s).size() - 1), 0); }},
      {"of another size, as long", true, WriteTurnedPhoto},
      {"another photo of the same size and length, written in place", true, WriteAnotherPhotoInPlace},
      {"of another size and length", true,
       [](const std::string& s) {
         wxImage small(64, 48, true);
         ImageData holder;
         holder.SetImage(&small);
         ASSERT_TRUE(SaveImageFile(&holder, s.c_str(), 100));
       }},
      {"garbled", true, [](const std::string& s) { WriteFile(s, std::string(ReadFile(s).size(), '\0')); }},
      {"deleted", false, [](const std::string& s) { ASSERT_TRUE(wxRemoveFile(s)); }},
  };
  for (const SnapshotDamage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> filtered = OpenAndFilter();
    ASSERT_EQ(frame->undoHistory.Count(), 1u);
    const wxString snapshot = *frame->undoHistory.Last();
    c.apply(snapshot.utf8_string());
    prompts.messages.clear();

    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kUndoFailed);
    EXPECT_EQ(prompts.messages[0].caption, "Error");
    EXPECT_TRUE(Pixels(*frame->displayedImage) == filtered) << "the filtered photo was replaced";
    EXPECT_GT(frame->ShownSize().GetWidth(), 0);
    EXPECT_EQ(frame->undoHistory.Count(), 1u);
    EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
    EXPECT_EQ(wxFileExists(snapshot), c.fileStays);

    // Save writes the photo as it is shown: the filtered one.
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
    EXPECT_EQ(prompts.messages.size(), 1u);
    const std::unique_ptr<ImageData> saved = LoadImageFile(photo.c_str());
    ASSERT_TRUE(saved && saved->GetImage()->IsOk());
    EXPECT_TRUE(Pixels(*saved->GetImage()) == filtered) << "Save did not write the photo shown";
  }
}

TEST_F(UndoSnapshotTest, AnIntactCopyStillBringsThePhotoBack) {
  files.Choose({photo});
  OpenPhoto();
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);
  OpenAndFilter();
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(Pixels(*frame->displayedImage) == opened);
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_EQ(temporary.Entries(), std::vector<std::string>{});
}

TEST_F(UndoSnapshotTest, ACopyThatCannotBeWrittenWholeStopsFilterImageAndLeavesNothing) {
  files.Choose({photo});
  OpenPhoto();
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);
  {
    // The photo's copy is 10 MB; the disk takes 64 kB.
    FullDisk full(64 * 1024);
    ASSERT_TRUE(full.applied());
    Press(frame->FilterImageButton);
  }
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Error, can't save temporary file!");
  EXPECT_EQ(prompts.messages[0].caption, "Save temporary file");
  EXPECT_TRUE(Pixels(*frame->displayedImage) == opened) << "the filter ran without a copy for Undo";
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_FALSE(frame->UndoMenuItem->IsEnabled());
  EXPECT_EQ(temporary.Entries(), std::vector<std::string>{});
}

}  // namespace
