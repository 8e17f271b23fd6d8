// The start-up sequence after the main window is built: the processor
// refusal, the filter settings panels and the OpenCL object, the first start,
// and showing the window.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/scrolwin.h>

#include "app/cpufeatures.h"
#include "app/startup.h"
#include "filters/gpupath.h"
#include "filters/ui/settingspanels.h"
#include "framefixture.h"
#include "gpu/gpustate.h"
#include "support/fiforeleaser.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

CpuFeatures CapableProcessor() {
  CpuFeatures features;
  features.hasMMX = true;
  features.hasSSE = true;
  return features;
}

class StartupTest : public ::testing::Test {
 protected:
  FreshWorkingDirectory directory;
  RecordedPrompts prompts{wxNO};
};

TEST_F(StartupTest, AProcessorWithoutSseIsRefusedBeforeAnythingElseHappens) {
#if !(defined(__i386__) || defined(__x86_64__))
  GTEST_SKIP() << "only x86 processors are probed";
#endif
  for (CpuFeatures features : {CpuFeatures{}, CapableProcessor()}) {
    features.hasSSE = false;
    prompts.messages.clear();
    ScopedFrame frame;
    bool forcedClose = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
      forcedClose = !event.CanVeto();
      event.Skip();
    });
    EXPECT_FALSE(RunStartup(*frame.frame, features));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "This program can only be run\non processors with MMX and SSE instructions");
    EXPECT_TRUE(prompts.messages[0].style & wxICON_ERROR);
    EXPECT_TRUE(forcedClose);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->IterativeSettingsPanel, nullptr);
    EXPECT_EQ(InstalledOpenClFilter(), nullptr);
    // Refused before the first-start duties: no file, no tutorial.
    EXPECT_NE(access("quenlor.txt", F_OK), 0);
  }
}

TEST_F(StartupTest, ACapableProcessorGetsPanelsTheOpenClObjectAndTheWindow) {
  {
    ScopedFrame frame;
    gpuEnabled = true;  // whatever came before, GPU acceleration starts off
    ASSERT_TRUE(RunStartup(*frame.frame, CapableProcessor()));
    EXPECT_TRUE(frame->IsShown());

    wxWindow* panels[] = {frame->IterativeSettingsPanel, frame->StackSettingsPanel,
                          frame->NLMeansSettingsPanel};
    for (wxWindow* panel : panels) {
      ASSERT_NE(panel, nullptr);
      EXPECT_FALSE(panel->IsShown());
      EXPECT_EQ(panel->GetParent(), frame->Notebook);
    }
    // The notebook still holds its own six pages.
    EXPECT_EQ(frame->Notebook->GetPageCount(), 6u);
    EXPECT_EQ(frame->Notebook->GetPage(3),
              static_cast<wxWindow*>(frame->FilterSettingsScrolledWindow));

    ASSERT_NE(InstalledOpenClFilter(), nullptr);
    EXPECT_NE(openClFilter.load(), nullptr);
    EXPECT_FALSE(gpuEnabled);
    EXPECT_FALSE(gpuDeviceReady);

    // The first start wrote the file and offered the tutorial.
    EXPECT_EQ(access("quenlor.txt", F_OK), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.addresses.empty());  // declined
  }
  // The window takes the OpenCL object with it.
  EXPECT_EQ(InstalledOpenClFilter(), nullptr);
  EXPECT_EQ(openClFilter.load(), nullptr);
  EXPECT_FALSE(openClAvailable);

  // The next start in the same directory is not a first start.
  ScopedFrame frame;
  ASSERT_TRUE(RunStartup(*frame.frame, CapableProcessor()));
  EXPECT_EQ(prompts.messages.size(), 1u);
}

// A FIFO named like the settings file is no settings file: the start reads
// nothing from it, waits for no writer, and is a first start.
TEST_F(StartupTest, AFifoInPlaceOfTheSettingsFileNeitherBlocksNorStopsTheStart) {
  ASSERT_EQ(mkfifo("quenlor.txt", 0600), 0);
  testsupport::FifoReleaser releaser(directory.File("quenlor.txt"));
  {
    ScopedFrame frame;
    ASSERT_TRUE(RunStartup(*frame.frame, CapableProcessor()));
    EXPECT_TRUE(frame->IsShown());
  }
  EXPECT_FALSE(releaser.released()) << "the start waited on the FIFO";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.rfind("Please watch a brief video tutorial", 0), 0u)
      << prompts.messages[0].text;
  struct stat info;
  ASSERT_EQ(lstat("quenlor.txt", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
