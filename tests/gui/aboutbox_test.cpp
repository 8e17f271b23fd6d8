// Help > About: one message box with the program's name, version, build,
// the toolkit it was built with and the FreeImage notice.
#include <string>

#include <gtest/gtest.h>
#include <wx/version.h>

#include "buildconfig.h"
#include "frame/aboutbox.h"
#include "framefixture.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

TEST(AboutBoxTest, ShowsOneCentredMessageWithTheProgramsName) {
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  wxCommandEvent about(wxEVT_MENU, QuenlorFrame::ID_ABOUTMENUITEM);
  ASSERT_TRUE(frame->GetEventHandler()->ProcessEvent(about));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, QUENLOR_PRODUCT_NAME);
  EXPECT_EQ(prompts.messages[0].style, wxOK | wxCENTRE);
  const std::string& text = prompts.messages[0].text;
  const std::string expectedStart = std::string(QUENLOR_PRODUCT_NAME) + "\nversion " +
                                    QUENLOR_VERSION + ",  build " + QUENLOR_BUILD_NUMBER +
                                    "\nby " + QUENLOR_MAKER + "\n\nbuilt with\n";
  EXPECT_EQ(text.rfind(expectedStart, 0), 0u) << text;
  EXPECT_NE(text.find(QUENLOR_WEB_ADDRESS), std::string::npos);
  const std::string end = "FreeImage is used under the FIPL license version";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(AboutBoxTest, BuildInfoNamesTheLinkedToolkit) {
  const std::string shortForm = BuildInfoString(0).ToStdString();
  EXPECT_EQ(shortForm, std::string("wxWidgets ") + wxVERSION_NUM_DOT_STRING);
  EXPECT_EQ(BuildInfoString(1).ToStdString(), shortForm + "-GTK-Unicode");
  EXPECT_EQ(BuildInfoString(7).ToStdString(), shortForm);
}

}  // namespace
