// While a photo of today's size opens, its row is clicked, it is filtered,
// the run undone and the photo saved, the window goes on working: a timer's
// ticks keep arriving on the GUI thread while the photo is read or written,
// a progress dialog says what happens, and the cursor shows that the
// program is busy from the start.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "cameraphoto.h"
#include "framefixture.h"
#include "imagefiles/imageguard.h"
#include "photoframefixture.h"
#include "support/guitestsupport.h"

namespace {

using frametest::Press;
using frametest::SendMenu;

// What the GUI thread saw at each tick of a timer while an action ran.
class TickRecorder : public wxEvtHandler {
 public:
  explicit TickRecorder(QuenlorFrame* frame) : frame_(frame), timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      ++ticks;
      if (!wxIsBusy()) ++ticksWithoutBusyCursor;
      if (frame_->IsEnabled()) ++ticksWithTheWindowEnabled;
      if (wxGenericProgressDialog* dialog = guitest::FindProgressDialog()) {
        dialogMessages.insert(dialog->GetMessage().utf8_string());
      }
    });
  }

  // Runs action with the timer ticking every 5 ms.
  template <typename Action>
  void Record(Action action) {
    ticks = ticksWithoutBusyCursor = ticksWithTheWindowEnabled = 0;
    dialogMessages.clear();
    timer_.Start(5);
    action();
    timer_.Stop();
  }

  int ticks = 0;
  int ticksWithoutBusyCursor = 0;
  int ticksWithTheWindowEnabled = 0;
  std::set<std::string> dialogMessages;

 private:
  QuenlorFrame* frame_;
  wxTimer timer_;
};

class WindowStaysAliveTest : public frametest::PhotoFrameTest {
 protected:
  WindowStaysAliveTest() : ticks(frame.frame) {
    cameraphoto::CopyPhotoTo(first);
    cameraphoto::CopyPhotoTo(second);
    frametest::Pump();
  }

  // Every tick of the last action came while the window was busy and
  // disabled under a dialog, and one of them under a dialog saying message.
  void ExpectAliveUnder(const std::string& message) {
    EXPECT_GT(ticks.ticks, 0) << "no timer tick arrived while the work ran";
    EXPECT_EQ(ticks.ticksWithoutBusyCursor, 0);
    EXPECT_EQ(ticks.ticksWithTheWindowEnabled, 0);
    EXPECT_EQ(ticks.dialogMessages.count(message), 1u) << "no tick came while the dialog said: " << message;
  }

  const std::string first = directory.File("DSC_0001.JPG");
  const std::string second = directory.File("DSC_0002.JPG");
  TickRecorder ticks;
};

TEST_F(WindowStaysAliveTest, OpeningClickingFilteringAndUndoingA24MegapixelPhoto) {
  ticks.Record([&] { ASSERT_TRUE(files.Open(frame.frame, {first, second})); });
  ExpectAliveUnder("Please wait, opening selected images");
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(cameraphoto::kWidth, cameraphoto::kHeight));

  ticks.Record([&] { frametest::Select(frame.frame, 1); });
  ExpectAliveUnder("Please wait, opening the image");
  EXPECT_EQ(frame->currentPath, wxString::FromUTF8(second));
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());

  ticks.Record([&] { Press(frame->FilterImageButton); });
  ExpectAliveUnder("Please wait, keeping a copy of the image for Undo");
  EXPECT_EQ(ticks.dialogMessages.count("Please wait, processing the image"), 1u);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";

  ticks.Record([&] { ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM)); });
  ExpectAliveUnder("Please wait, bringing back the earlier image");
  EXPECT_FALSE(frame->undoHistory.HasItems());

  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_FALSE(wxIsBusy());
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(WindowStaysAliveTest, SavingA24MegapixelPhotoAsPngAndSavingItAgain) {
  ASSERT_TRUE(files.Open(frame.frame, {first}));
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());

  // Seconds of PNG encoding, written by a worker: the ticks keep coming.
  const std::string target = directory.File("zapisane zdjęcie.png");
  files.Choose({target});
  ticks.Record([&] { ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM)); });
  ExpectAliveUnder("Please wait, saving the image");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Image saved successfully");
  const std::optional<ImageHeaderSize> written = ReadImageHeaderSize(target.c_str());
  ASSERT_TRUE(written.has_value()) << "no PNG was written";
  EXPECT_EQ(written->width, static_cast<std::uint32_t>(cameraphoto::kWidth));
  EXPECT_EQ(written->height, static_cast<std::uint32_t>(cameraphoto::kHeight));

  // Save writes the opened JPEG again, the same way.
  ticks.Record([&] { ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM)); });
  ExpectAliveUnder("Please wait, saving the image");
  EXPECT_EQ(prompts.messages.size(), 1u) << prompts.messages.back().text;

  EXPECT_FALSE(wxIsBusy());
  EXPECT_TRUE(frame->IsEnabled());
}

}  // namespace
