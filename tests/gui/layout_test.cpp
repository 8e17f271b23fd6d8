// The layout as GTK measures it, in English and in Polish: every control of
// the main window, of the three filter settings panels, of the JPEG quality
// dialog and of the GPU dialog shows whole, inside its parent and clear of
// its siblings, and is in reach (on every page at 1000 x 700 with and
// without a photo, at 800 x 600, and after the window grew from a page
// scrolled to its end and shrank back); every notebook page can be reached
// at any window size; the status bar's first field holds each of its
// messages. Screenshots of every page at the default size are left beside
// the test for a person to look at; they check nothing.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>

#include "camera/cameracapturedialog.h"
#include "filters/filtersettings.h"
#include "filters/ui/settingspanels.h"
#include "frame/language.h"
#include "frame/savejpgfiledialog.h"
#include "framefixture.h"
#include "gpu/devicecontrol.h"
#include "filters/gpupath.h"
#include "gpu/gpustate.h"
#include "gpu/opencldeviceinfo.h"
#include "gpu/ui/gpuaccelerationdialog.h"
#include "layoutcheck.h"
#include "support/testsupport.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

enum class Language { English, Polish };

std::string NameOf(Language language) {
  return language == Language::English ? "english" : "polish";
}

// Fails with every problem the check found in `window`.
void ExpectTidy(wxWindow* window, const std::string& where) {
  const std::vector<std::string> problems = layoutcheck::Check(window);
  std::string all;
  for (const std::string& problem : problems) all += "\n  " + problem;
  EXPECT_TRUE(problems.empty()) << where << ":" << all;
}

// Devices with the names and versions that real drivers report: long ones.
class LongNamedDevices : public OpenClDeviceControl {
 public:
  std::vector<OpenCLDeviceInfo> EnumerateDevices() override {
    OpenCLDeviceInfo::ResetIdCounter();
    return {OpenCLDeviceInfo("cpu-haswell-AMD EPYC 7763 64-Core Processor",
                             "OpenCL 3.0 PoCL 3.1+debian  Linux, None+Asserts, RELOC, LLVM 15.0.6, "
                             "SLEEF, DISTRO, POCL_DEBUG",
                             64),
            OpenCLDeviceInfo("NVIDIA GeForce RTX 4090", "OpenCL 3.0 CUDA 12.2.148", 128)};
  }
  bool SelectDevice(int) override { return true; }
  bool BuildKernels() override { return true; }
};

class LayoutTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    filterSettings = FilterSettings();
    if (GetParam() == Language::Polish) {
      ASSERT_EQ(mkdir(directory.File("pl").c_str(), 0700), 0);
      std::ifstream source(QUENLOR_POLISH_MO, std::ios::binary);
      ASSERT_TRUE(source.is_open()) << QUENLOR_POLISH_MO;
      std::ofstream target(directory.File("pl/polish.mo"), std::ios::binary);
      target << source.rdbuf();
      target.close();
      frametest::WriteFile(directory.File("quenlor.txt"), "149");
    }
    frame = std::make_unique<ScopedFrame>();
    QuenlorFrame* window = frame->frame;
    // As start-up does: the panels wait, hidden, in the notebook.
    window->SetFilterSettingsPanels(new IterativeFilterSettingsPanel(window->Notebook),
                                    new StackFilterSettingsPanel(window->Notebook),
                                    new NLMeansFilterSettingsPanel(window->Notebook));
    window->Show();
    frametest::Pump();
    if (GetParam() == Language::Polish) {
      ASSERT_EQ(window->Notebook->GetPageText(0), "Obrazy") << "the catalogue did not load";
    }
  }
  void TearDown() override {
    frame.reset();
    interfaceLanguage = kLanguageEnglish;
    filterSettings = FilterSettings();
  }

  QuenlorFrame* Window() const { return frame->frame; }

  void OpenPhoto() {
    SetFileChooser([](wxFileDialog&) {
      wxArrayString paths;
      paths.Add(testsupport::FlowerPhotoPath());
      return paths;
    });
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    Window()->GetEventHandler()->ProcessEvent(open);
    SetFileChooser(nullptr);
    frametest::Pump();
    ASSERT_NE(Window()->displayedImage, nullptr);
  }

  void ChooseFilterType(wxToggleButton* button) {
    button->SetValue(true);
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, button->GetId());
    toggle.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(toggle);
  }

  std::string Screenshot(const std::string& what) const {
    return directory.previous() + "/layout-" + NameOf(GetParam()) + "-" + what + ".png";
  }

  // Brings each page in turn to front, page 3 once with each filter type's
  // settings, and calls check(name) for it.
  template <typename Check>
  void ForEveryPage(Check check) {
    wxAuiNotebook* notebook = Window()->Notebook;
    const char* names[] = {"images", "controls", "filtertype", "filtersettings",
                           "additionalfilters", "metadata"};
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
      notebook->SetSelection(page);
      frametest::Pump();
      check(std::string(names[page]));
    }
    const std::pair<const char*, wxToggleButton*> types[] = {
        {"iterative", Window()->IterativeFilterToggleButton},
        {"stack", Window()->StackFilterToggleButton},
        {"vellic", Window()->NLMeansFilterToggleButton},
        {"standard", Window()->StandardFilterToggleButton}};
    for (const auto& [type, button] : types) {
      ChooseFilterType(button);
      notebook->SetSelection(3);
      frametest::Pump();
      check(std::string("settings-") + type);
    }
  }

  void CheckEveryPage(const std::string& state) {
    ForEveryPage([&](const std::string& page) { ExpectTidy(Window(), state + ", page " + page); });
  }

  void SetClientSize(wxSize size) {
    Window()->SetClientSize(size);
    frametest::Pump();
    ASSERT_EQ(Window()->GetClientSize(), size);
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  std::unique_ptr<ScopedFrame> frame;
};

// At the default size with a photo open, which leaves the notebook half the
// window: the narrowest the pages get by themselves.
TEST_P(LayoutTest, EveryPageFitsAtTheDefaultSizeWithAPhotoOpen) {
  OpenPhoto();
  // Opening gives the photo half the window.
  EXPECT_EQ(Window()->SplitterWindow->GetSashPosition(), Window()->GetSize().GetWidth() / 2);
  ForEveryPage([&](const std::string& page) {
    ExpectTidy(Window(), "with a photo open, page " + page);
    if (page != "settings-standard") frametest::SaveScreenshot(Window(), Screenshot(page));
  });
}

TEST_P(LayoutTest, EveryPageFitsAtTheDefaultSizeWithoutAPhoto) {
  CheckEveryPage("without a photo");
}

TEST_P(LayoutTest, EveryPageFitsAt800x600) {
  OpenPhoto();
  SetClientSize(wxSize(800, 600));
  CheckEveryPage("at 800 x 600");
}

// The window made as small as it goes: each page scrolls over what does
// not fit.
TEST_P(LayoutTest, EveryPageFitsAtTheSmallestWindowSize) {
  OpenPhoto();
  Window()->SetClientSize(wxSize(1, 1));
  frametest::Pump();
  CheckEveryPage("at the smallest size, " + layoutcheck::Describe(Window()->GetClientSize()));
}

// The page scrolled to its end with the scroll bar (as the wheel does),
// then the window enlarged until the page needs no scrolling, then shrunk
// back: the page's start must come back into sight and stay in reach.
// Pages that fit at 800 x 600 have nothing to scroll.
TEST_P(LayoutTest, EveryControlStaysInReachAfterTheWindowGrowsFromAPageScrolledToItsEnd) {
  OpenPhoto();
  SetClientSize(wxSize(800, 600));
  ForEveryPage([&](const std::string& page) {
    wxWindow* shown = Window()->Notebook->GetCurrentPage();
    auto* scrolled = dynamic_cast<wxScrollHelper*>(shown);
    if (scrolled == nullptr ||
        (!shown->HasScrollbar(wxHORIZONTAL) && !shown->HasScrollbar(wxVERTICAL))) {
      return;
    }
    scrolled->Scroll(shown->GetScrollRange(wxHORIZONTAL), shown->GetScrollRange(wxVERTICAL));
    frametest::Pump();
    SetClientSize(wxSize(1500, 950));
    ExpectTidy(Window(), "grown to 1500 x 950 from the end of page " + page);
    SetClientSize(wxSize(800, 600));
    ExpectTidy(Window(), "shrunk back to 800 x 600, page " + page);
  });
}

