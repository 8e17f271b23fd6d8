// Construction of the main window: the language, the window tree, the pages
// "Images", "Controls", "Filter type" and "Meta Data", and the state the
// window is in when the constructor returns.
#include <algorithm>
#include <initializer_list>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>

#include "buildconfig.h"
#include "common/scrolledpage.h"
#include "frame/language.h"
#include "frame/layouthelpers.h"
#include "frame/lightfont.h"
#include "frame/quenlorframe.h"
#include "frame/settingsfile.h"
#include "gpu/gpustate.h"

namespace {

wxFont DefaultGuiFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  if (!font.IsOk()) {
    font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  }
  return font;
}

wxFont GuiFontWithWeight(wxFontWeight weight) {
  wxFont font = DefaultGuiFont();
  font.SetStyle(wxFONTSTYLE_NORMAL);
  font.SetWeight(weight);
  font.SetUnderlined(false);
  return font;
}

// Tall enough for the menu, the tab strip, a page's first controls and the
// status bar.
constexpr int kMinimumClientHeight = 200;

// A column never narrower than its label in the grid's label font, with the
// few pixels that the label renderer leaves on either side.
void WidenColumnsToTheirLabels(wxGrid* grid) {
  const wxFont font = grid->GetLabelFont();
  for (int col = 0; col < grid->GetNumberCols(); ++col) {
    int width = 0;
    int height = 0;
    grid->GetTextExtent(grid->GetColLabelValue(col), &width, &height, nullptr, nullptr, &font);
    grid->SetColSize(col, std::max(grid->GetColSize(col), width + 2 * kLabelGap));
  }
}

// The language the settings file asks for; English when there is no file
// or its first value is not a number.
int ReadLanguageFromSettingsFile() {
  const std::optional<std::string> text = ReadSettingsFileText(kSettingsFileName);
  if (!text) {
    return kLanguageEnglish;
  }
  const std::optional<int> value = ParseFirstSettingsValue(*text);
  return value ? NormalizeLanguageValue(*value) : kLanguageEnglish;
}

}  // namespace

QuenlorFrame::QuenlorFrame(wxWindow* parent, wxWindowID /*id*/) {
  interfaceLanguage = ReadLanguageFromSettingsFile();
  if (interfaceLanguage == kLanguagePolish) {
    polishTranslations = InstallPolishTranslations(Locale);
  }

  Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE, "wxID_ANY");
  SetClientSize(1000, 700);
  boldFont = GuiFontWithWeight(wxFONTWEIGHT_BOLD);
  lightFont = GuiFontWithWeight(ReadableLightWeight(DefaultGuiFont().GetFaceName()));

  BuildImageAreaAndNotebook();
  BuildImagesPage();
  BuildControlsPage();
  BuildFilterTypePage();
  BuildFilterSettingsPage();
  BuildAdditionalFiltersPage();
  BuildMetaDataPage();
  AddNotebookPages();

  BuildMenuBar();
  BuildStatusBar();
  StartTimersAndCreateFileDialogs();
  ConnectHandlers();
  EnterInitialState();
}

QuenlorFrame::~QuenlorFrame() {
  FreeImageView();
  // The snapshots behind Undo belong to this session only.
  undoHistory.Clear();
  StatusMessageTimer.Stop();
  PreviewTimer.Stop();
  // Start-up created the single OpenCL object; no filter run is in progress
  // once the window goes.
  DestroyOpenClFilter();
  UninstallTranslations(polishTranslations);
}

void QuenlorFrame::SetFilterSettingsPanels(IterativeFilterSettingsPanel* iterative,
                                           StackFilterSettingsPanel* stack,
                                           NLMeansFilterSettingsPanel* nlMeans) {
  IterativeSettingsPanel = iterative;
  StackSettingsPanel = stack;
  NLMeansSettingsPanel = nlMeans;
}

void QuenlorFrame::BuildImageAreaAndNotebook() {
  SplitterWindow = new wxSplitterWindow(this, ID_SPLITTERWINDOW1, wxDefaultPosition,
                                        wxDefaultSize, wxSP_3D, "ID_SPLITTERWINDOW1");
  SplitterWindow->SetMinSize(wxSize(10, 10));
  SplitterWindow->SetMinimumPaneSize(10);
  SplitterWindow->SetSashGravity(0.0);

  ImageScrolledWindow =
      new wxScrolledWindow(SplitterWindow, ID_IMAGESCROLLEDWINDOW, wxDefaultPosition,
                           wxDefaultSize, wxHSCROLL | wxVSCROLL, "ID_IMAGESCROLLEDWINDOW");
  ImagePanel = new wxPanel(ImageScrolledWindow, ID_IMAGEPANEL, wxPoint(0, 0), wxDefaultSize,
                           wxTAB_TRAVERSAL, "ID_IMAGEPANEL");
  SetUpImageView();
  // The notebook has no window name of its own. Its six tabs are wider
  // than the half of the window that it keeps once a photo is shown, the
  // more so in Polish: the scroll buttons and the list of pages keep every
  // page in reach at any window size.
  Notebook = new wxAuiNotebook(SplitterWindow, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize,
                               wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON);
}

