// The file commands, "Filter image" and Undo on a real photograph: what the
// view shows, what is written, and that the temporary files behind Undo go.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>

#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"
#include "frame/zoom.h"
#include "imagefiles/imagedata.h"

namespace {

using frametest::Pixels;
using frametest::SendMenu;
using frametest::Press;

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// The photo is 2268 x 1512 pixels, and the expected sizes below are derived from that. The two
// tests that use Save open a copy in their own working directory instead, so this shared file is
// not written to.
const char kPhoto[] = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

// Each test gets a shown window, with the message boxes, the file dialog and the JPEG quality
// question answered by the test instead of a user. A test sets the answer first (Choose or Open
// for paths, qualityAnswer and chosenQuality for the quality), then sends the menu or button event
// and looks at the frame, the recorded prompts and the files on disk.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() {
    // Takes the place of the modal quality dialog, which would otherwise wait for a user. The
    // callback captures this fixture, so it must not stay installed after the fixture is gone.
    SetJpegQualityAsker([this](wxWindow*, int* quality) {
      ++qualityQuestions;
      // The value passed in is the preset the dialog would show; it has to be noted before the
      // next statement overwrites it with the answer.
      presetQuality = *quality;
      *quality = chosenQuality;
      return qualityAnswer;
    });
    // filterSettings is global and outlives a test, so settings left by an earlier test would
    // change what the filter runs here produce.
    filterSettings = FilterSettings();
    frame->Show();
    frametest::Pump();
  }
  // The destructor body runs before the members are destroyed, so the callback is gone before the
  // counters it writes to.
  ~FileCommandsTest() override { SetJpegQualityAsker(nullptr); }

  // The ASSERT ends this helper but not the test that called it. A test that depends on the opened
  // image therefore still checks the frame itself.
  void Open(const std::vector<std::string>& paths) { ASSERT_TRUE(files.Open(frame.frame, paths)); }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // frame goes while the prompts are still recorded and the working directory object still exists.
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  frametest::FileChoices files;
  int qualityQuestions = 0;
  // -1 is no JPEG quality, so it shows that the question has not been asked yet.
  int presetQuality = -1;
  // Differs from the preset of 90 on purpose: only then can a written file show which of the two
  // values was used.
  int chosenQuality = 75;
  int qualityAnswer = wxID_OK;
};

// The broken file in the middle gets its row like the others. No message is expected for it,
// because only the first row's image is loaded into the view here.
TEST_F(FileCommandsTest, OpenShowsTheFirstFileAndEnablesTheImageControls) {
  const std::string broken = directory.File("broken.jpg");
  frametest::WriteFile(broken, "not an image");
  Open({kPhoto, broken, kPhoto});

  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 3);
  EXPECT_EQ(frame->selectedRow, 0);
  ASSERT_NE(frame->displayedImage, nullptr);
  ASSERT_TRUE(frame->displayedImage->IsOk());
  EXPECT_EQ(frame->displayedImage->GetWidth(), 2268);
  EXPECT_EQ(frame->displayedImage->GetHeight(), 1512);
  EXPECT_EQ(frame->currentPath, wxString(kPhoto));
  // The zoom picked on opening is not fixed by this test. It is read back from the slider, and the
  // expected size is computed from it with ZoomedLength.
  const int zoom = frame->ZoomSlider->GetValue();
  EXPECT_EQ(frame->ShownSize(),
            wxSize(imageview::ZoomedLength(2268, zoom), imageview::ZoomedLength(1512, zoom)));
  // The divider of the comparison view starts in the middle of the zoomed image, so it depends on
  // the shown size and not on the size of the photo.
  EXPECT_EQ(frame->dividerX, frame->ShownSize().GetWidth() / 2);
  ASSERT_NE(frame->originalImage, nullptr);
  EXPECT_EQ(Pixels(*frame->originalImage), Pixels(*frame->displayedImage));
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());
  EXPECT_TRUE(frame->FilterAllImagesButton->IsEnabled());
  EXPECT_TRUE(frame->SaveAsMenuItem->IsEnabled());
  EXPECT_TRUE(frame->CloseFileMenuItem->IsEnabled());
  EXPECT_FALSE(frame->UndoMenuItem->IsEnabled());
  EXPECT_TRUE(prompts.messages.empty());

  // Releasing the zoom slider rescales the view by the zoom rule.
  frame->ZoomSlider->SetValue(33);
  // SetValue moves the slider without sending an event, so the release has to be sent by hand
  // before the view rescales.
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 33);
  release.SetEventObject(frame->ZoomSlider);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  // Zoomed lengths are rounded down: 2268 * 33 / 100 = 748.44 gives 748, and 1512 * 33 / 100 =
  // 498.96 gives 498, not 499.
  EXPECT_EQ(frame->ShownSize(), wxSize(748, 498));
  frametest::SaveScreenshot(frame.frame, directory.File("photo-shown.png"));
  // If the variable is set, its value is the path of a second screenshot, which can lie outside
  // the test's working directory and so be looked at afterwards.
  if (const char* keep = getenv("QUENLOR_SCREENSHOT")) {
    frametest::SaveScreenshot(frame.frame, keep);
  }
}

