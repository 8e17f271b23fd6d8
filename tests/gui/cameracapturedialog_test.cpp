// The camera dialog in a real window over the main window, fed by image
// sequences through its opener (these machines have no camera), and once
// with the real, missing camera through Tools > "Capture from Camera".
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "camera/cameracapturedialog.h"
#include "camera/directorychooser.h"
#include "framefixture.h"
#include "imagefiles/imagedata.h"
#include "support/framesequence.h"
#include "support/guitestsupport.h"
#include "support/testsupport.h"

namespace {

using frametest::Press;

using frametest::FreshWorkingDirectory;
using frametest::ScopedFrame;

// Answers message boxes (recording them) and lets the camera dialog itself
// run modally.
class MessageBoxRecorder : public wxModalDialogHook {
 public:
  MessageBoxRecorder() { Register(); }
  struct Shown {
    std::string message;
    std::string caption;
    long style;
  };
  std::vector<Shown> shown;

 protected:
  int Enter(wxDialog* dialog) override {
    if (dynamic_cast<CameraCaptureDialog*>(dialog) != nullptr) {
      return wxID_NONE;
    }
    Shown entry{"", dialog->GetTitle().utf8_string(), 0};
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      entry.message = box->GetMessage().utf8_string();
      entry.caption = box->GetCaption().utf8_string();
      entry.style = box->GetMessageDialogStyle();
    }
    shown.push_back(entry);
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// Types a number into the spin control, as its arrows or keyboard would.
void ChooseDevice(CameraCaptureDialog& dialog, int number) {
  dialog.DeviceNumberSpinCtrl->SetValue(number);
  wxSpinEvent event(wxEVT_SPINCTRL, dialog.DeviceNumberSpinCtrl->GetId());
  event.SetEventObject(dialog.DeviceNumberSpinCtrl);
  event.SetPosition(number);
  dialog.DeviceNumberSpinCtrl->GetEventHandler()->ProcessEvent(event);
}

// Lets the preview timer run until the dialog shows a frame of the size.
bool WaitForFrame(const CameraCaptureDialog& dialog, wxSize size) {
  return guitest::YieldUntil([&] {
    return dialog.currentFrame() != nullptr && dialog.currentFrame()->GetSize() == size;
  });
}

long long MillisecondsNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double MeanAbsoluteDifference(const wxImage& a, const wxImage& b) {
  EXPECT_EQ(a.GetSize(), b.GetSize());
  if (a.GetSize() != b.GetSize()) return 255.0;
  const size_t count = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
  return sum / count;
}

wxImage RedAndBlueExchanged(const wxImage& image) {
  wxImage copy = image.Copy();
  unsigned char* data = copy.GetData();
  for (int i = 0; i < copy.GetWidth() * copy.GetHeight(); ++i) std::swap(data[3 * i], data[3 * i + 2]);
  return copy;
}

// The first JPEG quantisation table of the file (luminance), in the order
// of the 8 x 8 block; empty when there is none.
std::vector<int> LuminanceQuantisationTable(const std::string& bytes) {
  static const int kZigzagToNatural[64] = {
      0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
      41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
      30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
  size_t at = 2;  // after the start-of-image marker
  while (at + 4 <= bytes.size() && static_cast<std::uint8_t>(bytes[at]) == 0xFF) {
    const std::uint8_t marker = bytes[at + 1];
    const size_t length = (static_cast<std::uint8_t>(bytes[at + 2]) << 8) |
                          static_cast<std::uint8_t>(bytes[at + 3]);
    if (marker == 0xDB && at + 4 + 65 <= bytes.size() && (bytes[at + 4] & 0xF0) == 0 &&
        (bytes[at + 4] & 0x0F) == 0) {
      std::vector<int> table(64);
      for (int k = 0; k < 64; ++k) {
        table[kZigzagToNatural[k]] = static_cast<std::uint8_t>(bytes[at + 5 + k]);
      }
      return table;
    }
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return {};
}

// The luminance table that the JPEG library's quality scale gives for a
// quality of 98: the standard table scaled by 200 - 2 * 98 per cent,
// rounded, at least 1.
std::vector<int> StandardLuminanceTableAtQuality98() {
  static const int kBase[64] = {
      16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  std::vector<int> table(64);
  for (int i = 0; i < 64; ++i) table[i] = std::max(1, (kBase[i] * 4 + 50) / 100);
  return table;
}

class CameraDialogTest : public ::testing::Test {
 protected:
  ~CameraDialogTest() override { SetDirectoryChooser(nullptr); }

  // A folder for photographs, named in Polish, Japanese and German.
  std::string MakePhotoFolder(const std::string& tag) {
    const std::string path =
        sources.File(tag + " zdj\xC4\x99" "cia \xE5\x86\x99\xE7\x9C\x9F \xC3\x84rger");
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
    return path;
  }
  void ChooseFolderNext(const std::string& folder) {
    SetDirectoryChooser([folder](wxDirDialog&) { return wxString::FromUTF8(folder); });
  }
  // A dialog over a plain window whose photographs are only recorded.
  std::unique_ptr<CameraCaptureDialog> MakeDialog(camtest::FakeCameras& from) {
    return std::make_unique<CameraCaptureDialog>(
        parent.get(),
        [this](const wxString& path) {
          received.push_back(path);
          return true;
        },
        from.Opener());
  }
  std::unique_ptr<CameraCaptureDialog> MakeDialog() { return MakeDialog(cameras); }

  FreshWorkingDirectory directory;
  testsupport::TempDir sources;
  camtest::FakeCameras cameras;
  MessageBoxRecorder messages;
  guitest::ShownFrame parent;
  std::vector<wxString> received;  // the paths handed to the owner
};

// No frame has arrived before the first tick, and none ever without a
// camera: "Capture" then makes no file and no row, and says nothing.
TEST_F(CameraDialogTest, CaptureWithoutAFrameMakesNothing) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 3, 40, 30));
  {
    std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
    ASSERT_TRUE(dialog->hasCamera());
    Press(dialog->CaptureButton);  // before the timer could tick
    EXPECT_EQ(dialog->currentFrame(), nullptr);
  }
  {
    camtest::FakeCameras none;
    std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog(none);
    dialog->Show();
    EXPECT_FALSE(dialog->hasCamera());
    wxMilliSleep(600);
    frametest::Pump();
    Press(dialog->CaptureButton);
    EXPECT_EQ(dialog->currentFrame(), nullptr);
    EXPECT_EQ(dialog->previewBitmap(), nullptr);
  }
  EXPECT_EQ(testsupport::FolderEntries(directory.path()), std::vector<std::string>{});
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(messages.shown.empty());
}

// The photograph lands in the chosen folder (named outside ASCII; the suite
// runs this test once more with the whole process in the "C" locale) as a
// JPEG of quality 98 named by the time in milliseconds, holds the frame
// shown, and its path goes to the owner.
TEST_F(CameraDialogTest, CaptureSavesTheFrameAsAJpegIntoTheChosenFolder) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 3, 160, 120));
  const std::string folder = MakePhotoFolder("photos");
  ChooseFolderNext(folder);
  std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
  dialog->Show();

  Press(dialog->SelectDirectoryButton);
  EXPECT_EQ(dialog->saveDirectory(), wxString::FromUTF8(folder + "/"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].message, "Captured images will be saved in\n" + folder + "/");
  EXPECT_TRUE(messages.shown[0].style & wxICON_INFORMATION);

  ASSERT_TRUE(WaitForFrame(*dialog, wxSize(160, 120)));
  const wxImage shown = dialog->currentFrame()->Copy();
  const long long before = MillisecondsNow();
  Press(dialog->CaptureButton);
  const long long after = MillisecondsNow();

  const std::vector<std::string> files = testsupport::FolderEntries(folder);
  ASSERT_EQ(files.size(), 1u);
  const std::string& name = files[0];
  const long long stamp = std::atoll(name.c_str());
  EXPECT_EQ(std::to_string(stamp) + ".jpg", name);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  const std::string path = folder + "/" + name;

  std::unique_ptr<ImageData> saved = LoadImageFile(path.c_str());
  ASSERT_TRUE(saved && saved->GetImage()->IsOk());
  // Close to the frame as a JPEG of a busy pattern goes (halved colour
  // resolution), far from it with red and blue exchanged.
  EXPECT_LT(MeanAbsoluteDifference(*saved->GetImage(), shown), 8.0);
  EXPECT_GT(MeanAbsoluteDifference(*saved->GetImage(), RedAndBlueExchanged(shown)), 20.0);
  EXPECT_EQ(LuminanceQuantisationTable(frametest::ReadFile(path)),
            StandardLuminanceTableAtQuality98());

  EXPECT_EQ(dialog->StatusStaticText->GetLabel(), wxString::FromUTF8(path));
  EXPECT_EQ(dialog->StatusStaticText->GetToolTipText(), wxString::FromUTF8(path));
  EXPECT_EQ(received, std::vector<wxString>{wxString::FromUTF8(path)});
  EXPECT_EQ(messages.shown.size(), 1u) << "no message besides the folder's";
  // Nothing of the dialog's stays in the working directory.
  EXPECT_EQ(testsupport::FolderEntries(directory.path()), std::vector<std::string>{});
}

