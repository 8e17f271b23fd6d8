// The filter type toggles, the filter buttons on photographs, and the JPEG
// quality dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include "cameraphoto.h"
#include "filters/filtersettings.h"
#include "filters/gpupath.h"
#include "filters/ui/settingspanels.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"
#include "gpu/gpustate.h"
#include "gpu/openclfilter.h"
#include "imagefiles/imagedata.h"
#include "photoframefixture.h"
#include "support/guitestsupport.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

class FilterTypeTest : public ::testing::Test {
 protected:
  FilterTypeTest() {
    filterSettings = FilterSettings();
    iterative = new IterativeFilterSettingsPanel(frame->Notebook);
    stack = new StackFilterSettingsPanel(frame->Notebook);
    nlMeans = new NLMeansFilterSettingsPanel(frame->Notebook);
    frame->SetFilterSettingsPanels(iterative, stack, nlMeans);
  }
  void Toggle(wxToggleButton* button) {
    button->SetValue(!button->GetValue());  // what a click does first
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  IterativeFilterSettingsPanel* iterative = nullptr;
  StackFilterSettingsPanel* stack = nullptr;
  NLMeansFilterSettingsPanel* nlMeans = nullptr;
};

TEST_F(FilterTypeTest, EachToggleSelectsItsTypeAndSettingsPage) {
  struct Case {
    wxToggleButton* button;
    FilterType type;
    wxWindow* page;
    bool filterAllEnabled;
  };
  const Case cases[] = {
      {frame->IterativeFilterToggleButton, FilterType::Iterative, iterative, true},
      {frame->StackFilterToggleButton, FilterType::Stack, stack, false},
      {frame->NLMeansFilterToggleButton, FilterType::NLMeans, nlMeans, true},
      {frame->StandardFilterToggleButton, FilterType::Standard,
       frame->FilterSettingsScrolledWindow, true},
  };
  const size_t pages = frame->Notebook->GetPageCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Toggle(c.button);
    EXPECT_EQ(filterSettings.filterType, c.type);
    EXPECT_EQ(frame->Notebook->GetPage(3), c.page);
    EXPECT_EQ(frame->Notebook->GetPageText(3), "Filter Settings");
    EXPECT_EQ(frame->Notebook->GetPageCount(), pages);
    EXPECT_EQ(frame->FilterAllImagesButton->IsEnabled(), c.filterAllEnabled);
    for (wxToggleButton* other :
         {frame->StandardFilterToggleButton, frame->IterativeFilterToggleButton,
          frame->StackFilterToggleButton, frame->NLMeansFilterToggleButton}) {
      EXPECT_EQ(other->GetValue(), other == c.button) << other->GetName();
    }
  }
}

TEST_F(FilterTypeTest, PressingThePressedToggleKeepsItsType) {
  Toggle(frame->IterativeFilterToggleButton);
  Toggle(frame->IterativeFilterToggleButton);
  EXPECT_EQ(filterSettings.filterType, FilterType::Iterative);
  EXPECT_FALSE(frame->IterativeFilterToggleButton->GetValue());
  EXPECT_EQ(frame->Notebook->GetPage(3), iterative);
}

// Opened files for the two filter buttons: small noisy pictures.
class FilterButtonsTest : public FilterTypeTest {
 protected:
  void OpenNoisyPictures(int count) {
    wxArrayString paths;
    for (int i = 0; i < count; ++i) {
      wxImage image(96, 80);
      unsigned seed = 17u + static_cast<unsigned>(i);
      for (int p = 0; p < 96 * 80 * 3; ++p) {
        seed = seed * 1103515245u + 12345u;
        image.GetData()[p] = static_cast<unsigned char>(100 + ((seed >> 16) % 60));
      }
      const std::string path = directory.File("picture" + std::to_string(i) + ".png");
      EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
      paths.Add(path);
    }
    SetFileChooser([paths](wxFileDialog&) { return paths; });
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    frame->GetEventHandler()->ProcessEvent(open);
    SetFileChooser(nullptr);
  }
  void Press(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(FilterButtonsTest, FilterAllImagesWritesAFilteredCopyOfEveryFile) {
  OpenNoisyPictures(2);
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  Press(frame->FilterAllImagesButton);
  for (int i = 0; i < 2; ++i) {
    const std::string copy = directory.File("picture" + std::to_string(i) + "_filtered.jpg");
    wxImage filtered;
    ASSERT_TRUE(filtered.LoadFile(copy, wxBITMAP_TYPE_JPEG)) << copy;
    EXPECT_EQ(filtered.GetSize(), wxSize(96, 80));
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FilterButtonsTest, StackWithFewerThanTwoSelectedRowsStartsNothing) {
  OpenNoisyPictures(2);
  Toggle(frame->StackFilterToggleButton);
  const std::vector<unsigned char> before(frame->displayedImage->GetData(),
                                          frame->displayedImage->GetData() + 96 * 80 * 3);
  Press(frame->FilterImageButton);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "At least two images are required.");
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), frame->displayedImage->GetData()));

  // Two selected rows: the stack's average replaces the image, with Undo.
  frame->ImagesGrid->SelectRow(0);
  frame->ImagesGrid->SelectRow(1, true);
  Press(frame->FilterImageButton);
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(frame->undoHistory.HasItems());
  EXPECT_FALSE(std::equal(before.begin(), before.end(), frame->displayedImage->GetData()));
}

