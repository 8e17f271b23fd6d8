// The filter type toggles and the JPEG quality dialog.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/grid.h>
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
using frametest::Press;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// The frame gets its three extra settings panels here, so that the toggles have pages to switch
// to. The panels are children of the notebook, and wxWidgets deletes children with their parent;
// the pointers kept here therefore own nothing and must not be deleted.
class FilterTypeTest : public ::testing::Test {
 protected:
  FilterTypeTest() {
    filterSettings = FilterSettings();
    iterative = new IterativeFilterSettingsPanel(frame->Notebook);
    stack = new StackFilterSettingsPanel(frame->Notebook);
    nlMeans = new NLMeansFilterSettingsPanel(frame->Notebook);
    frame->SetFilterSettingsPanels(iterative, stack, nlMeans);
  }
  // SetValue sends no event, so the click is completed by hand. The value is flipped, not set to
  // true: toggling a button that is already down sends its handler an event with the button up.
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

// The settings page at index 3 is replaced, not added to, when the type changes. Standard comes
// last, so its case also covers the way back from another type's page to the frame's own scrolled
// window.
TEST_F(FilterTypeTest, EachToggleSelectsItsTypeAndSettingsPage) {
  struct Case {
    wxToggleButton* button;
    FilterType type;
    wxWindow* page;
    // False for the stack filter alone: it combines several images into one, so there is no run
    // over each file by itself.
    bool filterAllEnabled;
  };
  const Case cases[] = {
      {frame->IterativeFilterToggleButton, FilterType::Iterative, iterative, true},
      {frame->StackFilterToggleButton, FilterType::Stack, stack, false},
      {frame->NLMeansFilterToggleButton, FilterType::NLMeans, nlMeans, true},
      {frame->StandardFilterToggleButton, FilterType::Standard,
       frame->FilterSettingsScrolledWindow, true},
  };
  // Counted before the first switch. A page that was inserted without the old one being taken out
  // would raise the number.
  const size_t pages = frame->Notebook->GetPageCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Toggle(c.button);
    EXPECT_EQ(filterSettings.filterType, c.type);
    EXPECT_EQ(frame->Notebook->GetPage(3), c.page);
    EXPECT_EQ(frame->Notebook->GetPageText(3), "Filter Settings");
    EXPECT_EQ(frame->Notebook->GetPageCount(), pages);
    EXPECT_EQ(frame->FilterAllImagesButton->IsEnabled(), c.filterAllEnabled);
    // The buttons are independent toggles and not a radio group, so the frame has to release the
    // other three itself.
    for (wxToggleButton* other :
         {frame->StandardFilterToggleButton, frame->IterativeFilterToggleButton,
          frame->StackFilterToggleButton, frame->NLMeansFilterToggleButton}) {
      EXPECT_EQ(other->GetValue(), other == c.button) << other->GetName();
    }
  }
}

// The second click leaves the button up, but the type and its page stay. The button's state alone
// therefore does not tell which filter is active; filterSettings.filterType does.
TEST_F(FilterTypeTest, PressingThePressedToggleKeepsItsType) {
  Toggle(frame->IterativeFilterToggleButton);
  Toggle(frame->IterativeFilterToggleButton);
  EXPECT_EQ(filterSettings.filterType, FilterType::Iterative);
  EXPECT_FALSE(frame->IterativeFilterToggleButton->GetValue());
  EXPECT_EQ(frame->Notebook->GetPage(3), iterative);
}

// Opened files for the two filter buttons: small noisy pictures.
class FilterButtonsTest : public FilterTypeTest {
 protected:
  // Writes count pictures of 96 x 80 pixels and opens them. The noise comes from a fixed seed, so
  // each run of the tests filters the same bytes, and the seed depends on i, so the pictures
  // differ from one another.
  void OpenNoisyPictures(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      wxImage image(96, 80);
      unsigned seed = 17u + static_cast<unsigned>(i);
      for (int p = 0; p < 96 * 80 * 3; ++p) {
        // Unsigned arithmetic wraps around by definition, which this generator relies on. For
        // picture 0 the seed 17 becomes 1579902326; shifted right by 16 that is 24107, the
        // remainder by 60 is 47, and the first byte is 147. The bytes lie between 100 and 159.
        seed = seed * 1103515245u + 12345u;
        image.GetData()[p] = static_cast<unsigned char>(100 + ((seed >> 16) % 60));
      }
      const std::string path = directory.File("picture" + std::to_string(i) + ".png");
      EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
      paths.push_back(path);
    }
    frametest::FileChoices().Open(frame.frame, paths);
  }
};