// Each photograph joins the main window's open images while the dialog is
// open: one more row with its path, and the photograph in the view.
TEST_F(CameraDialogTest, EachPhotoJoinsTheMainWindowsOpenImages) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 30, 160, 120));
  const std::string folder = MakePhotoFolder("main window");
  ChooseFolderNext(folder);
  ScopedFrame frame;
  frame->Show();
  CameraCaptureDialog dialog(
      frame.frame, [&frame](const wxString& path) { return frame->AddImage(path); },
      cameras.Opener());
  dialog.Show();
  Press(dialog.SelectDirectoryButton);
  for (int photo = 1; photo <= 2; ++photo) {
    ASSERT_TRUE(WaitForFrame(dialog, wxSize(160, 120)));
    Press(dialog.CaptureButton);
    ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), photo);
    const wxString path = dialog.StatusStaticText->GetLabel();
    EXPECT_TRUE(path.StartsWith(wxString::FromUTF8(folder + "/"))) << path;
    EXPECT_EQ(frame->ImagesGrid->GetCellValue(photo - 1, 1), path);
    ASSERT_NE(frame->displayedImage, nullptr);
    EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(160, 120));
    EXPECT_EQ(frame->currentPath, path);
    wxMilliSleep(2);  // the next photograph gets another millisecond
  }
  EXPECT_EQ(testsupport::FolderEntries(folder).size(), 2u);
  EXPECT_EQ(messages.shown.size(), 1u) << "no message besides the folder's";
}