TEST_F(FileCommandsTest, AnUnreadableFileOrZoomZeroGivesAnEmptyViewAndNoCrash) {
  const std::string broken = directory.File("broken.png");
  // These are the first four bytes of the PNG signature followed by plain text, so a check of the
  // first bytes alone would take it for a PNG.
  frametest::WriteFile(broken, "\x89PNG but not really");
  Open({broken});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
  // An unreadable file leaves an image object that is not Ok, whereas closing the last file leaves
  // a null pointer. Code that uses displayedImage has to deal with both.
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->displayedImage->IsOk());
  EXPECT_EQ(frame->ShownSize(), wxSize(0, 0));
  Press(frame->FilterImageButton);  // nothing to filter
  EXPECT_FALSE(frame->undoHistory.HasItems());
  // Refresh only marks the panel for repainting. The event loop has to run for the paint handler
  // to meet the empty image.
  frame->ImagePanel->Refresh();
  frametest::Pump();
  // The empty view is explained when it is shown, and again by "Filter
  // image".
  const std::string why = "broken.png cannot be read: it is not an image file in a format that can be read.";
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].text, why);
  EXPECT_EQ(prompts.messages[1].text, why);
  // Cleared so that the check at the end covers only the zoom steps that follow.
  prompts.messages.clear();

  Open({kPhoto});
  // The slider at 0 but not yet released: the image is still shown, and
  // the mouse over it counts a zoom of 0 as 1 %.
  frame->ZoomSlider->SetValue(0);
  // No release event has been sent, so the slider reads 0 while the view still has its former
  // size. The handler must not divide by that 0: with 1 % instead, x = 3 maps to 3 * 100 / 1 =
  // 300.
  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = 3;
  move.m_y = 4;
  frame->ImagePanel->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(frame->mouseImageX, 300);
  // Now the 0 takes effect and the view shrinks to nothing, although the image stays loaded.
  // Painting in that state must bring up no message.
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 0);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(frame->ShownSize(), wxSize(0, 0));
  frame->ImagePanel->Refresh();
  frametest::Pump();
  EXPECT_TRUE(prompts.messages.empty());
}

// An empty list of paths stands for a cancelled file dialog. Comparing the pointers, not the
// pixels, shows that the image was not even loaded anew.
TEST_F(FileCommandsTest, CancelledOpenKeepsEverything) {
  Open({kPhoto});
  const wxImage* shown = frame->displayedImage;
  Open({});
  EXPECT_EQ(frame->displayedImage, shown);
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
}

