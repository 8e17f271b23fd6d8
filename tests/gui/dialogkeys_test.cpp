// The keys GTK users press in the program's dialogs, pressed through the X
// server as a keyboard would: in the JPEG quality dialog Return is OK and
// Escape is Cancel (which Save As reports as "Can not save the image"), and
// Escape closes the camera dialog as its OK does.
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "camera/cameracapturedialog.h"
#include "frame/savejpgfiledialog.h"
#include "photoframefixture.h"

namespace {

using frametest::SendMenu;

// Runs command, which shows a dialog of type Dialog modally, and presses
// key in that dialog once it is on screen, with the pointer over it: without
// a window manager the keyboard goes where the pointer is. When the key has
// not ended the dialog after 10 seconds, the test fails and the dialog ends
// with wxID_ABORT.
template <typename Dialog>
void PressInModalDialog(int key, const std::function<void()>& command) {
  wxUIActionSimulator simulator;
  Dialog* dialog = nullptr;
  std::chrono::steady_clock::time_point pointed;
  bool pressed = false;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (dialog == nullptr) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* candidate = dynamic_cast<Dialog*>(window);
        if (candidate != nullptr && candidate->IsModal() && candidate->IsShownOnScreen()) {
          dialog = candidate;
          const wxRect rect = dialog->GetScreenRect();
          simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + 8);
          pointed = std::chrono::steady_clock::now();
        }
      }
      return;
    }
    const auto since = std::chrono::steady_clock::now() - pointed;
    if (!pressed && since > std::chrono::milliseconds(200)) {
      pressed = true;
      simulator.Char(key);
    } else if (since > std::chrono::seconds(10) && dialog->IsModal()) {
      poll.Stop();
      ADD_FAILURE() << "the key did not end the dialog";
      dialog->EndModal(wxID_ABORT);
    }
  });
  poll.Start(50);
  command();
  poll.Stop();
  EXPECT_TRUE(pressed) << "the dialog was never shown";
}

class DialogKeysTest : public frametest::PhotoFrameTest {};

TEST_F(DialogKeysTest, ReturnSavesAndEscapeCancelsInTheJpegQualityDialog) {
  OpenPhoto();
  ASSERT_NE(frame->displayedImage, nullptr);
  const struct {
    int key;
    const char* name;
    const char* message;
    bool saved;
  } cases[] = {{WXK_RETURN, "return.jpg", "Image saved successfully", true},
               {WXK_ESCAPE, "escape.jpg", "Can not save the image", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.messages.clear();
    const std::string target = directory.File(c.name);
    files.Choose({target});
    PressInModalDialog<SaveJpgFileDialog>(
        c.key, [&] { ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM)); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, c.message);
    EXPECT_EQ(wxFileExists(target), c.saved);
  }
}

TEST_F(DialogKeysTest, EscapeClosesTheCameraDialogAsItsOkDoes) {
  CameraCaptureDialog dialog(
      frame.frame, [](const wxString&) { return true; },
      [](cv::VideoCapture&, int) { return false; });
  int result = wxID_NONE;
  PressInModalDialog<CameraCaptureDialog>(WXK_ESCAPE, [&] { result = dialog.ShowModal(); });
  EXPECT_EQ(result, wxID_OK);
}

}  // namespace
