// The window never loses a photograph and never fails in silence: Undo
// whose file is gone and Undo's tags, Save of camera names, the row already
// shown, Close after a photo was added, and thumbnails that do not log.
// Each test starts from the way a photographer met the fault, on a photo of
// a camera's size where the fault is about photos.
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "cameraphoto.h"
#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "photoframefixture.h"

namespace {

using frametest::SendMenu;
using frametest::Press;
using frametest::Select;
using frametest::Pixels;

using frametest::kOpenedPhoto;

const wxSize kCameraSize(cameraphoto::kWidth, cameraphoto::kHeight);
const wxSize kFlowerSize(2268, 1512);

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

bool Rewritten(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_mtime > 1000000000;
}

std::vector<std::string> PathColumn(wxGrid* grid) {
  std::vector<std::string> paths;
  for (int row = 0; row < grid->GetNumberRows(); ++row) paths.push_back(grid->GetCellValue(row, 1).utf8_string());
  return paths;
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

class PhotoSafetyTest : public ::testing::Test {
 protected:
  PhotoSafetyTest() {
    SetJpegQualityAsker([](wxWindow*, int*) { return wxID_OK; });
    filterSettings = FilterSettings();
    frame->Show();
    frametest::Pump();
  }
  ~PhotoSafetyTest() override { SetJpegQualityAsker(nullptr); }

  void Open(const std::vector<std::string>& paths) { ASSERT_TRUE(files.Open(frame.frame, paths)); }
  std::string CameraPhoto(const char* name) {
    const std::string path = directory.File(name);
    cameraphoto::CopyPhotoTo(path);
    return path;
  }
  std::string Flower(const char* name) {
    const std::string path = directory.File(name);
    EXPECT_TRUE(wxCopyFile(kOpenedPhoto, wxString::FromUTF8(path)));
    return path;
  }

  frametest::FreshWorkingDirectory directory;
  frametest::RecordedPrompts prompts;
  frametest::ScopedFrame frame;
  frametest::FileChoices files;
};

TEST_F(PhotoSafetyTest, UndoBringsBackPixelsOnlyAndKeepsThePhotoWhenItsFileIsGone) {
  const std::string photo = CameraPhoto("łąka.jpg");
  ASSERT_EQ(cameraphoto::ExifDateTime(photo), cameraphoto::kExifDateTime);
  Open({photo});
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);

  // Undo brings back the pixels into the photo's holder, which keeps the
  // photo's EXIF for Save As.
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_TRUE(HasPixels(frame->displayedImage, opened));
  EXPECT_FALSE(frame->undoHistory.HasItems());
  const std::string copy = directory.File("po cofnięciu.jpg");
  files.Choose({copy});
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Image saved successfully");
  EXPECT_EQ(cameraphoto::ExifDateTime(copy), cameraphoto::kExifDateTime);

  // A cleaner of the temporary folder removes the next run's file first.
  prompts.messages.clear();
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  const std::vector<unsigned char> filtered = Pixels(*frame->displayedImage);
  ASSERT_TRUE(wxRemoveFile(*frame->undoHistory.Last()));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_TRUE(HasPixels(frame->displayedImage, filtered)) << "the filtered photograph is gone";
  ASSERT_TRUE(frame->shownZoom.has_value() && frame->ShownSize().GetWidth() > 0);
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
  EXPECT_TRUE(Rewritten(photo));
  EXPECT_EQ(prompts.messages.size(), 1u);
  const std::unique_ptr<ImageData> saved = LoadImageFile(photo.c_str());
  ASSERT_TRUE(saved->GetImage()->IsOk());
  EXPECT_EQ(saved->GetImage()->GetSize(), kCameraSize);
}

TEST_F(PhotoSafetyTest, SaveWritesFilesWhoseExtensionIsUpperOrMixedCase) {
  // Cameras name their photographs in capitals.
  const std::string camera = CameraPhoto("DSC_0001.JPG");
  const std::string mixed = Flower("kwiat.Jpg");
  const std::string png = directory.File("zrzut.PNG");
  {
    const std::unique_ptr<ImageData> holder = LoadImageFile(kOpenedPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), png.c_str(), 100));
  }
  const struct {
    std::string path;
    wxSize size;
  } rows[] = {{camera, kCameraSize}, {mixed, kFlowerSize}, {png, kFlowerSize}};
  Open({camera, mixed, png});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(rows[row].path);
    Select(frame.frame, row);
    ASSERT_EQ(frame->currentPath, wxString::FromUTF8(rows[row].path));
    const std::vector<unsigned char> shown = Pixels(*frame->displayedImage);
    AgeFile(rows[row].path);
    prompts.messages.clear();
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
    EXPECT_TRUE(Rewritten(rows[row].path)) << "the file was not written";
    const std::unique_ptr<ImageData> saved = LoadImageFile(rows[row].path.c_str());
    ASSERT_TRUE(saved->GetImage()->IsOk());
    EXPECT_EQ(saved->GetImage()->GetSize(), rows[row].size);
    if (rows[row].path == png) {
      EXPECT_TRUE(HasPixels(saved->GetImage(), shown));
    }
  }
}

TEST_F(PhotoSafetyTest, ClickingTheRowAlreadyShownKeepsTheFilteredPhotoAndItsUndo) {
  const std::string photo = CameraPhoto("łąka.jpg");
  Open({photo, kOpenedPhoto});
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
    EXPECT_TRUE(HasPixels(frame->displayedImage, filtered)) << "the filtered photograph was read again";
    EXPECT_EQ(frame->undoHistory.Count(), 1u);
    EXPECT_TRUE(wxFileExists(snapshot));
    EXPECT_TRUE(frame->UndoMenuItem->IsEnabled());
  }
  // Another row is shown as before: the clicks do arrive.
  ClickCell(frame->ImagesGrid, 1, 1);
  EXPECT_EQ(frame->currentPath, wxString(kOpenedPhoto));
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_EQ(frame->displayedImage->GetSize(), kFlowerSize);
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PhotoSafetyTest, CloseRemovesTheRowOfThePhotoShownAndNeverAnother) {
  const std::string a = Flower("a-kwiat.jpg");
  const std::string b = Flower("b-z aparatu.jpg");  // what the camera dialog hands over
  const std::string c = Flower("c-łąka.jpg");

  Open({a});
  ASSERT_TRUE(frame->AddImage(wxString::FromUTF8(b)));
  ASSERT_EQ(frame->currentPath, wxString::FromUTF8(b));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), std::vector<std::string>{a});
  EXPECT_EQ(frame->currentPath, wxString::FromUTF8(a));

  Open({a, c});
  ASSERT_TRUE(frame->AddImage(wxString::FromUTF8(b)));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), (std::vector<std::string>{a, c}));
  // The last row went, so the one before it is shown now, and the next
  // Close removes that one.
  ASSERT_EQ(frame->currentPath, wxString::FromUTF8(c));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), std::vector<std::string>{a});
  // The user shows c; Close removes c, and a is shown in its place.
  Open({a, c});
  Select(frame.frame, 1);
  ASSERT_EQ(frame->currentPath, wxString::FromUTF8(c));
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(PathColumn(frame->ImagesGrid), std::vector<std::string>{a});
  EXPECT_EQ(frame->currentPath, wxString::FromUTF8(a));
}

TEST_F(PhotoSafetyTest, OpeningATiffRaisesNoLogRecord) {
  const std::string tiff = directory.File("skan.tif");
  {
    const std::unique_ptr<ImageData> holder = LoadImageFile(kOpenedPhoto);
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
  EXPECT_EQ(frame->displayedImage->GetSize(), kFlowerSize);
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
