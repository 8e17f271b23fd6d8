// What the filter-settings controls do: the noise sliders and the two
// modes, the colour adjustments' switches and sliders, and the copy of the
// whole state of the controls into filterSettings before a preview or run.
//
// Every handler reads the control's own value, never the event's.
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "filters/filtersettings.h"
#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"

namespace {

// Formats the slider's position at the moment of the call and puts it on the label. filterSettings
// is not touched here, so a handler that calls only this changes what the user reads and not what
// a filter run uses.
void ShowPercentage(wxStaticText* label, const wxSlider* slider) {
  label->SetLabel(PercentText(slider->GetValue()));
}

// Sliders, labels and the separator line can share one list because each converts to wxWindow*.
// The pointers are used without a null check, so the controls have to exist before a caller gets
// here.
void EnableAll(std::initializer_list<wxWindow*> windows, bool enable) {
  for (wxWindow* window : windows) {
    window->Enable(enable);
  }
}

}  // namespace

// --- The two modes -------------------------------------------------------

void QuenlorFrame::EnableSimpleModeControls(bool enable) {
  // The slider, its caption and its percentage label are switched together. The two mode radio
  // buttons are in neither mode's lists, so the user can still change back whichever set is greyed
  // out.
  EnableAll({NoiseReductionAmountSlider, NoiseLevelSlider, NoiseReductionAmountStaticText,
             NoiseLevelStaticText, NoiseReductionAmountPercentageStaticText,
             NoiseLevelPercentageStaticText},
            enable);
}

// The controls go in four groups: headings with the separator, sliders, captions, percentage
// labels. A further advanced slider needs an entry in the last three groups, and a line in
// CollectFilterParameters as well, or it would stay enabled in simple mode or have its value
// missed by a run.
void QuenlorFrame::EnableAdvancedModeControls(bool enable) {
  EnableAll({NoiseReductionAmountsStaticText, NoiseLevelsStaticText, StaticLine}, enable);
  EnableAll({HighReductionAmountSlider, MidReductionAmountSlider, LowReductionAmountSlider,
             YReductionAmountSlider, CrReductionAmountSlider, CbReductionAmountSlider,
             HighNoiseLevelSlider, MidNoiseLevelSlider, LowNoiseLevelSlider, YNoiseLevelSlider,
             CrNoiseLevelSlider, CbNoiseLevelSlider},
            enable);
  EnableAll({HighReductionAmountStaticText, MidReductionAmountStaticText,
             LowReductionAmountStaticText, YReductionAmountStaticText, CrReductionAmountStaticText,
             CbReductionAmountStaticText, HighNoiseLevelStaticText, MidNoiseLevelStaticText,
             LowNoiseLevelStaticText, YNoiseLevelStaticText, CrNoiseLevelStaticText,
             CbNoiseLevelStaticText},
            enable);
  EnableAll({HighReductionAmountPercentageStaticText, MidReductionAmountPercentageStaticText,
             LowReductionAmountPercentageStaticText, YReductionAmountPercentageStaticText,
             CrReductionAmountPercentageStaticText, CbReductionAmountPercentageStaticText,
             HighNoiseLevelPercentageStaticText, MidNoiseLevelPercentageStaticText,
             LowNoiseLevelPercentageStaticText, YNoiseLevelPercentageStaticText,
             CrNoiseLevelPercentageStaticText, CbNoiseLevelPercentageStaticText},
            enable);
}

// Neither mode handler touches filterSettings: the newly active sliders'
// values arrive when one is released or at the next collection.
void QuenlorFrame::OnSimpleModeRadioButtonSelect(wxCommandEvent& /*event*/) {
  // Enabling and disabling leave the slider positions alone, so the advanced sliders still hold
  // their separate values when the user comes back to that mode.
  EnableSimpleModeControls(true);
  // The buttons are one radio group: setting this one clears the other.
  SimpleModeRadioButton->SetValue(true);
  EnableAdvancedModeControls(false);
}

