// The filter type toggles and the JPEG quality dialog.
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include "filters/filtersettings.h"
#include "filters/ui/settingspanels.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

class FilterTypeTest : public ::testing::Test {
 protected:
  FilterTypeTest() {
    filterSettings = FilterSettings();
    iterative = new IterativeFilterSettingsPanel(frame->Notebook);
    stack = new StackFilterSettingsPanel(frame->Notebook);
    nlMeans = new NLMeansFilterSettingsPanel(frame->Notebook);
    frame->SetFilterSettingsPanels(iterative, stack, nlMeans);
  }
  void Toggle(wxToggleButton* button) {
    button->SetValue(!button->GetValue());  // what a click does first
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  IterativeFilterSettingsPanel* iterative = nullptr;
  StackFilterSettingsPanel* stack = nullptr;
  NLMeansFilterSettingsPanel* nlMeans = nullptr;
};

TEST_F(FilterTypeTest, EachToggleSelectsItsTypeAndSettingsPage) {
  struct Case {
    wxToggleButton* button;
    FilterType type;
    wxWindow* page;
    bool filterAllEnabled;
  };
  const Case cases[] = {
      {frame->IterativeFilterToggleButton, FilterType::Iterative, iterative, true},
      {frame->StackFilterToggleButton, FilterType::Stack, stack, false},
      {frame->NLMeansFilterToggleButton, FilterType::NLMeans, nlMeans, true},
      {frame->StandardFilterToggleButton, FilterType::Standard,
       frame->FilterSettingsScrolledWindow, true},
  };
  const size_t pages = frame->Notebook->GetPageCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Toggle(c.button);
    EXPECT_EQ(filterSettings.filterType, c.type);
    EXPECT_EQ(frame->Notebook->GetPage(3), c.page);
    EXPECT_EQ(frame->Notebook->GetPageText(3), "Filter Settings");
    EXPECT_EQ(frame->Notebook->GetPageCount(), pages);
    EXPECT_EQ(frame->FilterAllImagesButton->IsEnabled(), c.filterAllEnabled);
    for (wxToggleButton* other :
         {frame->StandardFilterToggleButton, frame->IterativeFilterToggleButton,
          frame->StackFilterToggleButton, frame->NLMeansFilterToggleButton}) {
      EXPECT_EQ(other->GetValue(), other == c.button) << other->GetName();
    }
  }
}

TEST_F(FilterTypeTest, PressingThePressedToggleKeepsItsType) {
  Toggle(frame->IterativeFilterToggleButton);
  Toggle(frame->IterativeFilterToggleButton);
  EXPECT_EQ(filterSettings.filterType, FilterType::Iterative);
  EXPECT_FALSE(frame->IterativeFilterToggleButton->GetValue());
  EXPECT_EQ(frame->Notebook->GetPage(3), iterative);
}

// The dialog is run modally; the answer is given from inside its loop.
class JpegQualityDialogTest : public ::testing::Test {
 protected:
  int Run(int* quality, int sliderValue, bool ok) {
    SaveJpgFileDialog dialog(nullptr, quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetValue(), *quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMin(), 0);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMax(), 100);
    wxTheApp->CallAfter([&dialog, sliderValue, ok] {
      if (sliderValue >= 0) {
        dialog.ImageQualitySlider->SetValue(sliderValue);
        wxScrollEvent release(wxEVT_SCROLL_CHANGED, dialog.ImageQualitySlider->GetId(),
                              sliderValue);
        release.SetEventObject(dialog.ImageQualitySlider);
        dialog.ImageQualitySlider->GetEventHandler()->ProcessEvent(release);
      }
      wxButton* button = ok ? dialog.OkButton : dialog.CancelButton;
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    });
    return dialog.ShowModal();
  }
};

TEST_F(JpegQualityDialogTest, OkKeepsThePresetOrTheReleasedValue) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, -1, true), wxID_OK);
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(Run(&quality, 75, true), wxID_OK);
  EXPECT_EQ(quality, 75);
}

TEST_F(JpegQualityDialogTest, CancelIsReported) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, 40, false), wxID_CANCEL);
}

}  // namespace
