// The file commands, "Filter image" and Undo on a real photograph: what the
// view shows, what is written, and that the temporary files behind Undo go.
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/aui/auibook.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#include "cameraphoto.h"
#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"
#include "frame/zoom.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "support/guitestsupport.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

const char kPhoto[] = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

std::vector<unsigned char> Pixels(const wxImage& image) {
  const unsigned char* data = image.GetData();
  return std::vector<unsigned char>(data, data + image.GetWidth() * image.GetHeight() * 3);
}

bool SendMenu(QuenlorFrame* frame, long id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  return frame->GetEventHandler()->ProcessEvent(event);
}

void Press(wxButton* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// Compares a photograph's pixels without EXPECT_EQ, whose failure message
// would list every one of a 24 MP photograph's 72 million samples.
bool HasPixels(const wxImage* image, const std::vector<unsigned char>& pixels) {
  return image != nullptr && image->IsOk() &&
         static_cast<std::size_t>(image->GetWidth()) * image->GetHeight() * 3 == pixels.size() &&
         std::memcmp(image->GetData(), pixels.data(), pixels.size()) == 0;
}

// Dates a file back to 2001, so that a rewrite shows in its time stamp.
void AgeFile(const std::string& path) {
  const utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(utime(path.c_str(), &old), 0) << path;
}

time_t ModificationTime(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

// A real click of the mouse on a cell of the images grid, as the user
// makes it (the "Images" page must be shown).
void ClickCell(wxGrid* grid, int row, int col) {
  grid->MakeCellVisible(row, col);
  frametest::Pump();
  const wxRect cell = grid->CellToRect(row, col);
  int x = 0;
  int y = 0;
  grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
  const wxPoint screen = grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
  wxUIActionSimulator simulator;
  simulator.MouseMove(screen);
  frametest::Pump();
  simulator.MouseClick();
  frametest::Pump();
}

// Every log record that reaches the active log target while it lives,
// including those of worker threads, which arrive when the GUI thread
// flushes them.
class RecordingLog : public wxLog {
 public:
  RecordingLog() : previous_(wxLog::SetActiveTarget(this)) {}
  ~RecordingLog() override { wxLog::SetActiveTarget(previous_); }
  std::vector<std::string> Records() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }

 protected:
  void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(message.utf8_string());
  }

 private:
  wxLog* previous_;
  std::mutex mutex_;
  std::vector<std::string> records_;
};

class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() {
    SetFileChooser([this](wxFileDialog&) { return nextChoice; });
    SetJpegQualityAsker([this](wxWindow*, int* quality) {
      ++qualityQuestions;
      presetQuality = *quality;
      *quality = chosenQuality;
      return qualityAnswer;
    });
    filterSettings = FilterSettings();
    frame->Show();
    frametest::Pump();
  }
  ~FileCommandsTest() override {
    SetFileChooser(nullptr);
    SetJpegQualityAsker(nullptr);
  }

  void Open(const std::vector<std::string>& paths) {
    nextChoice.Clear();
    // The file dialog hands over the names that lie on disk as UTF-8.
    for (const std::string& path : paths) nextChoice.Add(wxString::FromUTF8(path));
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_OPENFILEMENUITEM));
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  wxArrayString nextChoice;
  int qualityQuestions = 0;
  int presetQuality = -1;
  int chosenQuality = 75;
  int qualityAnswer = wxID_OK;
};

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
  const int zoom = frame->ZoomSlider->GetValue();
  ASSERT_TRUE(frame->displayedBitmap->IsOk());
  EXPECT_EQ(frame->displayedBitmap->GetWidth(), imageview::ZoomedLength(2268, zoom));
  EXPECT_EQ(frame->ImagePanel->GetSize(), frame->displayedBitmap->GetSize());
  EXPECT_EQ(frame->dividerX, frame->displayedBitmap->GetWidth() / 2);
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
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 33);
  release.SetEventObject(frame->ZoomSlider);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(frame->displayedBitmap->GetSize(), wxSize(748, 498));
  EXPECT_EQ(frame->ImagePanel->GetSize(), wxSize(748, 498));
  frametest::SaveScreenshot(frame.frame, directory.File("photo-shown.png"));
  if (const char* keep = getenv("QUENLOR_SCREENSHOT")) {
    frametest::SaveScreenshot(frame.frame, keep);
  }
}

