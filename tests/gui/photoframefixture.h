// A test fixture for the main window with a photograph opened through
// File > Open, in a fresh working directory with message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include "filters/filtersettings.h"
#include "framefixture.h"

namespace frametest {

// The photograph the file chooser answers with.
inline constexpr char kOpenedPhoto[] =
    "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";

// Starts with default filter settings and a shown window whose file chooser
// answers with the photograph; OpenPhoto() then opens it.
class PhotoFrameTest : public ::testing::Test {
 protected:
  PhotoFrameTest() {
    filterSettings = FilterSettings();
    files.Choose({kOpenedPhoto});
    frame->Show();
  }

  void OpenPhoto() { SendMenu(frame.frame, QuenlorFrame::ID_OPENFILEMENUITEM); }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  FileChoices files;
};

}  // namespace frametest