void QuenlorFrame::OnAdvancedModeRadioButtonSelect(wxCommandEvent& /*event*/) {
  // SetValue on a radio button sends no event, so this handler does not call itself or the other
  // mode's handler.
  AdvancedModeRadioButton->SetValue(true);
  EnableSimpleModeControls(false);
  // filterSettings can still hold the simple slider's single value at this point, while the
  // advanced sliders show their own; CollectFilterParameters settles the difference before a run.
  EnableAdvancedModeControls(true);
}

// --- Noise sliders: the value on release, the label at every step --------

void QuenlorFrame::OnNoiseReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  // Runs when the movement ends. Dragging from 40 to 70 shows 70 on the label through
  // OnNoiseReductionAmountSliderUpdated, while filterSettings holds the old amount until the
  // release, or until CollectFilterParameters reads the slider.
  filterSettings.SetAllReductionAmounts(NoiseReductionAmountSlider->GetValue());
}
void QuenlorFrame::OnNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  // The single level goes through SetAllNoiseLevels, where the advanced sliders below write one
  // field each.
  filterSettings.SetAllNoiseLevels(NoiseLevelSlider->GetValue());
}
// This and the other advanced handlers write their one field without asking which mode is active.
// They rely on simple mode having disabled these sliders, so that the user can't move them and
// overwrite part of the common value.
void QuenlorFrame::OnHighReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountHigh = HighReductionAmountSlider->GetValue();
}
void QuenlorFrame::OnMidReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountMid = MidReductionAmountSlider->GetValue();
}
void QuenlorFrame::OnLowReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountLow = LowReductionAmountSlider->GetValue();
}
void QuenlorFrame::OnYReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountY = YReductionAmountSlider->GetValue();
}
void QuenlorFrame::OnCrReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountCr = CrReductionAmountSlider->GetValue();
}
void QuenlorFrame::OnCbReductionAmountSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.reductionAmountCb = CbReductionAmountSlider->GetValue();
}
// The noise levels are stored apart from the reduction amounts: moving a level slider leaves the
// amount of the same band or channel as it was.
void QuenlorFrame::OnHighNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelHigh = HighNoiseLevelSlider->GetValue();
}
void QuenlorFrame::OnMidNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelMid = MidNoiseLevelSlider->GetValue();
}
void QuenlorFrame::OnLowNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelLow = LowNoiseLevelSlider->GetValue();
}
void QuenlorFrame::OnYNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelY = YNoiseLevelSlider->GetValue();
}
void QuenlorFrame::OnCrNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelCr = CrNoiseLevelSlider->GetValue();
}
void QuenlorFrame::OnCbNoiseLevelSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.noiseLevelCb = CbNoiseLevelSlider->GetValue();
}

// From here on the noise handlers refresh only the label. Storing the value stays with the
// ScrollChanged handlers above, so a drag does not alter the settings at each step.
void QuenlorFrame::OnNoiseReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(NoiseReductionAmountPercentageStaticText, NoiseReductionAmountSlider);
}
void QuenlorFrame::OnNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(NoiseLevelPercentageStaticText, NoiseLevelSlider);
}
// Slider and label are paired by hand in each of these handlers; a mismatched pair would still
// compile and show one slider's value beside another.
void QuenlorFrame::OnHighReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(HighReductionAmountPercentageStaticText, HighReductionAmountSlider);
}
void QuenlorFrame::OnMidReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(MidReductionAmountPercentageStaticText, MidReductionAmountSlider);
}
void QuenlorFrame::OnLowReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(LowReductionAmountPercentageStaticText, LowReductionAmountSlider);
}
void QuenlorFrame::OnYReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(YReductionAmountPercentageStaticText, YReductionAmountSlider);
}
void QuenlorFrame::OnCrReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(CrReductionAmountPercentageStaticText, CrReductionAmountSlider);
}
void QuenlorFrame::OnCbReductionAmountSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(CbReductionAmountPercentageStaticText, CbReductionAmountSlider);
}
void QuenlorFrame::OnHighNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(HighNoiseLevelPercentageStaticText, HighNoiseLevelSlider);
}
void QuenlorFrame::OnMidNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(MidNoiseLevelPercentageStaticText, MidNoiseLevelSlider);
}
void QuenlorFrame::OnLowNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(LowNoiseLevelPercentageStaticText, LowNoiseLevelSlider);
}
void QuenlorFrame::OnYNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(YNoiseLevelPercentageStaticText, YNoiseLevelSlider);
}
void QuenlorFrame::OnCrNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(CrNoiseLevelPercentageStaticText, CrNoiseLevelSlider);
}
void QuenlorFrame::OnCbNoiseLevelSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(CbNoiseLevelPercentageStaticText, CbNoiseLevelSlider);
}