TEST_F(FileCommandsTest, FilterImageThenUndoBringsBackEachImageAndDeletesItsFile) {
  Open({kPhoto});
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);

  Press(frame->FilterImageButton);
  ASSERT_TRUE(frame->undoHistory.HasItems()) << "the filter run did not succeed";
  // Last() leads to the path of the newest undo file. The path is copied, because it is still
  // needed after Undo has removed the entry.
  const wxString firstFile = *frame->undoHistory.Last();
  const std::vector<unsigned char> once = Pixels(*frame->displayedImage);
  EXPECT_NE(once, opened);
  EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
  struct stat info {};
  ASSERT_EQ(stat(firstFile.c_str(), &info), 0);
  // The undo file holds the user's picture, so only its owner may read or write it: mode 0600,
  // with no bits for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The second run starts from the result of the first, so there are now two undo files, holding
  // the opened image and the once filtered one.
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 2u);
  const wxString secondFile = *frame->undoHistory.Last();
  EXPECT_NE(Pixels(*frame->displayedImage), once);

  // Undo goes from the newest entry to the oldest. The first step restores the once filtered image
  // and deletes secondFile, while firstFile is still needed for the next step.
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_EQ(Pixels(*frame->displayedImage), once);
  EXPECT_FALSE(wxFileExists(secondFile));
  EXPECT_TRUE(wxFileExists(firstFile));
  EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());

  // With the last entry used up, the opened pixels are back and there is nothing left to compare
  // them with, so Undo, the compare view and its check box are all off.
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_EQ(Pixels(*frame->displayedImage), opened);
  EXPECT_FALSE(wxFileExists(firstFile));
  EXPECT_FALSE(frame->UndoMenuItem->IsEnabled());
  EXPECT_FALSE(frame->compareView);
  EXPECT_FALSE(frame->PreviewOriginalImageCheckBox->IsEnabled());
  // The path of the file is still the opened one, for Save.
  EXPECT_EQ(frame->currentPath, wxString(kPhoto));
}

TEST_F(FileCommandsTest, ClosingTheWindowOrSelectingARowDeletesTheUndoFiles) {
  Open({kPhoto, kPhoto});
  Press(frame->FilterImageButton);
  ASSERT_TRUE(frame->undoHistory.HasItems());
  const wxString kept = *frame->undoHistory.Last();
  // The event names row 1, column 1. That row holds the same photo, yet choosing it still ends the
  // undo history, since the history belongs to the image that was shown before.
  wxGridEvent select(frame->ImagesGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->ImagesGrid, 1, 1);
  frame->ImagesGrid->GetEventHandler()->ProcessEvent(select);
  EXPECT_EQ(frame->selectedRow, 1);
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_FALSE(wxFileExists(kept));

  Press(frame->FilterImageButton);
  ASSERT_TRUE(frame->undoHistory.HasItems());
  const wxString older = *frame->undoHistory.Last();
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 2u);
  const wxString newer = *frame->undoHistory.Last();
  ASSERT_TRUE(wxFileExists(older));
  ASSERT_TRUE(wxFileExists(newer));
  // The window is destroyed here with two undo files pending, to see that its teardown deletes
  // both and not just the newest. The pointer is then cleared, because the window no longer
  // exists.
  frametest::DestroyFrame(frame.frame);
  frame.frame = nullptr;
  EXPECT_FALSE(wxFileExists(older));
  EXPECT_FALSE(wxFileExists(newer));
}

// Closing the last file resets more than the picture: the zoom has no value, the path and the
// metadata are empty, and the controls that need an image are disabled.
TEST_F(FileCommandsTest, CloseFileOnTheLastRowEmptiesTheView) {
  Open({kPhoto});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 0);
  EXPECT_EQ(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->shownZoom.has_value());
  EXPECT_EQ(frame->ShownSize(), wxSize(0, 0));
  EXPECT_TRUE(frame->currentPath.empty());
  EXPECT_EQ(frame->MetaDataGrid->GetNumberRows(), 0);
  EXPECT_FALSE(frame->FilterImageButton->IsEnabled());
  EXPECT_FALSE(frame->SaveAsMenuItem->IsEnabled());
  EXPECT_FALSE(frame->CloseFileMenuItem->IsEnabled());
  EXPECT_FALSE(frame->PreviewOriginalImageCheckBox->GetValue());
}

// Closing row 0 moves the rows behind it up, so the selection stays at 0 but now stands for the
// former row 1, whose image has to be loaded.
TEST_F(FileCommandsTest, CloseFileWithRowsLeftShowsTheNextAndKeepsTheControls) {
  Open({kPhoto, kPhoto, kPhoto});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  EXPECT_EQ(frame->selectedRow, 0);
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(2268, 1512));
  EXPECT_EQ(frame->currentPath, wxString(kPhoto));
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());
  EXPECT_TRUE(frame->CloseFileMenuItem->IsEnabled());
}

// One file name given to "Save as". The answer matters only where the quality is asked, and saved
// decides both whether the file must exist and which message must appear.
struct SaveAsCase {
  const char* name;
  bool asksQuality;
  int answer;
  bool saved;
};

