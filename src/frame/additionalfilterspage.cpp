// The notebook page "Additional Filters": one framed group per colour
// adjustment and one for sharpening, each with a switch, an amount slider
// and a percentage label.
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "common/scrolledpage.h"
#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"

namespace {

// The frame gets no label of its own: the group's check box is placed on its top edge and serves
// as the title. Groups start 90 pixels apart and are 80 high, which leaves 10 between them.
wxStaticBox* GroupBox(wxWindow* parent, long id, const char* name, wxPoint position) {
  return new wxStaticBox(parent, id, wxEmptyString, position, wxSize(300, 80), 0, name);
}

// The range always starts at 0; value is the starting position and must lie within 0 to maximum.
// Each caller puts the slider 40 pixels below the top of its group, for example at 50 for the
// group at 10.
wxSlider* AmountSlider(wxWindow* parent, long id, const char* name, wxPoint position, int value,
                       int maximum, long style, const wxString& toolTip) {
  auto* slider = new wxSlider(parent, id, value, 0, maximum, position, wxSize(232, 24), style,
                              wxDefaultValidator, name);
  slider->SetToolTip(toolTip);
  // The 24 pixels asked for above are only a starting height, which this call adjusts to what the
  // theme's slider needs.
  GrowSliderToBestHeight(slider);
  return slider;
}

wxCheckBox* Switch(wxWindow* parent, long id, const char* name, const wxString& label,
                   wxPoint position, int width, long style, const wxFont& font,
                   const wxString& toolTip) {
  auto* box = new wxCheckBox(parent, id, label, position, wxSize(width, 13), style,
                             wxDefaultValidator, name);
  box->SetValue(false);
  box->SetFont(font);
  box->SetToolTip(toolTip);
  // Must follow SetFont, because the size the label needs depends on the font; measured earlier, a
  // bold label could be cut off. The height of 13 passed to the constructor is only a starting
  // value.
  GrowToBestSize(box);
  return box;
}

}  // namespace

