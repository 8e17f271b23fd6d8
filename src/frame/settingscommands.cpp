// The settings file "quenlor.txt" as the main window uses it: which control
// each value belongs to, "Save settings", "Load settings" and the Language
// menu.
#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "frame/language.h"
#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"
#include "frame/settingsfile.h"
#include "frame/userprompts.h"
#include "imagefiles/safefile.h"

namespace {

struct SliderValue {
  SettingsValue value;
  wxSlider* slider;
  wxStaticText* label;
};

struct SwitchValue {
  SettingsValue on;  // the amount follows as the next value
  wxCheckBox* box;
  wxSlider* slider;
  wxStaticText* label;
};

// Sets a slider from a stored number: the slider stays within its range,
// and the label shows what the slider then holds.
void RestoreSlider(wxSlider* slider, wxStaticText* label, int stored) {
  slider->SetValue(std::clamp(stored, slider->GetMin(), slider->GetMax()));
  label->SetLabel(PercentText(slider->GetValue()));
}

// Any value but 0 counts as on, so the tick and the enabled controls always
// agree.
void RestoreSwitch(wxCheckBox* box, wxSlider* slider, wxStaticText* label, int stored) {
  const bool on = stored != 0;
  box->SetValue(on);
  slider->Enable(on);
  label->Enable(on);
}

}  // namespace

bool QuenlorFrame::SaveSettings() {
  SettingsValues values{};
  values[kSettingLanguage] = interfaceLanguage;
  values[kSettingSimpleMode] = SimpleModeRadioButton->GetValue() ? 1 : 0;
  const wxSlider* noiseSliders[] = {
      NoiseReductionAmountSlider, NoiseLevelSlider,         HighReductionAmountSlider,
      MidReductionAmountSlider,   LowReductionAmountSlider, YReductionAmountSlider,
      CrReductionAmountSlider,    CbReductionAmountSlider,  HighNoiseLevelSlider,
      MidNoiseLevelSlider,        LowNoiseLevelSlider,      YNoiseLevelSlider,
      CrNoiseLevelSlider,         CbNoiseLevelSlider};
  int next = kSettingSimpleReductionAmount;
  for (const wxSlider* slider : noiseSliders) {
    values[next++] = slider->GetValue();
  }
  const std::pair<const wxCheckBox*, const wxSlider*> adjustments[] = {
      {SharpenCheckBox, SharpenSlider},       {BrightnessCheckBox, BrightnessSlider},
      {ContrastCheckBox, ContrastSlider},     {GammaCheckBox, GammaSlider},
      {HueCheckBox, HueSlider},               {SaturationCheckBox, SaturationSlider}};
  for (const auto& [box, slider] : adjustments) {
    values[next++] = box->GetValue() ? 1 : 0;
    values[next++] = slider->GetValue();
  }
  // Written to a temporary file that replaces "quenlor.txt" only once it is
  // complete: a full disk never leaves a truncated file behind a success.
  // Nothing is made beside a FIFO, device or folder of that name, nor in
  // /dev for a link to one.
  return AtomicWriteObstacle(kSettingsFileName) == 0 &&
         WriteTextFileAtomically(kSettingsFileName, FormatSettingsFile(values));
}