TEST_P(LayoutTest, EveryPageStaysReachableWhateverTheWindowSize) {
  OpenPhoto();
  wxAuiNotebook* notebook = Window()->Notebook;
  for (const wxSize size : {wxSize(1000, 700), wxSize(800, 600), wxSize(600, 400),
                            wxSize(400, 300), wxSize(250, 200)}) {
    Window()->SetClientSize(size);
    frametest::Pump();
    SCOPED_TRACE(layoutcheck::Describe(size));
    std::vector<std::string> problems;
    layoutcheck::CheckNotebookPages(notebook, problems);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
  }
}

TEST_P(LayoutTest, TheStatusBarsFirstFieldHoldsEachMessage) {
  wxStatusBar* bar = Window()->StatusBar;
  for (int tick = 0; tick < 3; ++tick) {
    for (const std::string& problem : layoutcheck::CheckStatusField(bar, 0)) {
      ADD_FAILURE() << problem;
    }
    wxTimerEvent timer(Window()->StatusMessageTimer);
    Window()->GetEventHandler()->ProcessEvent(timer);
  }
}

TEST_P(LayoutTest, TheJpegQualityDialogShowsItsTextsWhole) {
  int quality = 90;
  SaveJpgFileDialog dialog(Window(), &quality);
  dialog.Show();
  frametest::Pump();
  ExpectTidy(&dialog, "the JPEG quality dialog");
  frametest::SaveScreenshot(&dialog, Screenshot("jpegquality"));
  dialog.Hide();
}

TEST_P(LayoutTest, TheGpuDialogShowsItsTextsWholeWithLongDeviceNames) {
  openClAvailable = true;
  gpuEnabled = true;
  LongNamedDevices devices;
  {
    GPUAccelerationDialog dialog(Window(), &devices);
    dialog.Show();
    frametest::Pump();
    ExpectTidy(&dialog, "the GPU dialog with devices");
    frametest::SaveScreenshot(&dialog, Screenshot("gpu"));
    dialog.Hide();
  }
  openClAvailable = false;
  gpuEnabled = false;
  GPUAccelerationDialog dialog(Window(), &devices);
  dialog.Show();
  frametest::Pump();
  ExpectTidy(&dialog, "the GPU dialog without OpenCL");
  dialog.Hide();
}

// Without a camera, and with the path of a photograph longer than the
// status line, which shortens it in the middle and shows it whole in its
// tooltip, as a capture leaves it.
TEST_P(LayoutTest, TheCameraDialogShowsItsTextsWhole) {
  CameraCaptureDialog dialog(
      Window(), [](const wxString&) { return true; },
      [](cv::VideoCapture&, int) { return false; });
  dialog.Show();
  frametest::Pump();
  ExpectTidy(&dialog, "the camera dialog");
  const wxString path = wxString::FromUTF8(
      "/home/fotograf/Zdj\xC4\x99" "cia z kamery/2024/pa\xC5\xBA" "dziernik/" +
      std::string(60, 'x') + "/1700000000000.jpg");
  dialog.StatusStaticText->SetLabel(path);
  dialog.StatusStaticText->SetToolTip(path);
  frametest::Pump();
  ExpectTidy(&dialog, "the camera dialog with a long path");
  frametest::SaveScreenshot(&dialog, Screenshot("camera"));
  dialog.Hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutTest,
                         ::testing::Values(Language::English, Language::Polish),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return info.param == Language::English ? "English" : "Polish";
                         });

}  // namespace