// Photographs opened through File > Open, for "Filter image" runs that
// fail; messages of the runs are recorded.
class PhotoFilterTest : public FilterButtonsTest {
 protected:
  void Open(const std::vector<std::string>& paths) {
    wxArrayString chosen;
    for (const std::string& path : paths) chosen.Add(wxString::FromUTF8(path));
    SetFileChooser([chosen](wxFileDialog&) { return chosen; });
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    frame->GetEventHandler()->ProcessEvent(open);
    SetFileChooser(nullptr);
  }
  std::vector<unsigned char> Shown() const {
    const wxImage& image = *frame->displayedImage;
    return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
  }
  // Without EXPECT_EQ, which would print 72 million samples on failure.
  bool StillShows(const std::vector<unsigned char>& pixels) const {
    return frame->displayedImage != nullptr && frame->displayedImage->IsOk() && Shown() == pixels;
  }

  guitest::ModalDialogRecorder dialogs;
};

// PoCL's device, prepared for the Standard Filter as the GPU settings
// dialog prepares it, whose runs fail the way a graphics card out of
// resources makes them fail: every buffer is refused.
class FailingGpu {
 public:
  FailingGpu() {
    if (std::getenv("POCL_CACHE_DIR") == nullptr) {
      static testsupport::TempDir cache;
      setenv("POCL_CACHE_DIR", cache.path().c_str(), 1);
    }
    EXPECT_TRUE(CreateOpenClFilter());
    filter_ = InstalledOpenClFilter();
    const bool ready = filter_ != nullptr && !filter_->EnumerateDevices().empty() && filter_->SelectDevice(0) &&
                       filter_->BuildKernels();
    EXPECT_TRUE(ready) << "PoCL's device could not be prepared";
    if (!ready) return;
    filter_->EntryPoints().clCreateBuffer = [](cl_context, cl_mem_flags, size_t, void*, cl_int* status) -> cl_mem {
      *status = CL_OUT_OF_RESOURCES;
      return nullptr;
    };
    gpuEnabled = true;
    gpuDeviceReady = true;
  }
  ~FailingGpu() { DestroyOpenClFilter(); }
  FailingGpu(const FailingGpu&) = delete;
  FailingGpu& operator=(const FailingGpu&) = delete;

 private:
  OpenCLFilter* filter_ = nullptr;
};

TEST_F(PhotoFilterTest, AFailedRunKeepsTheImageAddsNoUndoAndSaysWhichFilterFailedAndWhy) {
  const std::string photo = directory.File("łąka.jpg");
  const std::string second = directory.File("łąka-2.jpg");
  cameraphoto::CopyPhotoTo(photo);
  cameraphoto::CopyPhotoTo(second);
  Open({photo, second});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  const std::vector<unsigned char> opened = Shown();

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  std::unique_ptr<FailingGpu> gpu;
  const Case cases[] = {
      {"the GPU run fails",
       [&] {
         Toggle(frame->StandardFilterToggleButton);
         gpu = std::make_unique<FailingGpu>();
       },
       "Standard Filter failed on the graphics processor, so the image stays as it is (qlrerror.txt has the "
       "details)."},
      {"a file of the stack has become unreadable",
       [&] {
         gpu.reset();
         Toggle(frame->StackFilterToggleButton);
         frame->ImagesGrid->SelectRow(0);
         frame->ImagesGrid->SelectRow(1, true);
         ASSERT_EQ(unlink(second.c_str()), 0);
       },
       "Stack Filter failed because " + second + " could not be read as an image, so the image stays as it is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const std::size_t before = dialogs.shown().size();
    Press(frame->FilterImageButton);
    ASSERT_EQ(dialogs.shown().size(), before + 1);
    EXPECT_EQ(dialogs.shown().back().message, c.message);
    EXPECT_EQ(dialogs.shown().back().caption, "Error");
    EXPECT_TRUE(dialogs.shown().back().style & wxICON_ERROR);
    EXPECT_TRUE(StillShows(opened));
    EXPECT_FALSE(frame->undoHistory.HasItems());
    EXPECT_FALSE(frame->UndoMenuItem->IsEnabled());
    EXPECT_TRUE(prompts.messages.empty());
  }
  // The GPU run's failure is in the error log as well.
  const std::string log = frametest::ReadFile(directory.File("qlrerror.txt"));
  EXPECT_NE(log.find("CL_OUT_OF_RESOURCES"), std::string::npos) << log;
}

TEST_F(PhotoFilterTest, TheStackIsSizedFromTheFirstSelectedFileAndAMismatchIsNamed) {
  // A photograph of one size is shown; three shots of the camera's size
  // are stacked.
  const std::string shown = directory.File("kwiat.jpg");
  ASSERT_TRUE(wxCopyFile(frametest::kOpenedPhoto, wxString::FromUTF8(shown)));
  std::vector<std::string> shots;
  for (const char* name : {"seria-1.jpg", "seria-2.jpg", "seria-3.jpg"}) {
    shots.push_back(directory.File(name));
    cameraphoto::CopyPhotoTo(shots.back());
  }
  Open({shown, shots[0], shots[1], shots[2]});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 4);
  const std::vector<unsigned char> opened = Shown();
  Toggle(frame->StackFilterToggleButton);
  frame->ImagesGrid->SelectRow(1);
  frame->ImagesGrid->SelectRow(2, true);
  frame->ImagesGrid->SelectRow(3, true);
  Press(frame->FilterImageButton);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown()[0].message;
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(cameraphoto::kWidth, cameraphoto::kHeight));
  // The mean of three equal shots is the shot.
  const std::unique_ptr<ImageData> shot = LoadImageFile(shots[0].c_str());
  ASSERT_TRUE(shot->GetImage()->IsOk());
  EXPECT_TRUE(std::memcmp(frame->displayedImage->GetData(), shot->GetImage()->GetData(),
                          std::size_t(cameraphoto::kWidth) * cameraphoto::kHeight * 3) == 0);
  ASSERT_EQ(frame->undoHistory.Count(), 1u);

  // Undo brings back the photograph of the other size.
  wxCommandEvent undo(wxEVT_MENU, QuenlorFrame::ID_UNDOMENUITEM);
  frame->GetEventHandler()->ProcessEvent(undo);
  EXPECT_TRUE(StillShows(opened));

  // A real mismatch: the shown photograph and a shot.
  frame->ImagesGrid->ClearSelection();
  frame->ImagesGrid->SelectRow(0);
  frame->ImagesGrid->SelectRow(1, true);
  Press(frame->FilterImageButton);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "All images must be of the same dimensions!\n" + shots[0] +
                                            " is 6000 x 4000 pixels, but the first image is 2268 x 1512.");
  EXPECT_EQ(dialogs.shown()[0].caption, "Error");
  EXPECT_TRUE(StillShows(opened));
  EXPECT_FALSE(frame->undoHistory.HasItems());
}