// Builds the window chain Notebook, scrolled page, panel, controls. Each window is deleted by its
// parent, so the members set here are plain pointers that must not be deleted. The method relies
// on Notebook and boldFont, which it does not set itself, so both must be ready before it is
// called.
void QuenlorFrame::BuildAdditionalFiltersPage() {
  auto* scrolled = new ScrolledPage(Notebook, ID_PANEL1, wxDefaultPosition, wxDefaultSize,
                                    wxHSCROLL | wxVSCROLL, "ID_PANEL1");
  AdditionalFiltersScrolledWindow = scrolled;
  // The 380 x 600 size is provisional; the SetSize at the end replaces it with the measured extent
  // of the groups.
  AdditionalFiltersPanel = new wxPanel(AdditionalFiltersScrolledWindow, ID_PANEL3,
                                       wxDefaultPosition, wxSize(380, 600), wxTAB_TRAVERSAL,
                                       "ID_PANEL3");
  wxPanel* page = AdditionalFiltersPanel;
  const long horizontal = wxSL_HORIZONTAL | wxSL_BOTH;

  // The controls are siblings of the frames, not their children, so every position on this page is
  // relative to the panel. Moving a group means changing its frame, slider, check box and label
  // together.
  BrightnessStaticBox = GroupBox(page, ID_STATICBOX4, "ID_STATICBOX4", wxPoint(8, 10));
  // Starts at 100 with a maximum of 150, so there are 100 steps below the start and 50 above it.
  // Contrast uses the same range.
  BrightnessSlider = AmountSlider(page, ID_BRIGHTNESSSLIDER, "ID_BRIGHTNESSSLIDER",
                                  wxPoint(12, 50), 100, 150, horizontal,
                                  _("Adjust image brightness"));
  ContrastStaticBox = GroupBox(page, ID_STATICBOX5, "ID_STATICBOX5", wxPoint(8, 100));
  ContrastSlider = AmountSlider(page, ID_CONTRASTSLIDER, "ID_CONTRASTSLIDER", wxPoint(12, 140),
                                100, 150, horizontal, _("Adjust image contrast"));
  GammaStaticBox = GroupBox(page, ID_STATICBOX6, "ID_STATICBOX6", wxPoint(8, 190));
  // The maximum of 200 puts the starting value of 100 exactly in the middle; hue and saturation
  // share this range.
  GammaSlider = AmountSlider(page, ID_GAMMASLIDER, "ID_GAMMASLIDER", wxPoint(12, 230), 100, 200,
                             wxSL_BOTH, _("Adjust image gamma"));
  HueStaticBox = GroupBox(page, ID_STATICBOX7, "ID_STATICBOX7", wxPoint(8, 280));
  HueSlider = AmountSlider(page, ID_HUESLIDER, "ID_HUESLIDER", wxPoint(12, 320), 100, 200,
                           wxSL_BOTH, _("Adjust image hue"));
  SaturationStaticBox = GroupBox(page, ID_STATICBOX8, "ID_STATICBOX8", wxPoint(8, 370));
  SaturationSlider = AmountSlider(page, ID_SATURATIONSLIDER, "ID_SATURATIONSLIDER",
                                  wxPoint(12, 410), 100, 200, wxSL_BOTH,
                                  _("Adjust image saturation"));

  BrightnessCheckBox = Switch(page, ID_BRIGHTNESSCHECKBOX, "ID_BRIGHTNESSCHECKBOX",
                              _("Brightness"), wxPoint(16, 10), 128, wxTRANSPARENT_WINDOW,
                              boldFont, _("Adjust image brightness"));
  // The label starts at x 250, just right of the slider, which runs from 12 to 244 (12 + 232). Its
  // y of 46 is 4 pixels above the slider's 50, an offset the other groups repeat.
  BrightnessPercentageStaticText =
      PercentageLabel(page, ID_BRIGHTNESSPERCENTAGESTATICTEXT, "ID_BRIGHTNESSPERCENTAGESTATICTEXT",
                      wxPoint(250, 46));
  ContrastCheckBox = Switch(page, ID_CONTRASTCHECKBOX, "ID_CONTRASTCHECKBOX", _("Contrast"),
                            wxPoint(16, 100), 128, 0, boldFont, _("Adjust image contrast"));
  ContrastPercentageStaticText =
      PercentageLabel(page, ID_CONTRASTPERCENTAGESTATICTEXT, "ID_CONTRASTPERCENTAGESTATICTEXT",
                      wxPoint(250, 136));
  GammaCheckBox = Switch(page, ID_GAMMACHECKBOX, "ID_GAMMACHECKBOX", _("Gamma"), wxPoint(16, 190),
                         128, 0, boldFont, _("Adjust image gamma"));
  GammaPercentageStaticText = PercentageLabel(page, ID_GAMMAPERCENTAGESTATICTEXT,
                                              "ID_GAMMAPERCENTAGESTATICTEXT", wxPoint(250, 226));
  HueCheckBox = Switch(page, ID_HUECHECKBOX, "ID_HUECHECKBOX", _("Hue"), wxPoint(16, 280), 128, 0,
                       boldFont, _("Adjust image hue"));
  HuePercentageStaticText = PercentageLabel(page, ID_HUEPERCENTAGESTATICTEXT,
                                            "ID_HUEPERCENTAGESTATICTEXT", wxPoint(250, 316));
  SaturationCheckBox = Switch(page, ID_SATURATIONCHECKBOX, "ID_SATURATIONCHECKBOX",
                              _("Saturation"), wxPoint(16, 370), 128, 0, boldFont,
                              _("Adjust image saturation"));
  SaturationPercentageStaticText =
      PercentageLabel(page, ID_SATURATIONPERCENTAGESTATICTEXT, "ID_SATURATIONPERCENTAGESTATICTEXT",
                      wxPoint(250, 406));

  // The last group starts at 460, 10 below the end of the saturation frame (370 + 80). The height
  // of the panel is measured from this frame, so a group added further down must be included in
  // the BottomOf list below.
  SharpenStaticBox = GroupBox(page, ID_STATICBOX3, "ID_STATICBOX3", wxPoint(8, 460));
  // Unlike the colour sliders this one starts at 0, the lowest end of its range.
  SharpenSlider = AmountSlider(page, ID_SLIDER1, "ID_SLIDER1", wxPoint(12, 500), 0, 100,
                               horizontal,
                               _("Adjust image sharpening amount\nhigher values -> more "
                                 "sharpening\nlower values -> less sharpening"));
  // Wider than the other check boxes, 188 instead of 128, to give the longer label room.
  SharpenCheckBox = Switch(page, ID_CHECKBOX2, "ID_CHECKBOX2", _("Sharpen image"),
                           wxPoint(12, 460), 188, 0, boldFont, _("Enable image sharpening"));
  SharpenPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT32, "ID_STATICTEXT32", wxPoint(250, 496));

  // The panel holds the groups with a margin, and the page scrolls over it
  // where the notebook is smaller: a low window would otherwise cut off
  // the lower groups.
  page->SetSize(wxSize(RightOf({BrightnessStaticBox, SharpenStaticBox}) + kGroupGap,
                       BottomOf({SharpenStaticBox}) + kGroupGap));
  // Comes last, when all groups exist and the panel has its final size. With frames at the sizes
  // asked for, that is 308 + kGroupGap wide (8 + 300) and 540 + kGroupGap high (460 + 80).
  scrolled->ScrollOverChildren(0);
}