bool QuenlorFrame::LoadSettings(wxString* failure) {
  const std::optional<std::string> text = ReadSettingsFileText(kSettingsFileName);
  if (!text) {
    if (failure != nullptr) {
      *failure = _("Error while loading settings!");
    }
    return false;
  }
  // All or nothing: a file that ends early or holds text where a number
  // belongs changes no control, and the user learns where it went wrong
  // instead of seeing half of the settings change without a word.
  const ParsedSettings parsed = ParseSettingsFile(*text);
  if (parsed.count < kSettingsValueCount) {
    if (failure != nullptr) {
      *failure = wxString::Format(
          _("The settings were not loaded: line %d of quenlor.txt does not hold a number."),
          parsed.unreadLine);
    }
    return false;
  }
  const SettingsValues& values = parsed.values;

  interfaceLanguage = NormalizeLanguageValue(values[kSettingLanguage]);
  // Setting one button of the group clears the other.
  if (values[kSettingSimpleMode] != 0) {
    SimpleModeRadioButton->SetValue(true);
  } else {
    AdvancedModeRadioButton->SetValue(true);
  }
  const SliderValue noiseSliders[] = {
      {kSettingSimpleReductionAmount, NoiseReductionAmountSlider,
       NoiseReductionAmountPercentageStaticText},
      {kSettingSimpleNoiseLevel, NoiseLevelSlider, NoiseLevelPercentageStaticText},
      {kSettingReductionAmountHigh, HighReductionAmountSlider,
       HighReductionAmountPercentageStaticText},
      {kSettingReductionAmountMid, MidReductionAmountSlider,
       MidReductionAmountPercentageStaticText},
      {kSettingReductionAmountLow, LowReductionAmountSlider,
       LowReductionAmountPercentageStaticText},
      {kSettingReductionAmountY, YReductionAmountSlider, YReductionAmountPercentageStaticText},
      {kSettingReductionAmountCr, CrReductionAmountSlider, CrReductionAmountPercentageStaticText},
      {kSettingReductionAmountCb, CbReductionAmountSlider, CbReductionAmountPercentageStaticText},
      {kSettingNoiseLevelHigh, HighNoiseLevelSlider, HighNoiseLevelPercentageStaticText},
      {kSettingNoiseLevelMid, MidNoiseLevelSlider, MidNoiseLevelPercentageStaticText},
      {kSettingNoiseLevelLow, LowNoiseLevelSlider, LowNoiseLevelPercentageStaticText},
      {kSettingNoiseLevelY, YNoiseLevelSlider, YNoiseLevelPercentageStaticText},
      {kSettingNoiseLevelCr, CrNoiseLevelSlider, CrNoiseLevelPercentageStaticText},
      {kSettingNoiseLevelCb, CbNoiseLevelSlider, CbNoiseLevelPercentageStaticText}};
  for (const SliderValue& entry : noiseSliders) {
    RestoreSlider(entry.slider, entry.label, values[entry.value]);
  }
  const SwitchValue adjustments[] = {
      {kSettingSharpenOn, SharpenCheckBox, SharpenSlider, SharpenPercentageStaticText},
      {kSettingBrightnessOn, BrightnessCheckBox, BrightnessSlider, BrightnessPercentageStaticText},
      {kSettingContrastOn, ContrastCheckBox, ContrastSlider, ContrastPercentageStaticText},
      {kSettingGammaOn, GammaCheckBox, GammaSlider, GammaPercentageStaticText},
      {kSettingHueOn, HueCheckBox, HueSlider, HuePercentageStaticText},
      {kSettingSaturationOn, SaturationCheckBox, SaturationSlider,
       SaturationPercentageStaticText}};
  for (const SwitchValue& entry : adjustments) {
    RestoreSwitch(entry.box, entry.slider, entry.label, values[entry.on]);
    RestoreSlider(entry.slider, entry.label, values[entry.on + 1]);
  }

  // Controls set by program code send no events: apply the mode they now
  // show, and leave filterSettings to the next collection.
  wxCommandEvent unused;
  if (SimpleModeRadioButton->GetValue()) {
    OnSimpleModeRadioButtonSelect(unused);
  } else {
    OnAdvancedModeRadioButtonSelect(unused);
  }
  return true;
}

void QuenlorFrame::OnSaveSettingsButtonClick(wxCommandEvent& /*event*/) {
  if (SaveSettings()) {
    ShowMessage(_("Settings saved successfully"), _("Settings save"), wxOK | wxICON_INFORMATION,
                this);
  } else {
    ShowMessage(_("Error while saving settings!"), _("Settings save"), wxOK | wxICON_ERROR, this);
  }
}

void QuenlorFrame::OnLoadSettingsButtonClick(wxCommandEvent& /*event*/) {
  wxString failure;
  if (!LoadSettings(&failure)) {
    ShowMessage(failure, _("Settings load"), wxOK | wxICON_ERROR, this);
  }
}

namespace {

// The language takes effect at the next start; the file keeps it.
void ReportLanguageSaved(bool saved, wxWindow* parent) {
  if (saved) {
    ShowMessage(_("Restart the application for the changes to take effect."), _("Settings save"),
                wxOK | wxICON_INFORMATION, parent);
  } else {
    ShowMessage(_("Error while saving settings!"), _("Settings save"), wxOK | wxICON_ERROR,
                parent);
  }
}

}  // namespace

void QuenlorFrame::OnEnglishLanguage(wxCommandEvent& /*event*/) {
  interfaceLanguage = kLanguageEnglish;
  ReportLanguageSaved(SaveSettings(), this);
}

void QuenlorFrame::OnPolishLanguage(wxCommandEvent& /*event*/) {
  interfaceLanguage = kLanguagePolish;
  ReportLanguageSaved(SaveSettings(), this);
}
