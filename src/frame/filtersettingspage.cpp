// The notebook page "Filter Settings": the Standard Filter's noise controls
// in a simple and an advanced mode, the "preview" switch, and the buttons
// that save and load the settings file.
#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "common/scrolledpage.h"
#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"

namespace {

// The tooltip texts are functions rather than constants because _() looks the text up when it is
// called. The constructor installs the Polish translations before it builds the pages, so a call
// made while building gets the chosen language, while a namespace-level constant would be set
// before that.
wxString ReductionToolTip() {
  return _("higher values -> more reduction of detected noise\nlower values -> less reduction of "
           "detected noise");
}

wxString LevelToolTip() {
  return _("higher values -> more image elements are considered noise\nlower values -> fewer "
           "image elements are considered noise");
}

wxSlider* NoiseSlider(wxWindow* parent, long id, const char* name, wxPoint position, wxSize size,
                      const wxString& toolTip) {
  // Each noise slider runs from 0 to 100 and starts at 0, which agrees with the PercentText(0)
  // that EnterInitialState puts in the labels beside them.
  auto* slider = new wxSlider(parent, id, 0, 0, 100, position, size, wxSL_HORIZONTAL | wxSL_BOTH,
                              wxDefaultValidator, name);
  slider->SetToolTip(toolTip);
  // The height must be settled here, because the layout stacks the rows by the height it measures
  // on the slider.
  GrowSliderToBestHeight(slider);
  return slider;
}

// A band caption of the advanced mode ("High", "Mid", ...).
wxStaticText* BandCaption(wxWindow* parent, long id, const char* name, const wxString& label,
                          wxPoint position, const wxString& toolTip) {
  // With the default size and no style the text takes the width of its label, so a longer
  // translation widens the caption, and the layout can read that width to find the slider column.
  auto* text = new wxStaticText(parent, id, label, position, wxDefaultSize, 0, name);
  text->SetToolTip(toolTip);
  return text;
}

// One line of a band: caption, slider and percentage label, the slider at
// sliderX and top, the caption and the label centred on it.
int PlaceBandRow(wxWindow* caption, wxSlider* slider, wxWindow* percentage, int sliderX, int top) {
  // The slider goes first, since the other two take their place from it. With top 280 and a slider
  // 34 pixels high, the middle is 280 + 17 = 297.
  slider->Move(sliderX, top);
  const int middle = top + slider->GetSize().GetHeight() / 2;
  PlaceOnLine(caption, caption->GetPosition().x, middle);
  // GetRight() is the last pixel inside the rectangle, hence the + 1: a slider at x 64 and 232
  // wide has its right at 295, and the label starts at 296 plus the gap.
  PlaceOnLine(percentage, slider->GetRect().GetRight() + 1 + kLabelGap, middle);
  // The result is the top of the next row. It covers all three controls, so a caption or label
  // taller than the slider still pushes the next row down.
  return BottomOf({caption, slider, percentage});
}

// A mode's radio button sits on the top edge of its group box, where a
// box's own title would be; the box starts at the button's middle.
int PlaceModeTitle(wxStaticBox* box, wxWindow* radio, int top) {
  // Only the height changes, the button keeps its designed x. With top 68 and a button 23 pixels
  // high, the box then starts at 68 + 11 = 79.
  radio->Move(radio->GetPosition().x, top);
  const wxRect rect = box->GetRect();
  box->SetSize(rect.GetX(), top + radio->GetSize().GetHeight() / 2, rect.GetWidth(),
               rect.GetHeight());
  // This is the bottom of the button, not of the box: the first row goes right below the title,
  // and the box still has its old height until GrowBoxTo runs after the rows are placed.
  return BottomOf({radio});
}

}  // namespace