// The ending is compared without regard to case, so photo.JPG asks, while .jpeg does not ask even
// though it is a JPEG name too.
TEST_F(FileCommandsTest, SaveAsAsksTheJpegQualityOnlyForJpgNames) {
  Open({kPhoto});
  const SaveAsCase cases[] = {
      {"photo.JPG", true, wxID_OK, true},
      {"photo.jpeg", false, wxID_OK, true},
      {"photo.png", false, wxID_OK, true},
      {"cancelled.jpg", true, wxID_CANCEL, false},
      // The worker's failed write is told on the GUI thread as before.
      {"no such folder/photo.jpeg", false, wxID_OK, false},
  };
  for (const SaveAsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so the counter, the answer and the recorded messages are
    // set anew for each of them.
    qualityQuestions = 0;
    qualityAnswer = c.answer;
    prompts.messages.clear();
    const std::string target = directory.File(c.name);
    files.Choose({target});
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
    EXPECT_EQ(qualityQuestions, c.asksQuality ? 1 : 0);
    if (c.asksQuality) {
      EXPECT_EQ(presetQuality, 90);
    }
    EXPECT_EQ(wxFileExists(target), c.saved);
    // Exactly one message comes in every case. A cancelled quality question is told in the same
    // words as a failed write.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, c.saved ? "Image saved successfully" : "Can not save the image");
  }
  // The JPEG was written at the quality chosen in the dialog (75), not at
  // the preset: the same holder saved at 75 gives the same bytes.
  const std::string reference = directory.File("reference.jpg");
  ASSERT_TRUE(SaveImageFile(frame->displayedImageData.get(), reference.c_str(), 75));
  const std::string atNinety = directory.File("ninety.jpg");
  ASSERT_TRUE(SaveImageFile(frame->displayedImageData.get(), atNinety.c_str(), 90));
  const std::string written = frametest::ReadFile(directory.File("photo.JPG"));
  EXPECT_EQ(written, frametest::ReadFile(reference));
  // Without this check the equality above would prove little: it shows that the quality really
  // changes the bytes for this photo.
  EXPECT_NE(written, frametest::ReadFile(atNinety));
}

// No file has been opened, so there is no image at all. The command must report that and must not
// leave an empty file behind.
TEST_F(FileCommandsTest, SaveWithoutAnImageShowsTheFailure) {
  files.Choose({directory.File("nothing.png")});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, "Error");
  EXPECT_EQ(qualityQuestions, 0);
  EXPECT_FALSE(wxFileExists(directory.File("nothing.png")));
}

TEST_F(FileCommandsTest, SaveThatCannotWriteSaysSo) {
  const std::string album = directory.File("album");
  ASSERT_EQ(mkdir(album.c_str(), 0700), 0);
  const std::string copy = album + "/kopia.jpg";
  // The photo is copied into the folder because Save writes to the path of the opened file, and
  // that path has to become unwritable during the test.
  frametest::WriteFile(copy, frametest::ReadFile(kPhoto));
  Open({copy});
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  // The folder goes while the photo is shown: there is nowhere to write.
  ASSERT_EQ(unlink(copy.c_str()), 0);
  // rmdir removes only empty folders, which is why the copy is unlinked first.
  ASSERT_EQ(rmdir(album.c_str()), 0);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Can not save the image");
  EXPECT_EQ(prompts.messages[0].caption, "Error");
  // Save must not create the folder again to get its file written.
  EXPECT_FALSE(wxDirExists(album));
}

TEST_F(FileCommandsTest, SaveWritesTheShownImageToItsFile) {
  // PNG is lossless, so the saved pixels can be compared exactly with the shown ones. A JPEG copy
  // would differ from them even after a correct save.
  const std::string copy = directory.File("copy.png");
  {
    std::unique_ptr<ImageData> holder = LoadImageFile(kPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), copy.c_str(), 100));
  }
  Open({copy});
  Press(frame->FilterImageButton);
  const std::vector<unsigned char> filtered = Pixels(*frame->displayedImage);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
  // The file is read from disk again, so the comparison covers what was written and not what the
  // frame holds in memory.
  std::unique_ptr<ImageData> back = LoadImageFile(copy.c_str());
  ASSERT_TRUE(back->GetImage()->IsOk());
  EXPECT_EQ(Pixels(*back->GetImage()), filtered);
}

}  // namespace