void QuenlorFrame::BuildImagesPage() {
  ImagesPanel = new wxPanel(Notebook, ID_PANEL4, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL, "ID_PANEL4");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  ImagesGrid = new wxGrid(ImagesPanel, ID_IMAGESGRID, wxDefaultPosition, wxDefaultSize,
                          wxFULL_REPAINT_ON_RESIZE, "ID_IMAGESGRID");
  ImagesGrid->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
  ImagesGrid->EnableEditing(false);
  ImagesGrid->EnableGridLines(true);
  ImagesGrid->SetColLabelSize(20);
  ImagesGrid->SetRowLabelSize(50);
  ImagesGrid->SetDefaultRowSize(40, true);
  ImagesGrid->SetDefaultColSize(100, true);
  ImagesGrid->SetColLabelValue(0, _("image"));
  ImagesGrid->SetColLabelValue(1, _("path"));
  ImagesGrid->SetDefaultCellFont(ImagesGrid->GetFont());
  ImagesGrid->SetDefaultCellTextColour(ImagesGrid->GetForegroundColour());
  // An expanding item fills the sizer's width, so centring adds nothing
  // (and the toolkit rejects the combination).
  sizer->Add(ImagesGrid, 1, wxALL | wxEXPAND, 5);
  ImagesPanel->SetSizer(sizer);
  sizer->Fit(ImagesPanel);
  sizer->SetSizeHints(ImagesPanel);
}

void QuenlorFrame::BuildControlsPage() {
  // Its groups are wider than the notebook once a narrowed window has left
  // it little room: the page scrolls then.
  auto* page = new ScrolledPage(Notebook, ID_PANEL2, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "ID_PANEL2");
  ControlsPanel = page;
  ControlsStaticBox = new wxStaticBox(ControlsPanel, ID_STATICBOX1, _("Controls"), wxPoint(2, 2),
                                      wxSize(300, 96), 0, "ID_STATICBOX1");
  ControlsStaticBox->SetFont(boldFont);
  ZoomSlider = new wxSlider(ControlsPanel, ID_ZOOMSLIDER, 0, 0, 500, wxPoint(16, 160),
                            wxSize(232, 28), wxSL_HORIZONTAL | wxSL_BOTH, wxDefaultValidator,
                            "ID_ZOOMSLIDER");
  ZoomSlider->SetFont(lightFont);
  ZoomSlider->SetToolTip(_("Image zoom"));
  GrowSliderToBestHeight(ZoomSlider);
  ZoomStaticBox = new wxStaticBox(ControlsPanel, ID_STATICBOX2, _("Image zoom"), wxPoint(2, 120),
                                  wxSize(300, 96), 0, "ID_STATICBOX2");
  ZoomStaticBox->SetFont(boldFont);
  FilterImageButton = new wxButton(ControlsPanel, ID_FILTERIMAGEBUTTON, _("Filter image"),
                                   wxPoint(16, 32), wxDefaultSize, 0, wxDefaultValidator,
                                   "ID_FILTERIMAGEBUTTON");
  FilterImageButton->SetFont(lightFont);
  FilterImageButton->SetToolTip(_("Filter selected image"));
  FilterAllImagesButton = new wxButton(ControlsPanel, ID_FILTERALLIMAGESBUTTON,
                                       _("Filter all images"), wxPoint(150, 32), wxDefaultSize, 0,
                                       wxDefaultValidator, "ID_FILTERALLIMAGESBUTTON");
  FilterAllImagesButton->SetFont(lightFont);
  FilterAllImagesButton->SetToolTip(_("Filter all images"));
  ZoomPercentageStaticText = new wxStaticText(ControlsPanel, ID_STATICTEXT33, wxEmptyString,
                                              wxPoint(258, 165), wxDefaultSize, 0,
                                              "ID_STATICTEXT33");
  PreviewOriginalImageCheckBox = new wxCheckBox(
      ControlsPanel, ID_PREVIEWORIGINALIMAGECHECKBOX, _("preview original image"),
      wxPoint(8, 232), wxSize(264, 24), 0, wxDefaultValidator, "ID_PREVIEWORIGINALIMAGECHECKBOX");
  PreviewOriginalImageCheckBox->SetValue(false);
  GrowToBestSize(PreviewOriginalImageCheckBox);

  // Translated labels may be wider than designed: the second button keeps
  // clear of the first, and each box holds what lies in it.
  PlaceRightOf(FilterImageButton, FilterAllImagesButton, kLabelGap);
  GrowBoxTo(ControlsStaticBox, RightOf({FilterImageButton, FilterAllImagesButton}),
            BottomOf({FilterImageButton, FilterAllImagesButton}), kGroupGap);
  GrowBoxTo(ZoomStaticBox,
            ZoomPercentageStaticText->GetPosition().x +
                PercentTextWidth(ZoomPercentageStaticText, ZoomSlider->GetMax()),
            BottomOf({ZoomSlider}), kGroupGap);
  page->ScrollOverChildren(kGroupGap);
}

