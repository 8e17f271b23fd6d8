// "Filter image" runs that fail say which filter failed and why, keep the
// image and leave nothing to undo; the Stack Filter's result takes the size
// of its first file; a FIFO under the OpenCL error log's name does not hang
// a GPU run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>

#include "cameraphoto.h"
#include "filters/filtersettings.h"
#include "filters/gpupath.h"
#include "framefixture.h"
#include "gpu/gpustate.h"
#include "gpu/openclfilter.h"
#include "imagefiles/imagedata.h"
#include "photoframefixture.h"
#include "support/guitestsupport.h"

namespace {

using frametest::Press;

using frametest::kOpenedPhoto;

// What a click on a filter-type toggle does.
void Toggle(wxToggleButton* button) {
  button->SetValue(!button->GetValue());
  wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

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
    OpenCLFilter* filter = InstalledOpenClFilter();
    const bool ready = filter != nullptr && !filter->EnumerateDevices().empty() && filter->SelectDevice(0) &&
                       filter->BuildKernels();
    EXPECT_TRUE(ready) << "PoCL's device could not be prepared";
    if (!ready) return;
    filter->EntryPoints().clCreateBuffer = [](cl_context, cl_mem_flags, size_t, void*, cl_int* status) -> cl_mem {
      *status = CL_OUT_OF_RESOURCES;
      return nullptr;
    };
    gpuEnabled = true;
    gpuDeviceReady = true;
  }
  ~FailingGpu() {
    DestroyOpenClFilter();
    gpuEnabled = false;
  }
  FailingGpu(const FailingGpu&) = delete;
  FailingGpu& operator=(const FailingGpu&) = delete;
};

// Opens photographs through File > Open and records the message boxes of
// the runs.
class FailedRunTest : public ::testing::Test {
 protected:
  FailedRunTest() {
    filterSettings = FilterSettings();
    frame->Show();
    frametest::Pump();
  }

  void Open(const std::vector<std::string>& paths) { frametest::FileChoices().Open(frame.frame, paths); }
  std::string CameraPhoto(const char* name) {
    const std::string path = directory.File(name);
    cameraphoto::CopyPhotoTo(path);
    return path;
  }
  std::vector<unsigned char> Shown() const { return frametest::Pixels(*frame->displayedImage); }
  // Not EXPECT_EQ, which would print 72 million samples on failure.
  bool StillShows(const std::vector<unsigned char>& pixels) const {
    return frame->displayedImage != nullptr && frame->displayedImage->IsOk() && Shown() == pixels;
  }

  frametest::FreshWorkingDirectory directory;
  frametest::RecordedPrompts prompts;
  guitest::ModalDialogRecorder dialogs;
  frametest::ScopedFrame frame;
};

TEST_F(FailedRunTest, AFailedRunKeepsTheImageAddsNoUndoAndSaysWhichFilterFailedAndWhy) {
  const std::string photo = CameraPhoto("łąka.jpg");
  const std::string second = CameraPhoto("łąka-2.jpg");
  Open({photo, second});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  const std::vector<unsigned char> opened = Shown();

  std::unique_ptr<FailingGpu> gpu;
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"the GPU run fails",
       [&] { gpu = std::make_unique<FailingGpu>(); },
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
  for (const auto& c : cases) {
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

TEST_F(FailedRunTest, TheStackIsSizedFromTheFirstSelectedFileAndAMismatchIsNamed) {
  // A photograph of one size is shown; shots of the camera's size are
  // stacked.
  const std::string shown = directory.File("kwiat.jpg");
  ASSERT_TRUE(wxCopyFile(kOpenedPhoto, wxString::FromUTF8(shown)));
  const std::string first = CameraPhoto("seria-1.jpg");
  const std::string second = CameraPhoto("seria-2.jpg");
  Open({shown, first, second});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 3);
  const std::vector<unsigned char> opened = Shown();
  Toggle(frame->StackFilterToggleButton);
  frame->ImagesGrid->SelectRow(1);
  frame->ImagesGrid->SelectRow(2, true);
  Press(frame->FilterImageButton);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown()[0].message;
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(cameraphoto::kWidth, cameraphoto::kHeight));
  // The mean of two equal shots is the shot.
  const std::unique_ptr<ImageData> shot = LoadImageFile(first.c_str());
  ASSERT_TRUE(shot->GetImage()->IsOk());
  EXPECT_TRUE(std::memcmp(frame->displayedImage->GetData(), shot->GetImage()->GetData(),
                          std::size_t(cameraphoto::kWidth) * cameraphoto::kHeight * 3) == 0);
  ASSERT_EQ(frame->undoHistory.Count(), 1u);

  // Undo brings back the photograph of the other size.
  wxCommandEvent undo(wxEVT_MENU, QuenlorFrame::ID_UNDOMENUITEM);
  frame->GetEventHandler()->ProcessEvent(undo);
  EXPECT_TRUE(StillShows(opened));

  // A real mismatch: the shown photograph first, then a shot.
  frame->ImagesGrid->ClearSelection();
  frame->ImagesGrid->SelectRow(0);
  frame->ImagesGrid->SelectRow(1, true);
  Press(frame->FilterImageButton);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "All images must be of the same dimensions!\n" + first +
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
          if (!stopped_.wait_for(lock, deadline, [this] { return done_; })) {
            reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            hadToRelease_ = true;
          }
        }) {}
  ~FifoWatchdog() {
    Stop();
    if (reader_ >= 0) close(reader_);
  }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool HadToRelease() const { return hadToRelease_; }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool done_ = false;
  std::atomic<bool> hadToRelease_{false};
  int reader_ = -1;
  std::thread thread_;
};

TEST_F(FailedRunTest, AFifoNamedLikeTheErrorLogDoesNotHangAFailingGpuRun) {
  const std::string log = directory.File("qlrerror.txt");
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const std::string photo = directory.File("zdjęcie.jpg");
  ASSERT_TRUE(wxCopyFile(kOpenedPhoto, wxString::FromUTF8(photo)));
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
  // The FIFO is still a FIFO.
  struct stat info {};
  ASSERT_EQ(lstat(log.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