// A folder that has gone since it was chosen: the user is told, and no row
// is added for a file that does not exist.
TEST_F(CameraDialogTest, ACaptureThatCannotBeSavedIsToldAndAddsNoRow) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 3, 40, 30));
  const std::string folder = MakePhotoFolder("gone");
  ChooseFolderNext(folder);
  std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
  dialog->Show();
  Press(dialog->SelectDirectoryButton);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  ASSERT_TRUE(WaitForFrame(*dialog, wxSize(40, 30)));
  messages.shown.clear();
  Press(dialog->CaptureButton);

  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].message, "Can not save the image");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_TRUE(messages.shown[0].style & wxICON_ERROR);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(dialog->StatusStaticText->GetLabel(), "");
  struct stat info {};
  EXPECT_NE(stat(folder.c_str(), &info), 0);
}

// Cancel keeps the folder chosen before; a folder that ends in the
// separator (the root) gets no second one.
TEST_F(CameraDialogTest, DirectoryChoiceCancelKeepsTheFolderAndTheRootTakesNoSecondSeparator) {
  std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
  EXPECT_EQ(dialog->saveDirectory(), wxString::FromUTF8(directory.path() + "/"));
  SetDirectoryChooser([](wxDirDialog&) { return wxString(); });
  Press(dialog->SelectDirectoryButton);
  EXPECT_EQ(dialog->saveDirectory(), wxString::FromUTF8(directory.path() + "/"));
  EXPECT_TRUE(messages.shown.empty()) << "a cancel is silent";

  ChooseFolderNext("/");
  Press(dialog->SelectDirectoryButton);
  EXPECT_EQ(dialog->saveDirectory(), "/");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].message, "Captured images will be saved in\n/");
  EXPECT_EQ(messages.shown[0].caption, "");

  SetDirectoryChooser([](wxDirDialog&) { return wxString(); });
  Press(dialog->SelectDirectoryButton);
  EXPECT_EQ(dialog->saveDirectory(), "/");
}