TEST_F(FileCommandsTest, AnUnreadableFileOrZoomZeroGivesAnEmptyViewAndNoCrash) {
  const std::string broken = directory.File("broken.png");
  frametest::WriteFile(broken, "\x89PNG but not really");
  Open({broken});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->displayedImage->IsOk());
  EXPECT_EQ(frame->ImagePanel->GetSize(), wxSize(0, 0));
  Press(frame->FilterImageButton);  // nothing to filter
  EXPECT_FALSE(frame->undoHistory.HasItems());
  frame->ImagePanel->Refresh();
  frametest::Pump();

  Open({kPhoto});
  frame->ZoomSlider->SetValue(0);
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 0);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(frame->ImagePanel->GetSize(), wxSize(0, 0));
  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = 3;
  move.m_y = 4;
  frame->ImagePanel->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(frame->mouseImageX, 300);  // a zoom of 0 counts as 1 %
  frametest::Pump();
  EXPECT_TRUE(prompts.messages.empty());
}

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
  const wxString firstFile = *frame->undoHistory.Last();
  const std::vector<unsigned char> once = Pixels(*frame->displayedImage);
  EXPECT_NE(once, opened);
  EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
  struct stat info {};
  ASSERT_EQ(stat(firstFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 2u);
  const wxString secondFile = *frame->undoHistory.Last();
  EXPECT_NE(Pixels(*frame->displayedImage), once);

  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_EQ(Pixels(*frame->displayedImage), once);
  EXPECT_FALSE(wxFileExists(secondFile));
  EXPECT_TRUE(wxFileExists(firstFile));
  EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());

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
  frametest::DestroyFrame(frame.frame);
  frame.frame = nullptr;
  EXPECT_FALSE(wxFileExists(older));
  EXPECT_FALSE(wxFileExists(newer));
}

TEST_F(FileCommandsTest, CloseFileOnTheLastRowEmptiesTheView) {
  Open({kPhoto});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 0);
  EXPECT_EQ(frame->displayedImage, nullptr);
  EXPECT_EQ(frame->displayedBitmap, nullptr);
  EXPECT_EQ(frame->ImagePanel->GetSize(), wxSize(0, 0));
  EXPECT_TRUE(frame->currentPath.empty());
  EXPECT_EQ(frame->MetaDataGrid->GetNumberRows(), 0);
  EXPECT_FALSE(frame->FilterImageButton->IsEnabled());
  EXPECT_FALSE(frame->SaveAsMenuItem->IsEnabled());
  EXPECT_FALSE(frame->CloseFileMenuItem->IsEnabled());
  EXPECT_FALSE(frame->PreviewOriginalImageCheckBox->GetValue());
}

TEST_F(FileCommandsTest, CloseFileWithRowsLeftKeepsTheControls) {
  Open({kPhoto, kPhoto, kPhoto});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  EXPECT_EQ(frame->displayedImage, nullptr);
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());
}

struct SaveAsCase {
  const char* name;
  bool asksQuality;
  int answer;
  bool saved;
};

TEST_F(FileCommandsTest, SaveAsAsksTheJpegQualityOnlyForJpgNames) {
  Open({kPhoto});
  const SaveAsCase cases[] = {
      {"photo.JPG", true, wxID_OK, true},
      {"photo.jpeg", false, wxID_OK, true},
      {"photo.png", false, wxID_OK, true},
      {"cancelled.jpg", true, wxID_CANCEL, false},
  };
  for (const SaveAsCase& c : cases) {
    SCOPED_TRACE(c.name);
    qualityQuestions = 0;
    qualityAnswer = c.answer;
    prompts.messages.clear();
    const std::string target = directory.File(c.name);
    nextChoice.Clear();
    nextChoice.Add(target);
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
    EXPECT_EQ(qualityQuestions, c.asksQuality ? 1 : 0);
    if (c.asksQuality) {
      EXPECT_EQ(presetQuality, 90);
    }
    EXPECT_EQ(wxFileExists(target), c.saved);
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
  EXPECT_NE(written, frametest::ReadFile(atNinety));
}

TEST_F(FileCommandsTest, SaveWithoutAnImageShowsTheFailure) {
  nextChoice.Add(directory.File("nothing.png"));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, "Error");
  EXPECT_EQ(qualityQuestions, 0);
  EXPECT_FALSE(wxFileExists(directory.File("nothing.png")));
}