// --- Sharpening and colour adjustments -----------------------------------

void QuenlorFrame::OnSharpenSliderScrollChanged(wxScrollEvent& /*event*/) {
  // Sharpening follows the noise sliders: stored here on release, with the label handled
  // separately in OnSharpenSliderUpdated. The colour sliders below store their value while they
  // move.
  filterSettings.sharpenAmount = SharpenSlider->GetValue();
}
void QuenlorFrame::OnSharpenSliderUpdated(wxCommandEvent& /*event*/) {
  ShowPercentage(SharpenPercentageStaticText, SharpenSlider);
}
// Writes the same field from the same slider as OnBrightnessSliderUpdated, so it makes no
// difference which of the two events arrives first.
void QuenlorFrame::OnBrightnessSliderScrollChanged(wxScrollEvent& /*event*/) {
  filterSettings.brightnessAmount = BrightnessSlider->GetValue();
}
void QuenlorFrame::OnBrightnessSliderUpdated(wxCommandEvent& /*event*/) {
  filterSettings.brightnessAmount = BrightnessSlider->GetValue();
  ShowPercentage(BrightnessPercentageStaticText, BrightnessSlider);
}
// Value and label change in one handler, so filterSettings keeps up with the drag and no release
// handler is needed for contrast, gamma, hue or saturation.
void QuenlorFrame::OnContrastSliderUpdated(wxCommandEvent& /*event*/) {
  filterSettings.contrastAmount = ContrastSlider->GetValue();
  ShowPercentage(ContrastPercentageStaticText, ContrastSlider);
}
void QuenlorFrame::OnGammaSliderUpdated(wxCommandEvent& /*event*/) {
  filterSettings.gammaAmount = GammaSlider->GetValue();
  ShowPercentage(GammaPercentageStaticText, GammaSlider);
}
void QuenlorFrame::OnHueSliderUpdated(wxCommandEvent& /*event*/) {
  filterSettings.hueAmount = HueSlider->GetValue();
  ShowPercentage(HuePercentageStaticText, HueSlider);
}
void QuenlorFrame::OnSaturationSliderUpdated(wxCommandEvent& /*event*/) {
  filterSettings.saturationAmount = SaturationSlider->GetValue();
  ShowPercentage(SaturationPercentageStaticText, SaturationSlider);
}

// Takes the state as a parameter instead of reading the check box, so the caller decides it;
// OnSharpenCheckBoxClick passes the value it has just stored.
void QuenlorFrame::EnableSharpenControls(bool enable) {
  SharpenSlider->Enable(enable);
  SharpenPercentageStaticText->Enable(enable);
}