void QuenlorFrame::BuildFilterTypePage() {
  // A window made low leaves the lower buttons below the page: it scrolls.
  auto* page = new ScrolledPage(Notebook, ID_FILTERTYPEPANEL, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, "ID_FILTERTYPEPANEL");
  FilterTypePanel = page;
  const wxSize size(200, 50);
  StandardFilterToggleButton =
      new wxToggleButton(FilterTypePanel, ID_STANDARDFILTERTOGGLEBUTTON, _("Standard Filter"),
                         wxPoint(24, 32), size, wxNO_BORDER, wxDefaultValidator,
                         "ID_STANDARDFILTERTOGGLEBUTTON");
  StandardFilterToggleButton->SetValue(true);
  StandardFilterToggleButton->SetFont(boldFont);
  StandardFilterToggleButton->SetToolTip(
      _("This filter is best suited for removing standard noise produced by digital cameras."));
  IterativeFilterToggleButton =
      new wxToggleButton(FilterTypePanel, ID_ITERATIVEFILTERTOGGLEBUTTON, _("Iterative Filter"),
                         wxPoint(24, 120), size, 0, wxDefaultValidator,
                         "ID_ITERATIVEFILTERTOGGLEBUTTON");
  IterativeFilterToggleButton->SetFont(boldFont);
  IterativeFilterToggleButton->SetToolTip(
      _("This filter is the best choice for removing \"salt and pepper\" noise. It can also be "
        "used to improve highly compressed jpeg images."));
  StackFilterToggleButton =
      new wxToggleButton(FilterTypePanel, ID_STACKFILTERTOGGLEBUTTON, _("Stack Filter"),
                         wxPoint(24, 312), size, 0, wxDefaultValidator,
                         "ID_STACKFILTERTOGGLEBUTTON");
  StackFilterToggleButton->SetFont(boldFont);
  StackFilterToggleButton->SetToolTip(
      _("This filter can only be used if you have a series of sequential images depicting the "
        "same scene."));
  NLMeansFilterToggleButton =
      new wxToggleButton(FilterTypePanel, ID_TOGGLEBUTTON1, _("Vellic Averaging Filter"),
                         wxPoint(24, 216), size, 0, wxDefaultValidator, "ID_TOGGLEBUTTON1");
  NLMeansFilterToggleButton->SetFont(boldFont);
  NLMeansFilterToggleButton->SetToolTip(
      _("This filter can perform best if an image is corrupted with only high frequency noise."));
  for (wxWindow* button : std::initializer_list<wxWindow*>{
           StandardFilterToggleButton, IterativeFilterToggleButton, StackFilterToggleButton,
           NLMeansFilterToggleButton}) {
    GrowToBestSize(button);
  }
  page->ScrollOverChildren(kGroupGap);
}

void QuenlorFrame::BuildMetaDataPage() {
  MetaDataPanel = new wxPanel(Notebook, ID_METADATAPANEL, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL, "ID_METADATAPANEL");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  MetaDataGrid = new wxGrid(MetaDataPanel, ID_METADATAGRID, wxDefaultPosition, wxDefaultSize, 0,
                            "ID_METADATAGRID");
  MetaDataGrid->CreateGrid(0, 4, wxGrid::wxGridSelectCells);
  MetaDataGrid->EnableEditing(false);
  MetaDataGrid->EnableGridLines(true);
  MetaDataGrid->SetColLabelValue(0, _("tag"));
  MetaDataGrid->SetColLabelValue(1, _("value"));
  MetaDataGrid->SetColLabelValue(2, _("description"));
  MetaDataGrid->SetColLabelValue(3, _("model"));
  MetaDataGrid->SetDefaultCellFont(MetaDataGrid->GetFont());
  MetaDataGrid->SetDefaultCellTextColour(MetaDataGrid->GetForegroundColour());
  WidenColumnsToTheirLabels(MetaDataGrid);
  // Expanding fills the page; a vertical alignment means nothing in a
  // vertical sizer (and the toolkit rejects it).
  sizer->Add(MetaDataGrid, 1, wxALL | wxEXPAND, 5);
  MetaDataPanel->SetSizer(sizer);
  sizer->Fit(MetaDataPanel);
  sizer->SetSizeHints(MetaDataPanel);
}

