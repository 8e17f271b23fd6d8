// Help > About: one message box with the program's name, version, build,
// the toolkit it was built with and the FreeImage notice.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "buildconfig.h"
#include "frame/aboutbox.h"
#include "framefixture.h"
#include "support/runprocess.h"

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

// The upstream version of the Debian package that installed the toolkit
// library this process has loaded ("3.2.2" of "3.2.2+dfsg-2"): a source of
// the truth that owes nothing to the toolkit's own headers or functions.
// The toolkit comes from Debian's packages on every machine that builds
// this program, so a step that cannot be taken fails the test, with why.
std::string VersionOfTheLoadedToolkitPackage() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string library;
  while (std::getline(maps, line)) {
    const std::size_t at = line.find('/');
    if (at != std::string::npos && line.find("/libwx_baseu-") != std::string::npos) {
      library = line.substr(at);
      break;
    }
  }
  if (library.empty()) {
    ADD_FAILURE() << "the toolkit's base library is not among this process's mappings";
    return "";
  }
  // dpkg lists the library under its soname link, the loader maps the file.
  const std::string name = library.substr(library.rfind('/') + 1);
  const std::string soname = name.substr(0, name.find(".so.") + 5);
  const testsupport::ProcessResult owner = testsupport::RunProcess("dpkg-query", {"-S", soname});
  if (owner.exitCode != 0) {
    ADD_FAILURE() << "dpkg-query -S " << soname << ": " << owner.failure << owner.output;
    return "";
  }
  const std::string package = owner.output.substr(0, owner.output.find(':'));
  const testsupport::ProcessResult version =
      testsupport::RunProcess("dpkg-query", {"-W", "-f=${Version}", package});
  if (version.exitCode != 0 || version.output.empty()) {
    ADD_FAILURE() << "dpkg-query -W " << package << ": " << version.failure << version.output;
    return "";
  }
  return version.output.substr(0, version.output.find_first_of("+-~"));
}

TEST(AboutBoxTest, BuildInfoNamesTheLinkedToolkit) {
  const std::string packaged = VersionOfTheLoadedToolkitPackage();
  ASSERT_FALSE(packaged.empty());
  const std::string shortForm = BuildInfoString(0).ToStdString();
  EXPECT_EQ(shortForm, "wxWidgets " + packaged);
  EXPECT_EQ(BuildInfoString(1).ToStdString(), shortForm + "-GTK-Unicode");
  EXPECT_EQ(BuildInfoString(7).ToStdString(), shortForm);
}

}  // namespace