// A switch stores its state and enables its slider and label with it; the
// amount keeps its value.
void QuenlorFrame::OnSharpenCheckBoxClick(wxCommandEvent& /*event*/) {
  filterSettings.sharpenEnabled = SharpenCheckBox->GetValue();
  EnableSharpenControls(filterSettings.sharpenEnabled);
}
void QuenlorFrame::OnBrightnessCheckBoxClick(wxCommandEvent& /*event*/) {
  // With the slider at 30, unticking stores false and greys the slider out, but brightnessAmount
  // stays 30; ticking again brings the adjustment back at 30. Code that uses the amount therefore
  // has to look at the switch too.
  filterSettings.brightnessEnabled = BrightnessCheckBox->GetValue();
  EnableAll({BrightnessSlider, BrightnessPercentageStaticText}, filterSettings.brightnessEnabled);
}
void QuenlorFrame::OnContrastCheckBoxClick(wxCommandEvent& /*event*/) {
  filterSettings.contrastEnabled = ContrastCheckBox->GetValue();
  EnableAll({ContrastSlider, ContrastPercentageStaticText}, filterSettings.contrastEnabled);
}
void QuenlorFrame::OnGammaCheckBoxClick(wxCommandEvent& /*event*/) {
  filterSettings.gammaEnabled = GammaCheckBox->GetValue();
  EnableAll({GammaSlider, GammaPercentageStaticText}, filterSettings.gammaEnabled);
}
void QuenlorFrame::OnHueCheckBoxClick(wxCommandEvent& /*event*/) {
  filterSettings.hueEnabled = HueCheckBox->GetValue();
  EnableAll({HueSlider, HuePercentageStaticText}, filterSettings.hueEnabled);
}
void QuenlorFrame::OnSaturationCheckBoxClick(wxCommandEvent& /*event*/) {
  filterSettings.saturationEnabled = SaturationCheckBox->GetValue();
  EnableAll({SaturationSlider, SaturationPercentageStaticText}, filterSettings.saturationEnabled);
}

// --- The copy before every preview and run --------------------------------

bool QuenlorFrame::CollectFilterParameters() {
  // A reference and not a copy: the assignments below land in the shared filterSettings.
  // OnFilterImageButtonClick copies that into its job afterwards, so the collection has to come
  // first. It reads controls and so belongs on the GUI thread.
  FilterSettings& settings = filterSettings;
  // Replaces whatever the advanced sliders stored earlier, but not their positions. With the High
  // amount slider at 20 and the simple one at 60, a run in simple mode uses 60; after a switch to
  // advanced mode the next collection writes 20 to reductionAmountHigh.
  if (SimpleModeRadioButton->GetValue()) {
    settings.SetAllNoiseLevels(NoiseLevelSlider->GetValue());
    settings.SetAllReductionAmounts(NoiseReductionAmountSlider->GetValue());
  }
  // A test of its own and not an else: if neither button were set, the noise fields would keep
  // their last values.
  if (AdvancedModeRadioButton->GetValue()) {
    settings.reductionAmountHigh = HighReductionAmountSlider->GetValue();
    settings.reductionAmountMid = MidReductionAmountSlider->GetValue();
    settings.reductionAmountLow = LowReductionAmountSlider->GetValue();
    settings.reductionAmountY = YReductionAmountSlider->GetValue();
    settings.reductionAmountCr = CrReductionAmountSlider->GetValue();
    settings.reductionAmountCb = CbReductionAmountSlider->GetValue();
    settings.noiseLevelHigh = HighNoiseLevelSlider->GetValue();
    settings.noiseLevelMid = MidNoiseLevelSlider->GetValue();
    settings.noiseLevelLow = LowNoiseLevelSlider->GetValue();
    settings.noiseLevelY = YNoiseLevelSlider->GetValue();
    settings.noiseLevelCr = CrNoiseLevelSlider->GetValue();
    settings.noiseLevelCb = CbNoiseLevelSlider->GetValue();
  }
  // From here on the mode plays no part. Amounts are copied even when their switch is off, and
  // reading the controls directly also picks up values set from code, for which no handler ran.
  settings.sharpenEnabled = SharpenCheckBox->GetValue();
  settings.sharpenAmount = SharpenSlider->GetValue();
  settings.brightnessEnabled = BrightnessCheckBox->GetValue();
  settings.brightnessAmount = BrightnessSlider->GetValue();
  settings.contrastEnabled = ContrastCheckBox->GetValue();
  settings.contrastAmount = ContrastSlider->GetValue();
  settings.gammaEnabled = GammaCheckBox->GetValue();
  settings.gammaAmount = GammaSlider->GetValue();
  settings.hueEnabled = HueCheckBox->GetValue();
  settings.hueAmount = HueSlider->GetValue();
  settings.saturationEnabled = SaturationCheckBox->GetValue();
  settings.saturationAmount = SaturationSlider->GetValue();
  // There is no failing path, and both filter commands ignore the result. The filter type is not
  // collected here: SelectFilterType stores it when a toggle is pressed, and the iterative panel
  // hands over its own values through ApplySettings.
  return true;
}
