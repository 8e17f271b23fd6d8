/*
 * Builds three pages of filter settings and carries what the user enters into the global
 * filterSettings. Each constructor creates its panel hidden, puts the controls at fixed starting
 * positions and finally sets up scrolling; the two pages with input controls first grow these to
 * their measured sizes and move them apart. The two text boxes reach the settings only when
 * ApplySettings is called, which parses them and falls back to defaults. The two sliders need no
 * such call, because their event handlers store each finished change at once.
 */
#include "filters/ui/settingspanels.h"

#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/measuredlayout.h"
#include "filters/filtersettings.h"

namespace {

// Used when a text box holds something that cannot be parsed. The iterative page's constructor
// writes the same two values as text, so change both places together.
constexpr std::uint32_t kDefaultIterations = 50;
constexpr float kDefaultSmoothing = 0.5f;

// Every label of the panels: the default GUI font in bold.
wxFont LabelFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetStyle(wxFONTSTYLE_NORMAL);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  font.SetUnderlined(false);
  return font;
}

// The parent window owns the label and deletes it, so the returned pointer must not be deleted by
// the caller.
wxStaticText* Label(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& position,
                    const wxSize& size, const char* name) {
  auto* label = new wxStaticText(parent, id, text, position, size, 0, name);
  label->SetFont(LabelFont());
  return label;
}

// A panel of the fixed size, named "id", hidden before its controls exist.
// It scrolls in both directions when the page is smaller than its controls.
void CreateHiddenPanel(ScrolledPage* panel, wxWindow* parent, wxWindowID id, const wxSize& size,
                       long style) {
  // The page constructors leave their position and size arguments unused; the panel starts at the
  // default position with the size passed here.
  panel->Create(parent, id, wxDefaultPosition, size, style, "id");
  panel->Show(false);
}

}  // namespace

// Accepts plain digits only: a sign, a space or a decimal point makes it fail, while leading zeros
// are harmless ("007" gives 7). On failure count keeps its old value.
bool ParseIterationCount(const wxString& text, std::uint32_t* count) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (const wxUniChar c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c.GetValue() - '0');
    // Checked after every digit, so value is at most 4294967295 before the next multiplication and
    // the 64-bit sum cannot wrap, however long the text. "4294967295" passes; "4294967296" reaches
    // 429496729 * 10 + 6 and is refused.
    if (value > std::numeric_limits<std::uint32_t>::max()) return false;
  }
  *count = static_cast<std::uint32_t>(value);
  return true;
}

// Leaves factor unchanged on failure. The range is tested before the cast because converting a
// double beyond the float range is undefined: "1e39" is a valid double but exceeds the float limit
// of about 3.4e38, so it is refused.
bool ParseSmoothingFactor(const wxString& text, float* factor) {
  double value = 0;
  // Reads with the decimal point of the C locale whatever the user's language, so "0.5" works
  // everywhere and "0,5" fails.
  if (!text.ToCDouble(&value)) return false;
  // Not a number, an infinity, or beyond what a float holds.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  *factor = static_cast<float>(value);
  return true;
}

StackFilterSettingsPanel::StackFilterSettingsPanel(wxWindow* parent, wxWindowID id, const wxPoint&,
                                                   const wxSize&)
    : ID_STATICTEXT1(wxWindow::NewControlId()) {
  CreateHiddenPanel(this, parent, id, wxSize(286, 168), 0);
  StaticText1 = Label(this, ID_STATICTEXT1, _("No settings"), wxPoint(24, 16), wxDefaultSize, "ID_STATICTEXT1");
  GrowToBestSize(StaticText1);
  ScrollOverChildren(kGroupGap);
}