// Opens the FIFO for reading when the test is still running after a
// deadline, which lets a writer that waits for a reader go on: the test
// then fails instead of hanging.
class FifoWatchdog {
 public:
  FifoWatchdog(std::string path, std::chrono::seconds deadline)
      : thread_([this, path, deadline] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!released_.wait_for(lock, deadline, [this] { return done_; })) {
            reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            hadToRelease_ = true;
          }
        }) {}
  ~FifoWatchdog() {
    Stop();
    if (reader_ >= 0) close(reader_);
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool HadToRelease() const { return hadToRelease_; }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  std::atomic<bool> hadToRelease_{false};
  int reader_ = -1;
  std::thread thread_;
};

TEST_F(PhotoFilterTest, AFifoNamedLikeTheErrorLogDoesNotHangAFailingGpuRun) {
  const std::string log = directory.File("qlrerror.txt");
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const std::string photo = directory.File("zdjęcie.jpg");
  cameraphoto::CopyPhotoTo(photo);
  Open({photo});
  const std::vector<unsigned char> opened = Shown();
  FailingGpu gpu;
  FifoWatchdog watchdog(log, std::chrono::seconds(60));
  Press(frame->FilterImageButton);
  watchdog.Stop();
  EXPECT_FALSE(watchdog.HadToRelease()) << "writing the error log waited for a reader of the FIFO";
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_NE(dialogs.shown()[0].message.find("graphics processor"), std::string::npos);
  EXPECT_TRUE(StillShows(opened));
  // The FIFO is still a FIFO, and nothing was written into it.
  struct stat info {};
  ASSERT_EQ(lstat(log.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The dialog is run modally; the answer is given from inside its loop.
class JpegQualityDialogTest : public ::testing::Test {
 protected:
  int Run(int* quality, int sliderValue, bool ok) {
    SaveJpgFileDialog dialog(nullptr, quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetValue(), *quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMin(), 0);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMax(), 100);
    wxTheApp->CallAfter([&dialog, sliderValue, ok] {
      if (sliderValue >= 0) {
        dialog.ImageQualitySlider->SetValue(sliderValue);
        wxScrollEvent release(wxEVT_SCROLL_CHANGED, dialog.ImageQualitySlider->GetId(),
                              sliderValue);
        release.SetEventObject(dialog.ImageQualitySlider);
        dialog.ImageQualitySlider->GetEventHandler()->ProcessEvent(release);
      }
      wxButton* button = ok ? dialog.OkButton : dialog.CancelButton;
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    });
    return dialog.ShowModal();
  }
};

TEST_F(JpegQualityDialogTest, OkKeepsThePresetOrTheReleasedValue) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, -1, true), wxID_OK);
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(Run(&quality, 75, true), wxID_OK);
  EXPECT_EQ(quality, 75);
}

TEST_F(JpegQualityDialogTest, CancelIsReported) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, 40, false), wxID_CANCEL);
}

}  // namespace