// The page's controls were designed for smaller native widgets than GTK's:
// a GTK slider is 34 pixels high where the design gives it 24. They keep the
// designed order and columns and are stacked by their measured sizes, the
// group boxes grow to hold them, and the page scrolls over the result.
void QuenlorFrame::LayOutFilterSettingsPage() {
  // The order matters: the save button is placed against the check box first, then the load button
  // against the save button's new position.
  PlaceRightOf(PreviewCheckBox, SaveSettingsButton, kLabelGap);
  PlaceRightOf(SaveSettingsButton, LoadSettingsButton, kRowGap);
  const int top = PreviewCheckBox->GetPosition().y;
  int lineHeight = 0;
  // The tallest of the three has to be known before any of them is centred, so this takes a loop
  // of its own. With a check box 32 high and buttons 36 high, the common middle is 16 + 18 = 34.
  for (wxWindow* window : std::initializer_list<wxWindow*>{PreviewCheckBox, SaveSettingsButton,
                                                           LoadSettingsButton}) {
    lineHeight = std::max(lineHeight, window->GetSize().GetHeight());
  }
  for (wxWindow* window : std::initializer_list<wxWindow*>{PreviewCheckBox, SaveSettingsButton,
                                                           LoadSettingsButton}) {
    PlaceOnLine(window, window->GetPosition().x, top + lineHeight / 2);
  }
  // Room is reserved for the text at 100, the sliders' maximum, and not for the label's present
  // text. The labels change as the sliders move, and a box fitted to a shorter text would be too
  // narrow later. One label is measured for both boxes.
  const int percentWidth = PercentTextWidth(NoiseLevelPercentageStaticText, 100);

  // The simple group starts at its designed height or below the top line of controls, whichever is
  // lower on the page, so tall buttons push it down but nothing pulls it up.
  int y = PlaceModeTitle(SimpleModeStaticBox, SimpleModeRadioButton,
                         std::max(BottomOf({PreviewCheckBox, SaveSettingsButton, LoadSettingsButton}) +
                                      kGroupGap,
                                  SimpleModeRadioButton->GetPosition().y));
  // Each entry is a caption with its slider and percentage label, listed from top to bottom. Here
  // the caption stands above the slider, unlike the band rows, so PlaceBandRow does not fit.
  const std::pair<wxStaticText*, std::pair<wxSlider*, wxStaticText*>> simpleRows[] = {
      {NoiseReductionAmountStaticText,
       {NoiseReductionAmountSlider, NoiseReductionAmountPercentageStaticText}},
      {NoiseLevelStaticText, {NoiseLevelSlider, NoiseLevelPercentageStaticText}}};
  // On entry y is the bottom of what was placed last. The caption goes a row gap below it, the
  // slider directly under the caption, and y moves on to the bottom of the slider and label for
  // the next round.
  for (const auto& [caption, row] : simpleRows) {
    caption->Move(caption->GetPosition().x, y + kRowGap);
    y = BottomOf({caption});
    row.first->Move(row.first->GetPosition().x, y);
    PlaceOnLine(row.second, row.first->GetRect().GetRight() + 1 + kLabelGap,
                y + row.first->GetSize().GetHeight() / 2);
    y = BottomOf({row.first, row.second});
  }
  // One slider is enough for the right edge, since both are created at x 12 with a width of 300.
  GrowBoxTo(SimpleModeStaticBox, RightOf({NoiseReductionAmountSlider}) + kLabelGap + percentWidth,
            y, kBoxMargin);

  // This has to follow the growing of the simple box, whose final bottom edge decides where the
  // advanced group starts.
  y = PlaceModeTitle(AdvancedModeStaticBox, AdvancedModeRadioButton,
                     BottomOf({SimpleModeStaticBox}) + kGroupGap);
  // The three arrays run in parallel: the same index must name the same row in each. Rows 0 to 5
  // are the reduction amounts and rows 6 to 11 the noise levels, and the loops below rely on that
  // split. A new band needs an entry in all three arrays and new loop bounds.
  wxStaticText* const captions[] = {
      HighReductionAmountStaticText, MidReductionAmountStaticText, LowReductionAmountStaticText,
      YReductionAmountStaticText,    CrReductionAmountStaticText,  CbReductionAmountStaticText,
      HighNoiseLevelStaticText,      MidNoiseLevelStaticText,      LowNoiseLevelStaticText,
      YNoiseLevelStaticText,         CrNoiseLevelStaticText,       CbNoiseLevelStaticText};
  wxSlider* const sliders[] = {HighReductionAmountSlider, MidReductionAmountSlider,
                               LowReductionAmountSlider,  YReductionAmountSlider,
                               CrReductionAmountSlider,   CbReductionAmountSlider,
                               HighNoiseLevelSlider,      MidNoiseLevelSlider,
                               LowNoiseLevelSlider,       YNoiseLevelSlider,
                               CrNoiseLevelSlider,        CbNoiseLevelSlider};
  wxStaticText* const percentages[] = {
      HighReductionAmountPercentageStaticText, MidReductionAmountPercentageStaticText,
      LowReductionAmountPercentageStaticText,  YReductionAmountPercentageStaticText,
      CrReductionAmountPercentageStaticText,   CbReductionAmountPercentageStaticText,
      HighNoiseLevelPercentageStaticText,      MidNoiseLevelPercentageStaticText,
      LowNoiseLevelPercentageStaticText,       YNoiseLevelPercentageStaticText,
      CrNoiseLevelPercentageStaticText,        CbNoiseLevelPercentageStaticText};
  // The sliders start right of the widest band caption.
  int sliderX = HighReductionAmountSlider->GetPosition().x;
  // All twelve captions count, so both groups share one slider column. The designed x of 64 is the
  // minimum: a caption at x 12 that is 70 wide ends at 82, and the sliders then start at 82 plus
  // the gap.
  for (wxStaticText* caption : captions) {
    sliderX = std::max(sliderX, caption->GetRect().GetRight() + 1 + kLabelGap);
  }
  // Here y is still the bottom of the advanced mode's radio button, so the heading opens the group
  // right below the title.
  NoiseReductionAmountsStaticText->Move(NoiseReductionAmountsStaticText->GetPosition().x,
                                        y + kRowGap);
  y = BottomOf({NoiseReductionAmountsStaticText});
  for (int row = 0; row < 6; ++row) {
    y = PlaceBandRow(captions[row], sliders[row], percentages[row], sliderX, y);
  }
  // The line separates the two groups: it goes below the sixth row, and the second heading is then
  // placed from the line's new bottom, so the line has to move first.
  StaticLine->Move(StaticLine->GetPosition().x, y + kRowGap);
  NoiseLevelsStaticText->Move(NoiseLevelsStaticText->GetPosition().x,
                              BottomOf({StaticLine}) + kRowGap);
  y = BottomOf({NoiseLevelsStaticText});
  for (int row = 6; row < 12; ++row) {
    y = PlaceBandRow(captions[row], sliders[row], percentages[row], sliderX, y);
  }
  // The first slider stands for all twelve, as they share sliderX and the same created width. The
  // separator also counts, so the box does not end short of it when the rows are narrower.
  const int right =
      std::max(RightOf({StaticLine}), sliders[0]->GetRect().GetRight() + 1 + kLabelGap + percentWidth);
  GrowBoxTo(AdvancedModeStaticBox, right, y, kBoxMargin);

  // The panel holds every control with a margin, and no more: the page
  // scrolls only where a control would be out of sight.
  FilterSettingsScrolledPanel->SetSize(
      wxSize(RightOf({SaveSettingsButton, LoadSettingsButton, SimpleModeStaticBox,
                      AdvancedModeStaticBox}) + kGroupGap,
             BottomOf({AdvancedModeStaticBox}) + kGroupGap));
}