// A number without a camera leaves the working camera in place and the
// control back at its number; a number with one switches to it. Starting
// without any camera, a later number that has one still opens.
TEST_F(CameraDialogTest, ChangingTheDeviceNumberOpensTheNewCameraBeforeLettingTheOldOneGo) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 30, 40, 30));
  testsupport::TempDir second;
  cameras.Add(3, camtest::WriteFrameSequence(second.path(), 30, 64, 48));
  std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
  dialog->Show();
  ASSERT_TRUE(WaitForFrame(*dialog, wxSize(40, 30)));

  ChooseDevice(*dialog, 7);
  EXPECT_EQ(cameras.TimesAsked(7), 1);
  EXPECT_EQ(dialog->DeviceNumberSpinCtrl->GetValue(), 0);
  EXPECT_EQ(dialog->deviceNumber(), 0);
  EXPECT_TRUE(dialog->hasCamera());
  EXPECT_EQ(cameras.TimesAsked(0), 1) << "the working camera was not reopened";
  EXPECT_TRUE(dialog->PreviewTimer.IsRunning());
  // Its frames keep coming: the next one differs from the one shown.
  const wxImage before = dialog->currentFrame()->Copy();
  ASSERT_TRUE(guitest::YieldUntil([&] {
    return MeanAbsoluteDifference(*dialog->currentFrame(), before) > 0;
  }));

  ChooseDevice(*dialog, 3);
  EXPECT_EQ(dialog->deviceNumber(), 3);
  EXPECT_EQ(dialog->DeviceNumberSpinCtrl->GetValue(), 3);
  ASSERT_TRUE(WaitForFrame(*dialog, wxSize(64, 48)));
  EXPECT_TRUE(messages.shown.empty());

  camtest::FakeCameras later;
  later.Add(2, camtest::WriteFrameSequence(second.path(), 30, 64, 48));
  std::unique_ptr<CameraCaptureDialog> owned = MakeDialog(later);
  CameraCaptureDialog& fromNothing = *owned;
  fromNothing.Show();
  EXPECT_FALSE(fromNothing.hasCamera());
  ChooseDevice(fromNothing, 1);
  EXPECT_EQ(fromNothing.DeviceNumberSpinCtrl->GetValue(), 0);
  EXPECT_FALSE(fromNothing.hasCamera());
  ChooseDevice(fromNothing, 2);
  EXPECT_TRUE(fromNothing.hasCamera());
  EXPECT_EQ(fromNothing.deviceNumber(), 2);
  EXPECT_TRUE(WaitForFrame(fromNothing, wxSize(64, 48)));
}

// The preview fills the panel in one direction, enlarged from a small
// frame, and is painted centred; a panel without area shows no preview and
// nothing fails. A screenshot is kept for a person to look at.
TEST_F(CameraDialogTest, PreviewIsFittedIntoThePanelAndCentred) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 30, 160, 120));
  std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
  dialog->Show();
  frametest::Pump();
  EXPECT_EQ(dialog->GetClientSize(), wxSize(640, 480));
  ASSERT_TRUE(guitest::YieldUntil([&] { return dialog->previewBitmap() != nullptr; }));
  // Held still while the screen is compared with it.
  dialog->PreviewTimer.Stop();
  frametest::Pump();
  const wxSize panel = dialog->ImagePanel->GetClientSize();
  const wxBitmap& preview = *dialog->previewBitmap();
  ASSERT_GT(panel.GetWidth(), 160);
  ASSERT_GT(panel.GetHeight(), 120);
  EXPECT_LE(preview.GetWidth(), panel.GetWidth());
  EXPECT_LE(preview.GetHeight(), panel.GetHeight());
  EXPECT_TRUE(preview.GetWidth() >= panel.GetWidth() - 1 ||
              preview.GetHeight() >= panel.GetHeight() - 1);
  EXPECT_NEAR(preview.GetWidth() * 3.0, preview.GetHeight() * 4.0, 4.0);

  const std::string screenshot = directory.previous() + "/camera-dialog-preview.png";
  frametest::SaveScreenshot(dialog.get(), screenshot);
  // What the panel shows: the preview, centred.
  const wxImage expected = preview.ConvertToImage();
  wxBitmap shot(panel.GetWidth(), panel.GetHeight(), 24);
  {
    wxClientDC source(dialog->ImagePanel);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, panel.GetWidth(), panel.GetHeight(), &source, 0, 0);
  }
  const wxImage onScreen = shot.ConvertToImage();
  const int left = (panel.GetWidth() - expected.GetWidth()) / 2;
  const int top = (panel.GetHeight() - expected.GetHeight()) / 2;
  int differing = 0;
  for (int y = 0; y < expected.GetHeight(); y += 7) {
    for (int x = 0; x < expected.GetWidth(); x += 7) {
      for (int c = 0; c < 3; ++c) {
        const int want = expected.GetData()[(y * expected.GetWidth() + x) * 3 + c];
        const int got = onScreen.GetData()[((top + y) * onScreen.GetWidth() + left + x) * 3 + c];
        differing += std::abs(want - got) > 2;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "see " << screenshot;

  dialog->ImagePanel->SetSize(0, 0);
  dialog->PreviewTimer.Start(500);
  const wxImage* last = dialog->currentFrame();
  ASSERT_TRUE(guitest::YieldUntil([&] { return dialog->currentFrame() != last; }));
  EXPECT_EQ(dialog->previewBitmap(), nullptr);
  EXPECT_EQ(dialog->currentFrame()->GetSize(), wxSize(160, 120));
}

// Runs dialog modally; once ready() holds (checked every 50 ms), act() runs
// inside the modal loop and is expected to end it. A dialog still open
// after 30 s fails the test and is ended.
int RunModal(wxDialog& dialog, std::function<bool()> ready, std::function<void()> act) {
  wxTimer poll;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!dialog.IsModal()) return;
    if (ready()) {
      poll.Stop();
      act();
    } else if (std::chrono::steady_clock::now() > deadline) {
      poll.Stop();
      ADD_FAILURE() << "the dialog never became ready";
      dialog.EndModal(wxID_ABORT);
    }
  });
  poll.Start(50);
  return dialog.ShowModal();
}