TEST_F(FileCommandsTest, SaveWritesTheShownImageToItsFile) {
  const std::string copy = directory.File("copy.png");
  {
    std::unique_ptr<ImageData> holder = LoadImageFile(kPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), copy.c_str(), 100));
  }
  Open({copy});
  Press(frame->FilterImageButton);
  const std::vector<unsigned char> filtered = Pixels(*frame->displayedImage);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
  std::unique_ptr<ImageData> back = LoadImageFile(copy.c_str());
  ASSERT_TRUE(back->GetImage()->IsOk());
  EXPECT_EQ(Pixels(*back->GetImage()), filtered);
}

TEST_F(FileCommandsTest, UndoWhoseTemporaryFileIsGoneKeepsTheShownPhotoAndSaysSo) {
  const std::string photo = directory.File("łąka.jpg");
  cameraphoto::CopyPhotoTo(photo);
  Open({photo});
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  const std::vector<unsigned char> filtered = Pixels(*frame->displayedImage);
  // A cleaner of the temporary folder got there first.
  ASSERT_TRUE(wxRemoveFile(*frame->undoHistory.Last()));

  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_TRUE(HasPixels(frame->displayedImage, filtered)) << "the filtered photograph is gone";
  ASSERT_TRUE(frame->displayedBitmap != nullptr && frame->displayedBitmap->IsOk());
  EXPECT_EQ(frame->undoHistory.Count(), 1u);
  EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            "Undo failed: the copy of the earlier image can no longer be read, so the image stays as it is.");
  EXPECT_EQ(prompts.messages[0].caption, "Error");
  EXPECT_TRUE(prompts.messages[0].style & wxICON_ERROR);

  // The filtered photograph can still be saved.
  AgeFile(photo);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
  EXPECT_GT(ModificationTime(photo), 1000000000);
  EXPECT_EQ(prompts.messages.size(), 1u);
  const std::unique_ptr<ImageData> saved = LoadImageFile(photo.c_str());
  ASSERT_TRUE(saved->GetImage()->IsOk());
  EXPECT_EQ(saved->GetImage()->GetSize(), wxSize(cameraphoto::kWidth, cameraphoto::kHeight));
}

TEST_F(FileCommandsTest, SaveAsAfterUndoStillWritesThePhotosExif) {
  const std::string photo = directory.File("zdjęcie.jpg");
  cameraphoto::CopyPhotoTo(photo);
  ASSERT_EQ(cameraphoto::ExifDateTime(photo), cameraphoto::kExifDateTime);
  Open({photo});
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_TRUE(HasPixels(frame->displayedImage, opened));
  EXPECT_FALSE(frame->undoHistory.HasItems());

  const std::string copy = directory.File("po cofnięciu.jpg");
  nextChoice.Clear();
  nextChoice.Add(wxString::FromUTF8(copy));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Image saved successfully");
  EXPECT_EQ(cameraphoto::ExifDateTime(copy), cameraphoto::kExifDateTime);
}

TEST_F(FileCommandsTest, SaveWritesFilesWhoseExtensionIsUpperOrMixedCase) {
  // Cameras name their photographs in capitals.
  const std::string camera = directory.File("DSC_0001.JPG");
  cameraphoto::CopyPhotoTo(camera);
  const std::string mixed = directory.File("kwiat.Jpg");
  ASSERT_TRUE(wxCopyFile(kPhoto, wxString::FromUTF8(mixed)));
  const std::string png = directory.File("zrzut.PNG");
  {
    const std::unique_ptr<ImageData> holder = LoadImageFile(kPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), png.c_str(), 100));
  }
  const struct {
    std::string path;
    wxSize size;
  } cases[] = {{camera, wxSize(cameraphoto::kWidth, cameraphoto::kHeight)},
               {mixed, wxSize(2268, 1512)},
               {png, wxSize(2268, 1512)}};
  Open({camera, mixed, png});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 3);
  for (int row = 0; row < 3; ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(c.path);
    wxGridEvent select(frame->ImagesGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->ImagesGrid, row, 1);
    frame->ImagesGrid->GetEventHandler()->ProcessEvent(select);
    ASSERT_EQ(frame->currentPath, wxString::FromUTF8(c.path));
    const std::vector<unsigned char> shown = Pixels(*frame->displayedImage);
    AgeFile(c.path);
    prompts.messages.clear();
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
    EXPECT_GT(ModificationTime(c.path), 1000000000) << "the file was not written";
    const std::unique_ptr<ImageData> saved = LoadImageFile(c.path.c_str());
    ASSERT_TRUE(saved->GetImage()->IsOk());
    EXPECT_EQ(saved->GetImage()->GetSize(), c.size);
    if (c.path == png) {
      EXPECT_TRUE(HasPixels(saved->GetImage(), shown));
    }
  }
}