// Creates the controls at their designed places and then lays them out by measured size. The
// notebook and both fonts must exist already, and AddNotebookPages must come later, because it
// adds the window created here as a page.
void QuenlorFrame::BuildFilterSettingsPage() {
  FilterSettingsScrolledWindow =
      new ScrolledPage(Notebook, ID_SCROLLEDWINDOW1, wxDefaultPosition, wxSize(400, 669),
                       wxHSCROLL | wxVSCROLL, "ID_SCROLLEDWINDOW1");
  // The controls are children of this panel, which is itself the one thing the scrolled window
  // moves. The size given here is only a start: the layout replaces it with one that fits the
  // controls.
  FilterSettingsScrolledPanel =
      new wxPanel(FilterSettingsScrolledWindow, ID_FILTERSETTINGSSCROLLEDPANEL, wxDefaultPosition,
                  wxSize(656, 690), wxTAB_TRAVERSAL, "ID_FILTERSETTINGSSCROLLEDPANEL");
  wxPanel* page = FilterSettingsScrolledPanel;

  PreviewCheckBox = new wxCheckBox(page, ID_CHECKBOX1, _("preview"), wxPoint(16, 16),
                                   wxSize(120, 32), 0, wxDefaultValidator, "ID_CHECKBOX1");
  PreviewCheckBox->SetValue(false);
  PreviewCheckBox->SetFont(lightFont);
  PreviewCheckBox->SetToolTip(_("Enable filter preview"));
  // Growing comes after SetFont, since the room that the text needs depends on the font.
  GrowToBestSize(PreviewCheckBox);

  // The box has no label because the radio button takes the place of its title. It is a sibling of
  // the controls drawn inside it, not their parent, so moving the box does not move them and the
  // layout has to place each one.
  SimpleModeStaticBox = new wxStaticBox(page, ID_SIMPLEMODESTATICBOX, wxEmptyString, wxPoint(8, 73),
                                        wxSize(368, 151), 0, "ID_SIMPLEMODESTATICBOX");
  // The two mode buttons form one radio group: on GTK an ungrouped radio
  // button can never be cleared, so grouping is what keeps them exclusive.
  SimpleModeRadioButton = new wxRadioButton(
      page, ID_SIMPLEMODERADIOBUTTON, _("simple settings"), wxPoint(12, 68), wxSize(140, 23),
      wxRB_GROUP | wxTRANSPARENT_WINDOW | wxNO_BORDER, wxDefaultValidator,
      "ID_SIMPLEMODERADIOBUTTON");
  SimpleModeRadioButton->SetFont(boldFont);
  SimpleModeRadioButton->SetToolTip(_("Enable simple mode"));
  GrowToBestSize(SimpleModeRadioButton);
  // wxST_NO_AUTORESIZE keeps the given size instead of fitting the label, so the call to
  // GrowToBestSize below is what makes room for a long translation or a wide bold font.
  NoiseReductionAmountStaticText =
      new wxStaticText(page, ID_STATICTEXT1, _("Noise reduction amount"), wxPoint(12, 100),
                       wxSize(224, 24), wxST_NO_AUTORESIZE, "ID_STATICTEXT1");
  NoiseReductionAmountStaticText->SetFont(boldFont);
  GrowToBestSize(NoiseReductionAmountStaticText);
  NoiseReductionAmountSlider =
      NoiseSlider(page, ID_NOISEREDUCTIONAMOUNTSLIDER, "ID_NOISEREDUCTIONAMOUNTSLIDER",
                  wxPoint(12, 125), wxSize(300, 24), ReductionToolTip());
  NoiseLevelStaticText = new wxStaticText(page, ID_STATICTEXT2, _("Noise level"), wxPoint(12, 160),
                                          wxSize(232, 24), wxST_NO_AUTORESIZE, "ID_STATICTEXT2");
  NoiseLevelStaticText->SetFont(boldFont);
  GrowToBestSize(NoiseLevelStaticText);
  NoiseLevelSlider = NoiseSlider(page, ID_NOISELEVELSLIDER, "ID_NOISELEVELSLIDER",
                                 wxPoint(12, 180), wxSize(300, 24), LevelToolTip());

  AdvancedModeStaticBox =
      new wxStaticBox(page, ID_ADVANCEDMODESTATICBOX, wxEmptyString, wxPoint(8, 232),
                      wxSize(368, 384), 0, "ID_ADVANCEDMODESTATICBOX");
  // Without wxRB_GROUP this button joins the group that the simple mode's button began. Giving it
  // that style, or creating another group between the two, would end their exclusive choice.
  AdvancedModeRadioButton =
      new wxRadioButton(page, ID_ADVANCEDMODERADIOBUTTON, _("advanced settings"),
                        wxPoint(12, 230), wxSize(180, 16), 0, wxDefaultValidator,
                        "ID_ADVANCEDMODERADIOBUTTON");
  AdvancedModeRadioButton->SetFont(boldFont);
  AdvancedModeRadioButton->SetToolTip(_("Enable advanced mode"));
  GrowToBestSize(AdvancedModeRadioButton);
  NoiseReductionAmountsStaticText =
      new wxStaticText(page, ID_STATICTEXT3, _("Noise reduction amounts"), wxPoint(12, 259),
                       wxSize(216, 16), 0, "ID_STATICTEXT3");
  NoiseReductionAmountsStaticText->SetFont(boldFont);
  GrowToBestSize(NoiseReductionAmountsStaticText);

  // All twelve band sliders share this size, and the layout relies on the equal widths when it
  // takes the right edge from the first one alone. The designed rows are 24 pixels apart, so
  // sliders 34 high would overlap by 10 if they were not stacked anew.
  const wxSize bandSlider(232, 24);
  // Of a caption's position only the x survives the layout, which keeps it and centres the caption
  // on its slider's row.
  HighReductionAmountStaticText = BandCaption(page, ID_STATICTEXT4, "ID_STATICTEXT4", _("High"),
                                              wxPoint(12, 285), _("High frequencies"));
  HighReductionAmountSlider =
      NoiseSlider(page, ID_HIGHREDUCTIONAMOUNTSLIDER, "ID_HIGHREDUCTIONAMOUNTSLIDER",
                  wxPoint(64, 280), bandSlider, ReductionToolTip());
  MidReductionAmountStaticText = BandCaption(page, ID_STATICTEXT5, "ID_STATICTEXT5", _("Mid"),
                                             wxPoint(12, 309), _("Medium frequencies"));
  MidReductionAmountSlider =
      NoiseSlider(page, ID_MIDREDUCTIONAMOUNTSLIDER, "ID_MIDREDUCTIONAMOUNTSLIDER",
                  wxPoint(64, 304), bandSlider, ReductionToolTip());
  LowReductionAmountStaticText = BandCaption(page, ID_STATICTEXT6, "ID_STATICTEXT6", _("Low"),
                                             wxPoint(12, 333), _("Low frequencies"));
  LowReductionAmountSlider =
      NoiseSlider(page, ID_LOWREDUCTIONAMOUNTSLIDER, "ID_LOWREDUCTIONAMOUNTSLIDER",
                  wxPoint(64, 328), bandSlider, ReductionToolTip());
  // The three rows above divide the noise by frequency; this one and the next two divide it by
  // colour channel.
  YReductionAmountStaticText = BandCaption(page, ID_STATICTEXT7, "ID_STATICTEXT7", _("Y"),
                                           wxPoint(12, 357), _("Luminance channel"));
  YReductionAmountSlider = NoiseSlider(page, ID_YREDUCTIONAMOUNTSLIDER, "ID_YREDUCTIONAMOUNTSLIDER",
                                       wxPoint(64, 352), bandSlider, ReductionToolTip());
  CrReductionAmountStaticText = BandCaption(page, ID_STATICTEXT8, "ID_STATICTEXT8", _("Cr"),
                                            wxPoint(12, 381), _("Red channel"));
  CrReductionAmountSlider =
      NoiseSlider(page, ID_CRREDUCTIONAMOUNTSLIDER, "ID_CRREDUCTIONAMOUNTSLIDER",
                  wxPoint(64, 376), bandSlider, ReductionToolTip());
  CbReductionAmountStaticText = BandCaption(page, ID_STATICTEXT9, "ID_STATICTEXT9", _("Cb"),
                                            wxPoint(12, 405), _("Blue channel"));
  CbReductionAmountSlider =
      NoiseSlider(page, ID_CBREDUCTIONAMOUNTSLIDER, "ID_CBREDUCTIONAMOUNTSLIDER",
                  wxPoint(64, 400), bandSlider, ReductionToolTip());

  NoiseLevelsStaticText = new wxStaticText(page, ID_STATICTEXT10, _("Noise levels"),
                                           wxPoint(12, 440), wxDefaultSize, 0, "ID_STATICTEXT10");
  NoiseLevelsStaticText->SetFont(boldFont);
  GrowToBestSize(NoiseLevelsStaticText);
  // The line runs from x 12 to 376, the designed right edge of the advanced box (8 + 368). The
  // layout keeps its x and width and changes only its height on the page.
  StaticLine = new wxStaticLine(page, ID_STATICLINE1, wxPoint(12, 430), wxSize(364, 2),
                                wxLI_HORIZONTAL | wxNO_BORDER, "ID_STATICLINE1");

  // The second set of six rows repeats the captions and order of the first but takes the noise
  // level tooltip. The order matches entries 6 to 11 of the layout's arrays.
  HighNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT11, "ID_STATICTEXT11", _("High"),
                                         wxPoint(12, 464), _("High frequencies"));
  HighNoiseLevelSlider = NoiseSlider(page, ID_HIGHNOISELEVELSLIDER, "ID_HIGHNOISELEVELSLIDER",
                                     wxPoint(64, 459), bandSlider, LevelToolTip());
  MidNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT12, "ID_STATICTEXT12", _("Mid"),
                                        wxPoint(12, 488), _("Medium frequencies"));
  MidNoiseLevelSlider = NoiseSlider(page, ID_MIDNOISELEVELSLIDER, "ID_MIDNOISELEVELSLIDER",
                                    wxPoint(64, 483), bandSlider, LevelToolTip());
  LowNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT13, "ID_STATICTEXT13", _("Low"),
                                        wxPoint(12, 512), _("Low frequencies"));
  LowNoiseLevelSlider = NoiseSlider(page, ID_LOWNOISELEVELSLIDER, "ID_LOWNOISELEVELSLIDER",
                                    wxPoint(64, 507), bandSlider, LevelToolTip());
  YNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT14, "ID_STATICTEXT14", _("Y"),
                                      wxPoint(12, 536), _("Luminance channel"));
  YNoiseLevelSlider = NoiseSlider(page, ID_YNOISELEVELSLIDER, "ID_YNOISELEVELSLIDER",
                                  wxPoint(64, 531), bandSlider, LevelToolTip());
  CrNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT15, "ID_STATICTEXT15", _("Cr"),
                                       wxPoint(12, 560), _("Red channel"));
  CrNoiseLevelSlider = NoiseSlider(page, ID_CRNOISELEVELSLIDER, "ID_CRNOISELEVELSLIDER",
                                   wxPoint(64, 555), bandSlider, LevelToolTip());
  CbNoiseLevelStaticText = BandCaption(page, ID_STATICTEXT16, "ID_STATICTEXT16", _("Cb"),
                                       wxPoint(12, 584), _("Blue channel"));
  CbNoiseLevelSlider = NoiseSlider(page, ID_CBNOISELEVELSLIDER, "ID_CBNOISELEVELSLIDER",
                                   wxPoint(64, 579), bandSlider, LevelToolTip());

  // The positions of the percentage labels are starting values: the layout puts each one a gap to
  // the right of its slider and centres it there. EnterInitialState sets their first text only
  // after that, which is another reason to reserve a fixed width.
  NoiseReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT17, "ID_STATICTEXT17", wxPoint(320, 128));
  NoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT18, "ID_STATICTEXT18", wxPoint(320, 183));
  HighReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT19, "ID_STATICTEXT19", wxPoint(305, 283));
  MidReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT20, "ID_STATICTEXT20", wxPoint(305, 307));
  LowReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT21, "ID_STATICTEXT21", wxPoint(305, 331));
  YReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT22, "ID_STATICTEXT22", wxPoint(305, 355));
  CrReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT23, "ID_STATICTEXT23", wxPoint(305, 379));
  CbReductionAmountPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT24, "ID_STATICTEXT24", wxPoint(305, 403));
  HighNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT25, "ID_STATICTEXT25", wxPoint(305, 462));
  MidNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT26, "ID_STATICTEXT26", wxPoint(305, 486));
  LowNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT27, "ID_STATICTEXT27", wxPoint(305, 510));
  YNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT28, "ID_STATICTEXT28", wxPoint(305, 534));
  CrNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT29, "ID_STATICTEXT29", wxPoint(305, 558));
  CbNoiseLevelPercentageStaticText =
      PercentageLabel(page, ID_STATICTEXT30, "ID_STATICTEXT30", wxPoint(305, 582));

  // The button takes its size from the stock bitmap, which varies with the platform and theme, so
  // the layout measures it instead of counting on the designed 40 pixels between the two buttons.
  // Being created late, both buttons also come after the sliders in the tab order, although they
  // stand at the top.
  SaveSettingsButton = new wxBitmapButton(
      page, ID_BITMAPBUTTON1, wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_BUTTON),
      wxPoint(144, 16), wxDefaultSize, 0, wxDefaultValidator, "ID_BITMAPBUTTON1");
  SaveSettingsButton->SetToolTip(_("Save settings"));
  LoadSettingsButton = new wxBitmapButton(
      page, ID_BITMAPBUTTON2, wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON),
      wxPoint(184, 16), wxDefaultSize, 0, wxDefaultValidator, "ID_BITMAPBUTTON2");
  // This makes it the default button of the whole top-level window, so Enter can trigger loading
  // when the focused control does not use the key itself.
  LoadSettingsButton->SetDefault();
  LoadSettingsButton->SetToolTip(_("Load settings"));

  // This must stay last: the layout reads the position and size of the controls created above, and
  // it sets the panel size that SetUpFilterSettingsScrolling uses later.
  LayOutFilterSettingsPage();
}

// EnterInitialState calls this once the page is built and laid out. A later change of the panel's
// size needs the virtual size set again, or the scroll range keeps the old extent.
void QuenlorFrame::SetUpFilterSettingsScrolling() {
  FilterSettingsScrolledWindow->EnableScrolling(true, true);
  // One scroll step is 5 pixels in both directions. The 5 by 5 steps given here amount to a
  // virtual size of only 25 by 25 pixels, which the next line replaces with the panel's real size;
  // in the opposite order the small size would win and the page could not be scrolled to its end.
  FilterSettingsScrolledWindow->SetScrollbars(5, 5, 5, 5, 0, 0, false);
  FilterSettingsScrolledWindow->SetVirtualSize(FilterSettingsScrolledPanel->GetSize());
}