// "OK" ends the modal run with OK and the close box with Cancel; neither
// leaves a file in the working directory.
TEST_F(CameraDialogTest, OkAndTheCloseBoxEndTheDialogAndLeaveNoFile) {
  cameras.Add(0, camtest::WriteFrameSequence(sources.path(), 30, 40, 30));
  {
    std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
    EXPECT_EQ(RunModal(
                  *dialog, [&] { return dialog->currentFrame() != nullptr; },
                  [&] { Press(dialog->OkButton); }),
              wxID_OK);
  }
  {
    std::unique_ptr<CameraCaptureDialog> dialog = MakeDialog();
    EXPECT_EQ(RunModal(
                  *dialog, [&] { return dialog->currentFrame() != nullptr; },
                  [&] { dialog->Close(); }),
              wxID_CANCEL);
  }
  EXPECT_EQ(testsupport::FolderEntries(directory.path()), std::vector<std::string>{});
  EXPECT_TRUE(messages.shown.empty());
}

// The real thing on a machine without a camera: Tools > "Capture from
// Camera" opens the dialog modally over the main window; it ticks, shows no
// preview, raises no error, and closes with "OK".
TEST_F(CameraDialogTest, WithoutACameraTheMenuCommandOpensAQuietDialogThatCloses) {
  if (access("/dev/video0", F_OK) == 0) GTEST_SKIP() << "this machine has a camera";
  ScopedFrame frame;
  frame->Show();
  CameraCaptureDialog* seen = nullptr;
  bool checked = false;
  wxTimer poll;
  const auto opened = std::chrono::steady_clock::now();
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      if (auto* dialog = dynamic_cast<CameraCaptureDialog*>(window)) seen = dialog;
    }
    // Let the preview timer tick a few times first.
    if (seen == nullptr || !seen->IsModal() ||
        std::chrono::steady_clock::now() - opened < std::chrono::milliseconds(1600)) {
      return;
    }
    poll.Stop();
    checked = true;
    EXPECT_EQ(seen->GetParent(), frame.frame);
    EXPECT_EQ(seen->GetTitle(), "Camera Capture");
    EXPECT_TRUE(seen->IsShownOnScreen());
    EXPECT_FALSE(seen->hasCamera());
    EXPECT_EQ(seen->previewBitmap(), nullptr);
    EXPECT_TRUE(seen->PreviewTimer.IsRunning());
    frametest::SaveScreenshot(seen, directory.previous() + "/camera-dialog-no-camera.png");
    Press(seen->CaptureButton);
    Press(seen->OkButton);
  });
  poll.Start(100);
  wxCommandEvent command(wxEVT_MENU, QuenlorFrame::ID_CAPTUREFROMCAMERAMENUITEM);
  command.SetEventObject(frame.frame);
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(command));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 0);
  EXPECT_EQ(testsupport::FolderEntries(directory.path()), std::vector<std::string>{});
  // The dialog went when the command returned.
  for (wxWindow* window : wxTopLevelWindows) {
    EXPECT_EQ(dynamic_cast<CameraCaptureDialog*>(window), nullptr);
  }
}

}  // namespace