// The copy lies beside its source with "_filtered.jpg" in place of the ending: picture0.png gives
// picture0_filtered.jpg. A run that succeeds shows no message.
TEST_F(FilterButtonsTest, FilterAllImagesWritesAFilteredCopyOfEveryFile) {
  OpenNoisyPictures(2);
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  Press(frame->FilterAllImagesButton);
  for (int i = 0; i < 2; ++i) {
    const std::string copy = directory.File("picture" + std::to_string(i) + "_filtered.jpg");
    wxImage filtered;
    ASSERT_TRUE(filtered.LoadFile(copy, wxBITMAP_TYPE_JPEG)) << copy;
    EXPECT_EQ(filtered.GetSize(), wxSize(96, 80));
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FilterButtonsTest, StackWithFewerThanTwoSelectedRowsStartsNothing) {
  OpenNoisyPictures(2);
  Toggle(frame->StackFilterToggleButton);
  // A copy of the 96 * 80 * 3 = 23040 bytes, since the filter run further down replaces the shown
  // image and the old buffer cannot be relied on after that.
  const std::vector<unsigned char> before(frame->displayedImage->GetData(),
                                          frame->displayedImage->GetData() + 96 * 80 * 3);
  Press(frame->FilterImageButton);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "At least two images are required.");
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), frame->displayedImage->GetData()));

  // Two selected rows: the stack's average replaces the image, with Undo.
  frame->ImagesGrid->SelectRow(0);
  // The second argument adds row 1 to the selection. Without it row 0 would be deselected, and
  // there would again be too few images.
  frame->ImagesGrid->SelectRow(1, true);
  Press(frame->FilterImageButton);
  // Still the one message from the refused attempt: the successful run adds none.
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(frame->undoHistory.HasItems());
  EXPECT_FALSE(std::equal(before.begin(), before.end(), frame->displayedImage->GetData()));
}

// The dialog is run modally; the answer is given from inside its loop.
class JpegQualityDialogTest : public ::testing::Test {
 protected:
  // Runs the dialog once and returns its modal result. A negative sliderValue leaves the slider
  // alone, and ok chooses between the two buttons. The quality is both input, as the preset, and
  // output.
  int Run(int* quality, int sliderValue, bool ok) {
    SaveJpgFileDialog dialog(nullptr, quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetValue(), *quality);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMin(), 0);
    EXPECT_EQ(dialog.ImageQualitySlider->GetMax(), 100);
    // Queued before ShowModal, the callback runs once the modal loop handles pending events. It
    // must press a button, or ShowModal would not return. The reference to the dialog stays valid,
    // because this function cannot leave before the loop has ended.
    wxTheApp->CallAfter([&dialog, sliderValue, ok] {
      if (sliderValue >= 0) {
        dialog.ImageQualitySlider->SetValue(sliderValue);
        // The dialog takes over a new value when the slider is released, so moving the slider is
        // not enough.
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

// The second run starts from the 90 that the first one left, so 75 can only come from the released
// slider.
TEST_F(JpegQualityDialogTest, OkKeepsThePresetOrTheReleasedValue) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, -1, true), wxID_OK);
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(Run(&quality, 75, true), wxID_OK);
  EXPECT_EQ(quality, 75);
}

// Only the result code is fixed here. Callers have to go by wxID_CANCEL and not by the number in
// quality, about which this test says nothing after a cancel.
TEST_F(JpegQualityDialogTest, CancelIsReported) {
  int quality = 90;
  EXPECT_EQ(Run(&quality, 40, false), wxID_CANCEL);
}

}  // namespace