void QuenlorFrame::AddNotebookPages() {
  Notebook->AddPage(ImagesPanel, _("Images"), false);
  Notebook->AddPage(ControlsPanel, _("Controls"), false);
  Notebook->AddPage(FilterTypePanel, _("Filter type"), false);
  Notebook->AddPage(FilterSettingsScrolledWindow, _("Filter Settings"), false);
  Notebook->AddPage(AdditionalFiltersScrolledWindow, _("Additional Filters"), false);
  Notebook->AddPage(MetaDataPanel, _("Meta Data"), false);

  SplitterWindow->SplitVertically(ImageScrolledWindow, Notebook, 0);
  SplitterWindow->SetSashPosition(50, true);
  KeepEveryPageInReach();
}

// The notebook never gets narrower than its widest tab beside its scroll
// and list buttons (the splitter honours a pane's minimum size when the
// divider moves or the window shrinks), and the window never so narrow
// that the notebook could not have that width.
void QuenlorFrame::KeepEveryPageInReach() {
  wxClientDC dc(Notebook);
  int widestTab = 0;
  for (size_t page = 0; page < Notebook->GetPageCount(); ++page) {
    int extent = 0;
    Notebook->GetArtProvider()->GetTabSize(dc, Notebook, Notebook->GetPageText(page),
                                           wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN,
                                           &extent);
    widestTab = std::max(widestTab, extent);
  }
  // Left, right and the list of pages, each a small arrow with its margin.
  const int buttons = 3 * 2 * kGroupGap;
  const int notebookWidth = widestTab + buttons;
  Notebook->SetMinSize(wxSize(notebookWidth, -1));
  SetMinClientSize(wxSize(notebookWidth + SplitterWindow->GetMinimumPaneSize() +
                              SplitterWindow->GetSashSize() + 2 * kGroupGap,
                          kMinimumClientHeight));
}

void QuenlorFrame::EnterInitialState() {
  // The image-view state starts empty (see the members' initialisers).
  FilterImageButton->Disable();
  FilterAllImagesButton->Disable();
  ZoomSlider->Disable();
  ZoomPercentageStaticText->Disable();
  SaveMenuItem->Enable(false);
  SaveAsMenuItem->Enable(false);
  CloseFileMenuItem->Enable(false);
  UndoMenuItem->Enable(false);
  SharpenPercentageStaticText->Disable();
  for (wxWindow* window : std::initializer_list<wxWindow*>{
           BrightnessSlider, ContrastSlider, GammaSlider, HueSlider, SaturationSlider,
           BrightnessPercentageStaticText, ContrastPercentageStaticText, GammaPercentageStaticText,
           HuePercentageStaticText, SaturationPercentageStaticText}) {
    window->Disable();
  }
  StandardFilterToggleButton->Disable();
  IterativeFilterToggleButton->Disable();
  StackFilterToggleButton->Disable();
  NLMeansFilterToggleButton->Disable();

  ZoomSlider->SetValue(100);
  ZoomPercentageStaticText->SetLabel(PercentText(100));

  SetStatusText(_("Our website - ") + QUENLOR_WEB_ADDRESS, 0);

  wxCommandEvent unused;
  OnSimpleModeRadioButtonSelect(unused);
  SimpleModeRadioButton->SetValue(true);
  SharpenCheckBox->SetValue(false);
  SharpenSlider->Disable();
  PreviewOriginalImageCheckBox->Disable();

  SetUpFilterSettingsScrolling();
  PreviewTimer.Stop();

  SetTitle(wxString(QUENLOR_PRODUCT_NAME) + " " + QUENLOR_VERSION);

  for (wxStaticText* label :
       {NoiseReductionAmountPercentageStaticText, NoiseLevelPercentageStaticText,
        HighReductionAmountPercentageStaticText, MidReductionAmountPercentageStaticText,
        LowReductionAmountPercentageStaticText, YReductionAmountPercentageStaticText,
        CrReductionAmountPercentageStaticText, CbReductionAmountPercentageStaticText,
        HighNoiseLevelPercentageStaticText, MidNoiseLevelPercentageStaticText,
        LowNoiseLevelPercentageStaticText, YNoiseLevelPercentageStaticText,
        CrNoiseLevelPercentageStaticText, CbNoiseLevelPercentageStaticText,
        SharpenPercentageStaticText}) {
    label->SetLabel(PercentText(0));
  }
  for (wxStaticText* label :
       {BrightnessPercentageStaticText, ContrastPercentageStaticText, GammaPercentageStaticText,
        HuePercentageStaticText, SaturationPercentageStaticText}) {
    label->SetLabel(PercentText(100));
  }
}
