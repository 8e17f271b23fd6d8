/*
 * Drives the filter settings panels as a user would and checks what reaches the global
 * `filterSettings` record. The iterative panel stores its two text boxes when `ApplySettings` is
 * called, while the NLMeans panel stores a slider's position when that slider is released. The
 * tests therefore first put known values in the record, then change a control, trigger the write
 * and compare. Controls are looked up by window name inside one panel. The fixture puts the record
 * back afterwards, so no values leak from one test into the next.
 */
#include "filters/ui/settingspanels.h"

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>

#include "filters/filtersettings.h"
#include "support/guitestsupport.h"

namespace {

// Restores the global record after each test.
class SettingsPanelTest : public ::testing::Test {
 protected:
  SettingsPanelTest() : saved_(filterSettings) {}
  ~SettingsPanelTest() override { filterSettings = saved_; }

  template <typename Control>
  Control* Find(wxWindow* panel, const char* name) {
    // The search covers only this panel's children, which matters when two panels hold controls of
    // the same name. A missing control and one of another type both end as null.
    Control* control = dynamic_cast<Control*>(wxWindow::FindWindowByName(name, panel));
    // A function that returns a value cannot use ASSERT, so the test goes on after a failure here
    // and the caller may receive null.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  guitest::ShownFrame frame_;
  FilterSettings saved_;
};

// Sends the event a slider sends when the user lets go of it.
void ReleaseSlider(wxSlider* slider) {
  // The event carries the slider's current position, so call `SetValue` before this.
  // `ProcessEvent` runs the handlers before it returns, and the record can be checked at once.
  wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), slider->GetValue(), wxHORIZONTAL);
  event.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

TEST_F(SettingsPanelTest, IterativeApplySettingsAcceptsOnlyPlainNumbers) {
  auto* panel = new IterativeFilterSettingsPanel(frame_.get(), wxID_ANY);
  wxTextCtrl* iterations = Find<wxTextCtrl>(panel, "ID_TEXTCTRL1");
  wxTextCtrl* smoothing = Find<wxTextCtrl>(panel, "ID_TEXTCTRL2");
  ASSERT_TRUE(iterations && smoothing);
  // Each box falls back on its own, to 50 or 0.5: "12x" with "2" stores 50 and 2.0. The count may
  // reach 4294967295, the largest 32-bit value; 5000000000 is beyond it and gives 50.
  const struct {
    const char* iterations;
    const char* smoothing;
    std::uint32_t storedIterations;
    float storedSmoothing;
  } cases[] = {
      {"120", "1.5", 120, 1.5f},
      {"", "abc", 50, 0.5f},
      {"12x", "2", 50, 2.0f},
      {"-5", "-2", 50, -2.0f},  // a negative count must not wrap; a negative factor is meaningful
      {"5000000000", "0", 50, 0.0f},
      {"4294967295", "1e-3", 4294967295u, 0.001f},
      {"0", "nan", 0, 0.5f},
      {"007", "inf", 7, 0.5f},
      {"+7", "1e300", 50, 0.5f},  // 1e300 is no float
      {" 7", "1,5", 50, 0.5f},    // the decimal separator is a dot in every locale
      {"7 ", "0.25", 50, 0.25f},
  };
  for (const auto& c : cases) {
    // Neither value is expected in any case, so a field that `ApplySettings` left untouched would
    // fail: bad input must store the default, not keep the old setting.
    filterSettings.iterativeMaxIterations = 12345;
    filterSettings.iterativeSmoothing = 9.0f;
    iterations->SetValue(c.iterations);
    smoothing->SetValue(c.smoothing);
    panel->ApplySettings();
    EXPECT_EQ(filterSettings.iterativeMaxIterations, c.storedIterations) << '"' << c.iterations << '"';
    EXPECT_FLOAT_EQ(filterSettings.iterativeSmoothing, c.storedSmoothing) << '"' << c.smoothing << '"';
    // The boxes keep what the user typed.
    EXPECT_EQ(iterations->GetValue(), c.iterations);
  }
}

TEST_F(SettingsPanelTest, IterativePanelStartsHiddenWithFiftyAndAHalf) {
  // The requested 999 x 999 must have no effect on the panel's fixed size.
  auto* panel = new IterativeFilterSettingsPanel(frame_.get(), wxID_ANY, wxPoint(50, 50), wxSize(999, 999));
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(panel->GetSize(), wxSize(286, 168));
  EXPECT_EQ(Find<wxTextCtrl>(panel, "ID_TEXTCTRL1")->GetValue(), "50");
  EXPECT_EQ(Find<wxTextCtrl>(panel, "ID_TEXTCTRL2")->GetValue(), "0.5");
  auto* label = Find<wxStaticText>(panel, "ID_STATICTEXT1");
  EXPECT_EQ(label->GetLabel(), "maximum number of iterations");
  EXPECT_EQ(label->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // Nothing has been typed, so this shows that the initial texts parse to the defaults.
  panel->ApplySettings();
  EXPECT_EQ(filterSettings.iterativeMaxIterations, 50u);
  EXPECT_FLOAT_EQ(filterSettings.iterativeSmoothing, 0.5f);
}

TEST_F(SettingsPanelTest, VellicAveragingSlidersWriteOnlyWhenReleased) {
  auto* panel = new NLMeansFilterSettingsPanel(frame_.get(), wxID_ANY);
  EXPECT_FALSE(panel->IsShown());
  wxSlider* amount = Find<wxSlider>(panel, "ID_SLIDER1");
  wxSlider* speed = Find<wxSlider>(panel, "ID_SLIDER2");
  ASSERT_TRUE(amount && speed);
  EXPECT_EQ(amount->GetMin(), 0);
  EXPECT_EQ(amount->GetMax(), 100);
  EXPECT_EQ(amount->GetValue(), 0);
  EXPECT_EQ(speed->GetMin(), 7);
  EXPECT_EQ(speed->GetMax(), 39);
  EXPECT_EQ(speed->GetValue(), 7);

  // These differ from the sliders' starting positions and from the 40 and 8 set next, so any early
  // write shows up.
  filterSettings.nlMeansAmount = 3;
  filterSettings.nlMeansSpeed = 11;
  amount->SetValue(40);
  speed->SetValue(8);
  // Handles pending events, so that a write queued by the moves would land before the checks.
  wxTheApp->Yield(true);
  EXPECT_EQ(filterSettings.nlMeansAmount, 3) << "moved without being released";
  EXPECT_EQ(filterSettings.nlMeansSpeed, 11);

  ReleaseSlider(amount);
  EXPECT_EQ(filterSettings.nlMeansAmount, 40);
  // The speed slider already stands at 8, but releasing the other one must not store it.
  EXPECT_EQ(filterSettings.nlMeansSpeed, 11);
  ReleaseSlider(speed);
  EXPECT_EQ(filterSettings.nlMeansSpeed, 8);
}

TEST_F(SettingsPanelTest, ThePanelsOfTwoInstancesDoNotHearEachOther) {
  auto* first = new NLMeansFilterSettingsPanel(frame_.get(), wxID_ANY);
  auto* second = new NLMeansFilterSettingsPanel(frame_.get(), wxID_ANY);
  // Both sliders move before either is released, so each stored value, 75 and then 25, must come
  // from the released slider's own panel.
  Find<wxSlider>(first, "ID_SLIDER1")->SetValue(25);
  Find<wxSlider>(second, "ID_SLIDER1")->SetValue(75);
  ReleaseSlider(Find<wxSlider>(second, "ID_SLIDER1"));
  EXPECT_EQ(filterSettings.nlMeansAmount, 75);
  ReleaseSlider(Find<wxSlider>(first, "ID_SLIDER1"));
  EXPECT_EQ(filterSettings.nlMeansAmount, 25);
}

TEST_F(SettingsPanelTest, StackPanelSaysThereIsNothingToSet) {
  auto* panel = new StackFilterSettingsPanel(frame_.get(), wxID_ANY);
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(panel->GetSize(), wxSize(286, 168));
  auto* label = Find<wxStaticText>(panel, "ID_STATICTEXT1");
  EXPECT_EQ(label->GetLabel(), "No settings");
  EXPECT_EQ(label->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
}
