// What the filter-settings controls do: the two noise modes, the sliders'
// labels and fields, the colour adjustments' switches, and the copy of the
// controls into filterSettings.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "filters/filtersettings.h"
#include "framefixture.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// What the user's hand does: the control changes, then tells its window.
void Drag(wxSlider* slider, int value) {
  slider->SetValue(value);
  // SetValue sends no event in wxWidgets, so the handlers run only through the one built here.
  // This is a drag without its end: Release has to follow where a field is fed on release.
  wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
  event.SetEventObject(slider);
  event.SetInt(value);
  slider->GetEventHandler()->ProcessEvent(event);
}

// Sends the end of a drag with the value the slider already has. It is kept apart from Drag
// because the controls react differently to the two events, and the tests check the fields in
// between.
void Release(wxSlider* slider) {
  wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), slider->GetValue());
  event.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(event);
}

// The box is changed before the event goes out, so a handler finds the same state whether it reads
// the control or the event.
void Click(wxCheckBox* box, bool ticked) {
  box->SetValue(ticked);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(ticked ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

// Sets just the chosen button. That the other one ends up released is not arranged here but
// checked by ExpectMode.
void Choose(wxRadioButton* button) {
  button->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
  event.SetEventObject(button);
  event.SetInt(1);
  button->GetEventHandler()->ProcessEvent(event);
}

// Pointers to members, so that a loop can read the same field of any FilterSettings object. The
// order High, Mid, Low, Y, Cr, Cb must match the sliders in AdvancedSliders(), because the tests
// pair the two by index.
int FilterSettings::*const kNoiseLevels[] = {
    &FilterSettings::noiseLevelHigh, &FilterSettings::noiseLevelMid, &FilterSettings::noiseLevelLow,
    &FilterSettings::noiseLevelY,    &FilterSettings::noiseLevelCr,  &FilterSettings::noiseLevelCb};
// The same order as kNoiseLevels, and for the same reason.
int FilterSettings::*const kReductionAmounts[] = {
    &FilterSettings::reductionAmountHigh, &FilterSettings::reductionAmountMid,
    &FilterSettings::reductionAmountLow,  &FilterSettings::reductionAmountY,
    &FilterSettings::reductionAmountCr,   &FilterSettings::reductionAmountCb};

// The tests move controls the way a user would and then compare labels, enabled states and the
// global filterSettings. The global is reset before and after each test, so that neither these
// tests nor others in the same program start from leftover values.
class FilterControlsTest : public ::testing::Test {
 protected:
  // The frame is a member and so is already built when this body runs. The reset therefore also
  // clears whatever its construction may have written to the settings.
  FilterControlsTest() { filterSettings = FilterSettings{}; }
  ~FilterControlsTest() override { filterSettings = FilterSettings{}; }

  // The advanced sliders in the order of the fields they feed: reduction
  // High, Mid, Low, Y, Cr, Cb, then noise level High ... Cb.
  std::vector<wxSlider*> AdvancedSliders() const {
    // Places 0 to 5 are the reduction amounts and 6 to 11 the noise levels. Place 7, for example,
    // is the Mid noise level slider, and AdvancedFields()[7] is kNoiseLevels[1], the Mid noise
    // level field.
    return {frame->HighReductionAmountSlider, frame->MidReductionAmountSlider,
            frame->LowReductionAmountSlider,  frame->YReductionAmountSlider,
            frame->CrReductionAmountSlider,   frame->CbReductionAmountSlider,
            frame->HighNoiseLevelSlider,      frame->MidNoiseLevelSlider,
            frame->LowNoiseLevelSlider,       frame->YNoiseLevelSlider,
            frame->CrNoiseLevelSlider,        frame->CbNoiseLevelSlider};
  }
  // Reduction amounts go first and noise levels second, to line up with AdvancedSliders().
  // Swapping the two halves would make the tests compare sliders with fields of the other kind.
  std::vector<int FilterSettings::*> AdvancedFields() const {
    std::vector<int FilterSettings::*> fields(std::begin(kReductionAmounts),
                                              std::end(kReductionAmounts));
    fields.insert(fields.end(), std::begin(kNoiseLevels), std::end(kNoiseLevels));
    return fields;
  }
  // What belongs to simple mode: two sliders, each with its caption and its percentage label.
  std::vector<wxWindow*> SimpleGroup() const {
    return {frame->NoiseReductionAmountSlider, frame->NoiseLevelSlider,
            frame->NoiseReductionAmountStaticText, frame->NoiseLevelStaticText,
            frame->NoiseReductionAmountPercentageStaticText,
            frame->NoiseLevelPercentageStaticText};
  }
  // What belongs to advanced mode: two headings and the line, the twelve sliders, and a caption
  // and a percentage label for each slider. That makes 3 + 12 + 24 = 39 windows.
  std::vector<wxWindow*> AdvancedGroup() const {
    std::vector<wxWindow*> group = {frame->NoiseReductionAmountsStaticText,
                                    frame->NoiseLevelsStaticText, frame->StaticLine};
    for (wxSlider* slider : AdvancedSliders()) {
      group.push_back(slider);
    }
    for (wxStaticText* text :
         {frame->HighReductionAmountStaticText, frame->MidReductionAmountStaticText,
          frame->LowReductionAmountStaticText, frame->YReductionAmountStaticText,
          frame->CrReductionAmountStaticText, frame->CbReductionAmountStaticText,
          frame->HighNoiseLevelStaticText, frame->MidNoiseLevelStaticText,
          frame->LowNoiseLevelStaticText, frame->YNoiseLevelStaticText,
          frame->CrNoiseLevelStaticText, frame->CbNoiseLevelStaticText,
          frame->HighReductionAmountPercentageStaticText,
          frame->MidReductionAmountPercentageStaticText,
          frame->LowReductionAmountPercentageStaticText,
          frame->YReductionAmountPercentageStaticText,
          frame->CrReductionAmountPercentageStaticText,
          frame->CbReductionAmountPercentageStaticText,
          frame->HighNoiseLevelPercentageStaticText, frame->MidNoiseLevelPercentageStaticText,
          frame->LowNoiseLevelPercentageStaticText, frame->YNoiseLevelPercentageStaticText,
          frame->CrNoiseLevelPercentageStaticText, frame->CbNoiseLevelPercentageStaticText}) {
      group.push_back(text);
    }
    return group;
  }

  // Checks the whole state of a mode: one radio button is set and the other is not, and one group
  // is enabled while the other is disabled. A window left in the wrong state is reported by its
  // name.
  void ExpectMode(bool simple) {
    EXPECT_EQ(frame->SimpleModeRadioButton->GetValue(), simple);
    EXPECT_EQ(frame->AdvancedModeRadioButton->GetValue(), !simple);
    for (wxWindow* window : SimpleGroup()) {
      EXPECT_EQ(window->IsEnabled(), simple) << window->GetName();
    }
    for (wxWindow* window : AdvancedGroup()) {
      EXPECT_EQ(window->IsEnabled(), !simple) << window->GetName();
    }
    // The buttons and boxes themselves stay usable in both modes.
    EXPECT_TRUE(frame->SimpleModeRadioButton->IsEnabled());
    EXPECT_TRUE(frame->AdvancedModeRadioButton->IsEnabled());
    EXPECT_TRUE(frame->SimpleModeStaticBox->IsEnabled());
    EXPECT_TRUE(frame->AdvancedModeStaticBox->IsEnabled());
  }

  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
};

TEST_F(FilterControlsTest, SwitchingModesEnablesExactlyOneGroupAndSetsOneButton) {
  // Guards the list itself: a control dropped from AdvancedGroup() would otherwise simply go
  // unchecked. A new advanced control has to be added there and counted here.
  ASSERT_EQ(AdvancedGroup().size(), 39u);
  {
    SCOPED_TRACE("initial");
    ExpectMode(true);
  }
  Choose(frame->AdvancedModeRadioButton);
  {
    SCOPED_TRACE("advanced");
    ExpectMode(false);
  }
  // Going back matters as much as going there: a switch that only ever enabled windows would pass
  // the step before and fail here.
  Choose(frame->SimpleModeRadioButton);
  {
    SCOPED_TRACE("simple again");
    ExpectMode(true);
  }
}

TEST_F(FilterControlsTest, SwitchingModesChangesNoField) {
  for (wxSlider* slider : AdvancedSliders()) {
    // SetValue sends no event, so the sliders now disagree with the fields. If switching the mode
    // copied slider values, the 77 or the 11 would turn up in a field.
    slider->SetValue(77);
  }
  frame->NoiseLevelSlider->SetValue(11);
  // A copy by value, so the global can change without changing what it is compared with.
  const FilterSettings before = filterSettings;
  Choose(frame->AdvancedModeRadioButton);
  Choose(frame->SimpleModeRadioButton);
  for (auto field : AdvancedFields()) {
    EXPECT_EQ(filterSettings.*field, before.*field);
  }
}

TEST_F(FilterControlsTest, ReleasingASimpleSliderWritesAllSixFieldsOfItsKind) {
  // 35 for the noise level and 62 for the reduction below differ, so a value written to the wrong
  // kind of field is noticed.
  Drag(frame->NoiseLevelSlider, 35);
  // Dragging only moves the label.
  EXPECT_EQ(frame->NoiseLevelPercentageStaticText->GetLabel(), "35 %");
  for (auto field : kNoiseLevels) {
    EXPECT_EQ(filterSettings.*field, 0);
  }
  Release(frame->NoiseLevelSlider);
  for (auto field : kNoiseLevels) {
    EXPECT_EQ(filterSettings.*field, 35);
  }
  // The six fields of the other kind must still have their starting value of 0.
  for (auto field : kReductionAmounts) {
    EXPECT_EQ(filterSettings.*field, 0);
  }
  Drag(frame->NoiseReductionAmountSlider, 62);
  Release(frame->NoiseReductionAmountSlider);
  EXPECT_EQ(frame->NoiseReductionAmountPercentageStaticText->GetLabel(), "62 %");
  for (auto field : kReductionAmounts) {
    EXPECT_EQ(filterSettings.*field, 62);
  }
  // Checked again after the second slider: releasing it must not touch the noise levels set
  // before.
  for (auto field : kNoiseLevels) {
    EXPECT_EQ(filterSettings.*field, 35);
  }
}

// The fields are reset for each slider but the labels are not. At i = 2, field 2 holds 12 and the
// other eleven hold 0, while the labels read "10 %", "11 %", "12 %" and then "0 %" for those not
// yet moved.
TEST_F(FilterControlsTest, EachAdvancedSliderWritesOnlyItsOwnFieldAndLabel) {
  Choose(frame->AdvancedModeRadioButton);
  const std::vector<wxSlider*> sliders = AdvancedSliders();
  const std::vector<int FilterSettings::*> fields = AdvancedFields();
  // In the order of AdvancedSliders(), since label, slider and field are matched by index.
  const std::vector<wxStaticText*> labels = {
      frame->HighReductionAmountPercentageStaticText,
      frame->MidReductionAmountPercentageStaticText,
      frame->LowReductionAmountPercentageStaticText, frame->YReductionAmountPercentageStaticText,
      frame->CrReductionAmountPercentageStaticText, frame->CbReductionAmountPercentageStaticText,
      frame->HighNoiseLevelPercentageStaticText,     frame->MidNoiseLevelPercentageStaticText,
      frame->LowNoiseLevelPercentageStaticText,      frame->YNoiseLevelPercentageStaticText,
      frame->CrNoiseLevelPercentageStaticText,       frame->CbNoiseLevelPercentageStaticText};
  for (size_t i = 0; i < sliders.size(); ++i) {
    SCOPED_TRACE(sliders[i]->GetName().utf8_string());
    filterSettings = FilterSettings{};
    // A different value for each slider, 10 to 21, so that a label or field fed by the wrong
    // slider shows a wrong number.
    const int value = 10 + static_cast<int>(i);
    Drag(sliders[i], value);
    // The drag has moved the label, but the field waits for the release.
    EXPECT_EQ(filterSettings.*fields[i], 0);
    Release(sliders[i]);
    for (size_t j = 0; j < fields.size(); ++j) {
      EXPECT_EQ(filterSettings.*fields[j], j == i ? value : 0) << "field " << j;
    }
    for (size_t j = 0; j < labels.size(); ++j) {
      EXPECT_EQ(labels[j]->GetLabel(), j <= i ? wxString::Format("%d %%", 10 + int(j)) : "0 %");
    }
  }
}

// Describes one adjustment by pointers to members of the frame and of the settings, so the same
// test code can run over all six. A new adjustment needs a row in kAdjustments and a place in the
// switches of each Round below.
struct Adjustment {
  const char* name;
  wxCheckBox* QuenlorFrame::*box;
  wxSlider* QuenlorFrame::*slider;
  wxStaticText* QuenlorFrame::*label;
  bool FilterSettings::*enabled;
  int FilterSettings::*amount;
  // False for sharpening, whose amount waits for the release; the other five are stored during the
  // drag.
  bool followsEveryStep;  // the amount changes while the slider is dragged
};

// The position in this table is also the index into Round::switches, so changing the order here
// changes which switch a round sets.
const Adjustment kAdjustments[] = {
    {"sharpening", &QuenlorFrame::SharpenCheckBox, &QuenlorFrame::SharpenSlider,
     &QuenlorFrame::SharpenPercentageStaticText, &FilterSettings::sharpenEnabled,
     &FilterSettings::sharpenAmount, false},
    {"brightness", &QuenlorFrame::BrightnessCheckBox, &QuenlorFrame::BrightnessSlider,
     &QuenlorFrame::BrightnessPercentageStaticText, &FilterSettings::brightnessEnabled,
     &FilterSettings::brightnessAmount, true},
    {"contrast", &QuenlorFrame::ContrastCheckBox, &QuenlorFrame::ContrastSlider,
     &QuenlorFrame::ContrastPercentageStaticText, &FilterSettings::contrastEnabled,
     &FilterSettings::contrastAmount, true},
    {"gamma", &QuenlorFrame::GammaCheckBox, &QuenlorFrame::GammaSlider,
     &QuenlorFrame::GammaPercentageStaticText, &FilterSettings::gammaEnabled,
     &FilterSettings::gammaAmount, true},
    {"hue", &QuenlorFrame::HueCheckBox, &QuenlorFrame::HueSlider,
     &QuenlorFrame::HuePercentageStaticText, &FilterSettings::hueEnabled,
     &FilterSettings::hueAmount, true},
    {"saturation", &QuenlorFrame::SaturationCheckBox, &QuenlorFrame::SaturationSlider,
     &QuenlorFrame::SaturationPercentageStaticText, &FilterSettings::saturationEnabled,
     &FilterSettings::saturationAmount, true},
};

TEST_F(FilterControlsTest, ASwitchStoresItsStateAndEnablesItsSliderAndLabel) {
  for (const Adjustment& adjustment : kAdjustments) {
    SCOPED_TRACE(adjustment.name);
    QuenlorFrame& window = *frame.frame;
    // Kept to show at the end that switching on and off leaves the amount alone: a user who
    // unticks a box finds the old amount when ticking it again.
    const int amount = filterSettings.*adjustment.amount;
    Click(window.*adjustment.box, true);
    EXPECT_TRUE(filterSettings.*adjustment.enabled);
    EXPECT_TRUE((window.*adjustment.slider)->IsEnabled());
    EXPECT_TRUE((window.*adjustment.label)->IsEnabled());
    Click(window.*adjustment.box, false);
    EXPECT_FALSE(filterSettings.*adjustment.enabled);
    EXPECT_FALSE((window.*adjustment.slider)->IsEnabled());
    EXPECT_FALSE((window.*adjustment.label)->IsEnabled());
    EXPECT_EQ(filterSettings.*adjustment.amount, amount);
  }
}

TEST_F(FilterControlsTest, AdjustmentSlidersFeedTheirAmountOnTheirOwnSchedule) {
  for (const Adjustment& adjustment : kAdjustments) {
    SCOPED_TRACE(adjustment.name);
    QuenlorFrame& window = *frame.frame;
    wxSlider* slider = window.*adjustment.slider;
    // Read before the drag, because sharpening must still have this value after it, while the
    // other five already hold 45.
    const int before = filterSettings.*adjustment.amount;
    Drag(slider, 45);
    EXPECT_EQ((window.*adjustment.label)->GetLabel(), "45 %");
    EXPECT_EQ(filterSettings.*adjustment.amount, adjustment.followsEveryStep ? 45 : before);
    // A second step and then the release: by now both kinds must hold 46, whichever event feeds
    // them.
    Drag(slider, 46);
    Release(slider);
    EXPECT_EQ(filterSettings.*adjustment.amount, 46);
    // Releasing alone, without a step before it: only the sliders that
    // feed on release react.
    filterSettings.*adjustment.amount = 1;
    // The slider is moved without a step event, so 47 can reach the field only through the
    // release. The 1 put there beforehand marks a field that was not written.
    slider->SetValue(47);
    Release(slider);
    // Brightness is stored on both events and sharpening on the release alone. Contrast, gamma,
    // hue and saturation ignore the release and keep the 1.
    const bool feedsOnRelease = std::string(adjustment.name) == "sharpening" ||
                                std::string(adjustment.name) == "brightness";
    EXPECT_EQ(filterSettings.*adjustment.amount, feedsOnRelease ? 47 : 1);
  }
}

// The sliders are set without events, so nothing but CollectFilterParameters() can bring their
// values into the fields. The 99 in the disabled advanced sliders must not show up anywhere.
TEST_F(FilterControlsTest, CollectingInSimpleModeCopiesTheTwoSimpleSlidersIntoAllTwelveFields) {
  frame->NoiseLevelSlider->SetValue(21);
  frame->NoiseReductionAmountSlider->SetValue(43);
  for (wxSlider* slider : AdvancedSliders()) {
    slider->SetValue(99);
  }
  EXPECT_TRUE(frame->CollectFilterParameters());
  for (auto field : kNoiseLevels) {
    EXPECT_EQ(filterSettings.*field, 21);
  }
  for (auto field : kReductionAmounts) {
    EXPECT_EQ(filterSettings.*field, 43);
  }
}

// The mirror case: 1 and 2 in the simple sliders must be ignored. The advanced sliders get 30 to
// 41, so a swapped pair is noticed; the Mid noise level at place 7, for example, must arrive as
// 37.
TEST_F(FilterControlsTest, CollectingInAdvancedModeCopiesEachSliderIntoItsOwnField) {
  Choose(frame->AdvancedModeRadioButton);
  frame->NoiseLevelSlider->SetValue(1);
  frame->NoiseReductionAmountSlider->SetValue(2);
  const std::vector<wxSlider*> sliders = AdvancedSliders();
  const std::vector<int FilterSettings::*> fields = AdvancedFields();
  for (size_t i = 0; i < sliders.size(); ++i) {
    sliders[i]->SetValue(30 + static_cast<int>(i));
  }
  EXPECT_TRUE(frame->CollectFilterParameters());
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(filterSettings.*fields[i], 30 + static_cast<int>(i)) << "field " << i;
  }
}

TEST_F(FilterControlsTest, CollectingCopiesEverySwitchAndAmount) {
  QuenlorFrame& window = *frame.frame;
  // Each round sets the switches to its pattern and every field to the
  // opposite first: a collection that forced a flag either way, or left the
  // field as it was, fails one of the rounds.
  struct Round {
    const char* what;
    // One entry for each row of kAdjustments, in the same order.
    bool switches[6];
    // The amount of the first adjustment; each following one is 12 higher. In the round "all on"
    // that gives 17, 29, 41, 53, 65 and 77, so no two adjustments share a value.
    int firstAmount;
  };
  const Round rounds[] = {
      {"all off", {false, false, false, false, false, false}, 5},
      {"all on", {true, true, true, true, true, true}, 17},
      {"alternating", {true, false, true, false, true, false}, 29},
      {"the other half", {false, true, false, true, false, true}, 41},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    size_t i = 0;
    for (const Adjustment& adjustment : kAdjustments) {
      (window.*adjustment.box)->SetValue(round.switches[i]);
      (window.*adjustment.slider)->SetValue(round.firstAmount + 12 * int(i));
      filterSettings.*adjustment.enabled = !round.switches[i];
      // 1 is below the amounts of all the rounds, the lowest of which is 5, so a field that was
      // not collected cannot match by chance.
      filterSettings.*adjustment.amount = 1;
      ++i;
    }
    EXPECT_TRUE(frame->CollectFilterParameters());
    // The second pass over the table starts at the first switch again. Without this reset the
    // index would run past the end of switches.
    i = 0;
    for (const Adjustment& adjustment : kAdjustments) {
      SCOPED_TRACE(adjustment.name);
      EXPECT_EQ(filterSettings.*adjustment.enabled, round.switches[i]);
      EXPECT_EQ(filterSettings.*adjustment.amount, round.firstAmount + 12 * int(i));
      ++i;
    }
  }
  // The values of the other filters are not the controls' business.
  EXPECT_EQ(filterSettings.iterativeMaxIterations, 50u);
  EXPECT_EQ(filterSettings.nlMeansSpeed, 7);
}

}  // namespace