IterativeFilterSettingsPanel::IterativeFilterSettingsPanel(wxWindow* parent, wxWindowID id, const wxPoint&,
                                                           const wxSize&)
    : ID_STATICTEXT1(wxWindow::NewControlId()),
      ID_TEXTCTRL1(wxWindow::NewControlId()),
      ID_STATICTEXT2(wxWindow::NewControlId()),
      ID_TEXTCTRL2(wxWindow::NewControlId()),
      ID_STATICTEXT3(wxWindow::NewControlId()) {
  CreateHiddenPanel(this, parent, id, wxSize(286, 168), 0);
  StaticText1 = Label(this, ID_STATICTEXT1, _("maximum number of iterations"), wxPoint(24, 64), wxSize(184, 13),
                      "ID_STATICTEXT1");
  IterationsTextCtrl = new wxTextCtrl(this, ID_TEXTCTRL1, wxEmptyString, wxPoint(216, 60), wxSize(64, 21), 0,
                                      wxDefaultValidator, "ID_TEXTCTRL1");
  IterationsTextCtrl->SetToolTip(
      _("Enter maximum number of iterations.\n\nHigh noise level->more iterations\nLow noise level->less "
        "iterations"));
  StaticText2 =
      Label(this, ID_STATICTEXT2, _("smoothing factor"), wxPoint(24, 96), wxSize(144, 13), "ID_STATICTEXT2");
  SmoothingTextCtrl = new wxTextCtrl(this, ID_TEXTCTRL2, wxEmptyString, wxPoint(216, 92), wxSize(64, 21), 0,
                                     wxDefaultValidator, "ID_TEXTCTRL2");
  SmoothingTextCtrl->SetToolTip(
      _("Enter additional smoothing strength (greater than 0).\n\nHigh values->more smoothing\nLow "
        "values->less smoothing"));
  StaticText3 = Label(this, ID_STATICTEXT3, _("Iterative filter settings"), wxPoint(40, 16), wxSize(176, 13),
                      "ID_STATICTEXT3");

  Bind(wxEVT_SIZE, &IterativeFilterSettingsPanel::OnResize, this);
  IterationsTextCtrl->SetValue("50");
  SmoothingTextCtrl->SetValue("0.5");

  // The text boxes line up right of the wider label, each row as high as
  // its GTK text box, below the heading. A box is measured before it is
  // ever resized: GTK's best size of a box grows with the size it has.
  for (wxWindow* control : {static_cast<wxWindow*>(StaticText1), static_cast<wxWindow*>(StaticText2),
                            static_cast<wxWindow*>(StaticText3), static_cast<wxWindow*>(IterationsTextCtrl),
                            static_cast<wxWindow*>(SmoothingTextCtrl)}) {
    GrowToBestSize(control);
  }
  // Starts at x 216 and moves right only if a label needs it: with the wider label ending at 230,
  // the boxes start at 230 + kLabelGap.
  const int boxX = std::max(IterationsTextCtrl->GetPosition().x, RightOf({StaticText1, StaticText2}) + kLabelGap);
  int top = std::max(IterationsTextCtrl->GetPosition().y, BottomOf({StaticText3}) + kGroupGap);
  const std::pair<wxStaticText*, wxTextCtrl*> rows[] = {{StaticText1, IterationsTextCtrl},
                                                        {StaticText2, SmoothingTextCtrl}};
  for (const auto& [label, box] : rows) {
    // A row keeps its starting height unless the row above pushes it down. If the first box is at
    // 60 and 34 high, it ends at 94, so the second row leaves its 92 and starts at 94 + kRowGap or
    // lower.
    top = std::max(top, box->GetPosition().y);
    box->Move(boxX, top);
    // Passes the y of the box's middle, for example 60 + 34 / 2 = 77, so that label and box share
    // a centre line.
    PlaceOnLine(label, label->GetPosition().x, top + box->GetSize().GetHeight() / 2);
    top = BottomOf({label, box}) + kRowGap;
  }
  ScrollOverChildren(kGroupGap);
}

// Skip passes the event on to the default size handling, which this bound handler would otherwise
// cut off.
void IterativeFilterSettingsPanel::OnResize(wxSizeEvent& event) { event.Skip(); }

// Each box falls back on its own: "80" with "abc" stores 80 iterations and smoothing 0.5. The
// fallback is silent, and the box goes on showing the rejected text.
void IterativeFilterSettingsPanel::ApplySettings() {
  std::uint32_t iterations = kDefaultIterations;
  if (!ParseIterationCount(IterationsTextCtrl->GetValue(), &iterations)) iterations = kDefaultIterations;
  float smoothing = kDefaultSmoothing;
  if (!ParseSmoothingFactor(SmoothingTextCtrl->GetValue(), &smoothing)) smoothing = kDefaultSmoothing;
  filterSettings.iterativeMaxIterations = iterations;
  filterSettings.iterativeSmoothing = smoothing;
}