TEST_F(FileCommandsTest, ClickingTheRowAlreadyShownKeepsTheFilteredPhotoAndItsUndo) {
  const std::string photo = directory.File("łąka.jpg");
  cameraphoto::CopyPhotoTo(photo);
  Open({photo, kPhoto});
  frame->Notebook->SetSelection(0);
  frametest::Pump();
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  const wxString snapshot = *frame->undoHistory.Last();
  const std::vector<unsigned char> filtered = Pixels(*frame->displayedImage);

  // The path, then the thumbnail of the row that is shown.
  for (int column : {1, 0}) {
    SCOPED_TRACE(column);
    ClickCell(frame->ImagesGrid, 0, column);
    EXPECT_TRUE(HasPixels(frame->displayedImage, filtered)) << "the filtered photograph was reloaded";
    EXPECT_EQ(frame->undoHistory.Count(), 1u);
    EXPECT_TRUE(wxFileExists(snapshot));
    EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
  }
  // Another row is shown as before: the clicks arrive.
  ClickCell(frame->ImagesGrid, 1, 1);
  EXPECT_EQ(frame->currentPath, wxString(kPhoto));
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(2268, 1512));
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_TRUE(prompts.messages.empty());
}

std::vector<std::string> PathColumn(wxGrid* grid) {
  std::vector<std::string> paths;
  for (int row = 0; row < grid->GetNumberRows(); ++row) paths.push_back(grid->GetCellValue(row, 1).utf8_string());
  return paths;
}

TEST_F(FileCommandsTest, CloseRemovesTheRowOfThePhotoShownAndNeverAnother) {
  const std::string a = directory.File("a-kwiat.jpg");
  const std::string c = directory.File("c-łąka.jpg");
  ASSERT_TRUE(wxCopyFile(kPhoto, wxString::FromUTF8(a)));
  ASSERT_TRUE(wxCopyFile(kPhoto, wxString::FromUTF8(c)));
  // What the camera dialog hands over: a photograph of the camera's size.
  const std::string b = directory.File("b-aparat.jpg");
  cameraphoto::CopyPhotoTo(b);

  Open({a});
  ASSERT_TRUE(frame->AddImage(wxString::FromUTF8(b)));
  ASSERT_EQ(frame->currentPath, wxString::FromUTF8(b));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), std::vector<std::string>{a});

  Open({a, c});
  ASSERT_TRUE(frame->AddImage(wxString::FromUTF8(b)));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), (std::vector<std::string>{a, c}));
  // Nothing is shown now, so a second Close has no photo whose row to remove.
  ASSERT_EQ(frame->displayedImage, nullptr);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), (std::vector<std::string>{a, c}));
  // The user shows c; Close removes c.
  wxGridEvent select(frame->ImagesGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->ImagesGrid, 1, 1);
  frame->ImagesGrid->GetEventHandler()->ProcessEvent(select);
  ASSERT_EQ(frame->currentPath, wxString::FromUTF8(c));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), std::vector<std::string>{a});
}

TEST_F(FileCommandsTest, OpeningATiffRaisesNoLogRecord) {
  const std::string tiff = directory.File("skan.tif");
  {
    const std::unique_ptr<ImageData> holder = LoadImageFile(kPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), tiff.c_str(), 100));
  }
  RecordingLog log;
  Open({tiff});
  frametest::Pump();
  wxLog::FlushActive();
  const std::vector<std::string> records = log.Records();
  EXPECT_TRUE(records.empty()) << records.size() << " records, the first: " << records.front();
  // The TIFF was read, for the view and for its thumbnail.
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(2268, 1512));
  wxGridCellRenderer* renderer = frame->ImagesGrid->GetCellRenderer(0, 0);
  auto* thumbnail = dynamic_cast<ImageCellRenderer*>(renderer);
  ASSERT_NE(thumbnail, nullptr);
  // 100 pixels wide, as high as the photograph's shape makes it: not the
  // black square of a file that could not be read.
  EXPECT_EQ(thumbnail->GetBitmap().GetWidth(), 100);
  EXPECT_NEAR(thumbnail->GetBitmap().GetHeight(), 66, 1);
  renderer->DecRef();
}

}  // namespace
