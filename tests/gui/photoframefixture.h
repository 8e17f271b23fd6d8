// A test fixture for the main window with a photograph opened through
// File > Open, in a fresh working directory with message boxes recorded.
#pragma once

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/event.h>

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
    SetFileChooser([](wxFileDialog&) {
      wxArrayString paths;
      paths.Add(kOpenedPhoto);
      return paths;
    });
    frame->Show();
  }
  ~PhotoFrameTest() override { SetFileChooser(nullptr); }

  void OpenPhoto() {
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    frame->GetEventHandler()->ProcessEvent(open);
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
};

}  // namespace frametest
