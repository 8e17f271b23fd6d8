// The status bar's first field names the maker's programs in turn.
#include <string>

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include "framefixture.h"
#include "frame/weblinks.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

TEST(StatusMessagesTest, TicksShowTheOtherProgramsThenTheWebSiteInTurn) {
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  // The frame already shows the web site before any tick, so the first tick moves on to the other
  // programs.
  const std::string first = frame->StatusBar->GetStatusText(0).ToStdString();
  EXPECT_EQ(first, std::string("Our website - ") + kProductWebAddress);
  const std::string expected[] = {
      std::string("Our other software - ") + kOtherSoftwareAddressB,
      std::string("Our other software - ") + kOtherSoftwareAddressC,
      std::string("Our website - ") + kProductWebAddress,
      std::string("Our other software - ") + kOtherSoftwareAddressB,
  };
  // Three messages make a full round; the fourth tick expects the first one again, which proves
  // that the sequence wraps.
  for (const std::string& text : expected) {
    // Handing the timer's event straight to the frame advances the message without waiting for the
    // interval.
    wxTimerEvent tick(frame->StatusMessageTimer);
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(frame->StatusBar->GetStatusText(0).ToStdString(), text);
  }
}

}  // namespace