NLMeansFilterSettingsPanel::NLMeansFilterSettingsPanel(wxWindow* parent, wxWindowID id, const wxPoint&,
                                                       const wxSize&)
    : ID_STATICTEXT1(wxWindow::NewControlId()),
      ID_SLIDER1(wxWindow::NewControlId()),
      ID_STATICTEXT2(wxWindow::NewControlId()),
      ID_SLIDER2(wxWindow::NewControlId()),
      ID_STATICTEXT3(wxWindow::NewControlId()) {
  CreateHiddenPanel(this, parent, id, wxDefaultSize, wxTAB_TRAVERSAL);
  const long sliderStyle = wxSL_HORIZONTAL | wxSL_LABELS | wxSL_BOTH;
  StaticText1 = Label(this, ID_STATICTEXT1, _("Noise reduction amount"), wxPoint(24, 64), wxSize(152, 24),
                      "ID_STATICTEXT1");
  AmountSlider = new wxSlider(this, ID_SLIDER1, 0, 0, 100, wxPoint(224, 40), wxSize(280, 64), sliderStyle,
                              wxDefaultValidator, "ID_SLIDER1");
  StaticText2 = Label(this, ID_STATICTEXT2, _("Speed"), wxPoint(24, 152), wxSize(48, 16), "ID_STATICTEXT2");
  // Runs from 7 at the "Speed" end to 39 at the "Precision" end, starting at 7.
  SpeedSlider = new wxSlider(this, ID_SLIDER2, 7, 7, 39, wxPoint(224, 128), wxSize(280, 48), sliderStyle,
                             wxDefaultValidator, "ID_SLIDER2");
  StaticText3 = Label(this, ID_STATICTEXT3, _("Precision"), wxPoint(568, 152), wxDefaultSize, "ID_STATICTEXT3");

  // Side by side at GTK's sizes, the bold labels, the sliders and
  // "Precision" would need more than the notebook's half of the window at
  // its default size. So the amount's label heads its slider, and both
  // sliders start right of "Speed", which flanks the second one with
  // "Precision", each label centred on its slider's line.
  for (wxWindow* control : {static_cast<wxWindow*>(StaticText1), static_cast<wxWindow*>(StaticText2),
                            static_cast<wxWindow*>(StaticText3), static_cast<wxWindow*>(AmountSlider),
                            static_cast<wxWindow*>(SpeedSlider)}) {
    GrowToBestSize(control);
  }
  const int left = StaticText1->GetPosition().x;
  // From here each position is derived from controls already moved, so the order matters: amount
  // label, amount slider, speed slider, then the two labels beside it.
  StaticText1->Move(left, kGroupGap);
  const int sliderX = left + StaticText2->GetSize().GetWidth() + kLabelGap;
  AmountSlider->Move(sliderX, BottomOf({StaticText1}) + kRowGap);
  SpeedSlider->Move(sliderX, BottomOf({AmountSlider}) + kGroupGap);
  const int speedMiddle = SpeedSlider->GetPosition().y + SpeedSlider->GetSize().GetHeight() / 2;
  PlaceOnLine(StaticText2, left, speedMiddle);
  PlaceOnLine(StaticText3, RightOf({SpeedSlider}) + kLabelGap, speedMiddle);
  ScrollOverChildren(kGroupGap);

  // This event comes once when a change is complete, not for every step of a drag. The ids keep
  // the two sliders' events apart, as both are handled by the panel.
  Bind(wxEVT_SCROLL_CHANGED, &NLMeansFilterSettingsPanel::OnAmountSliderScrollChanged, this, ID_SLIDER1);
  Bind(wxEVT_SCROLL_CHANGED, &NLMeansFilterSettingsPanel::OnSpeedSliderScrollChanged, this, ID_SLIDER2);
}

// Setting the slider from code sends no scroll event, so this runs only for changes made by the
// user.
void NLMeansFilterSettingsPanel::OnAmountSliderScrollChanged(wxScrollEvent&) {
  filterSettings.nlMeansAmount = AmountSlider->GetValue();
}

void NLMeansFilterSettingsPanel::OnSpeedSliderScrollChanged(wxScrollEvent&) {
  filterSettings.nlMeansSpeed = SpeedSlider->GetValue();
}
