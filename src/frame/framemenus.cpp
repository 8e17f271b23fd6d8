// The main window's menu bar, status bar, timers and file dialogs, and the
// connection of every control, menu item and timer to its handler. All
// handlers are bound here at run time; the class has no static event table.
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>

#include <algorithm>

#include "filters/ui/workerstarter.h"
#include "frame/quenlorframe.h"
#include "frame/statusmessages.h"

namespace {

// What the status bar keeps around a field's text: its indent on both sides
// and the field's borders.
constexpr int kStatusFieldMargins = 24;

// Builds a plain menu item, gives it its icon and only then appends it. The menu owns the item
// from then on, so the returned pointer is for later use by the caller and must not be deleted. An
// art id left out means an item without an icon.
wxMenuItem* AppendItem(wxMenu* menu, long id, const wxString& label, const wxString& help,
                       const wxArtID& art = wxArtID()) {
  auto* item = new wxMenuItem(menu, id, label, help, wxITEM_NORMAL);
  if (!art.empty()) {
    // The bitmap goes in before Append, since some ports build the native item at that moment and
    // would not show an icon set later.
    item->SetBitmap(wxArtProvider::GetBitmap(art, wxART_MENU));
  }
  menu->Append(item);
  return item;
}

}  // namespace

// Each item is tied to its action only by its id, which ConnectHandlers binds to a handler; an
// item added here without a matching Bind there does nothing when chosen. The labels are
// translated as the items are built, so the language must be set before this runs, and a later
// change does not alter text already made.
void QuenlorFrame::BuildMenuBar() {
  auto* menuBar = new wxMenuBar();

  auto* fileMenu = new wxMenu();
  // What follows the tab is the keyboard shortcut. It is part of the translated string, so a
  // translation has to keep the tab and the key name, or that language loses the shortcut.
  OpenFileMenuItem = AppendItem(fileMenu, ID_OPENFILEMENUITEM, _("Open File\tCtrl-O"),
                                _("Open image file"), wxART_FILE_OPEN);
  SaveMenuItem =
      AppendItem(fileMenu, ID_SAVEMENUITEM, _("Save\tCtrl-S"), _("Save image"), wxART_FILE_SAVE);
  SaveAsMenuItem = AppendItem(fileMenu, ID_SAVEASMENUITEM, _("Save As"), _("Save image as ..."),
                              wxART_FILE_SAVE_AS);
  CloseFileMenuItem = AppendItem(fileMenu, ID_CLOSEFILEMENUITEM, _("Close File"),
                                 _("Close image"), wxART_DELETE);
  fileMenu->AppendSeparator();
  // No pointer is kept for this item: its id is enough to reach the handler. The same goes for the
  // About item.
  AppendItem(fileMenu, ID_QUITMENUITEM, _("Quit\tAlt-F4"), _("Quit the application"), wxART_QUIT);
  // The menu bar takes over the menu, which is why a local pointer is enough here. The ampersand
  // marks the letter that opens the menu from the keyboard.
  menuBar->Append(fileMenu, _("&File"));

  EditMenu = new wxMenu();
  UndoMenuItem = AppendItem(EditMenu, ID_UNDOMENUITEM, _("Undo"), wxEmptyString, wxART_UNDO);
  menuBar->Append(EditMenu, _("Edit"));

  ToolsMenu = new wxMenu();
  CaptureFromCameraMenuItem = AppendItem(ToolsMenu, ID_CAPTUREFROMCAMERAMENUITEM,
                                         _("Capture from Camera"), wxEmptyString);
  menuBar->Append(ToolsMenu, _("Tools"));

  SettingsMenu = new wxMenu();
  GpuSettingsMenuItem =
      AppendItem(SettingsMenu, ID_GPUSETTINGSMENUITEM, _("GPU Settings"), wxEmptyString);
  menuBar->Append(SettingsMenu, _("Settings"));

  HomeMenu = new wxMenu();
  HomeMenuItem =
      AppendItem(HomeMenu, ID_HOMEMENUITEM, _("Home\tCtrl-H"), wxEmptyString, wxART_GO_HOME);
  JoinFacebookMenuItem = AppendItem(HomeMenu, ID_JOINFACEBOOKMENUITEM,
                                    _("Join us on Facebook\tCtrl-F"), wxEmptyString);
  JoinGooglePlusMenuItem = AppendItem(HomeMenu, ID_JOINGOOGLEPLUSMENUITEM,
                                      _("Join us on Google+\tCtrl-G"), wxEmptyString);
  menuBar->Append(HomeMenu, _("&Home"));

  auto* languageMenu = new wxMenu();
  // Both languages are normal items, not radio items, so the menu itself puts no mark beside the
  // one in use.
  EnglishMenuItem = AppendItem(languageMenu, ID_ENGLISHMENUITEM, _("English"), wxEmptyString);
  PolishMenuItem = AppendItem(languageMenu, ID_POLISHMENUITEM, _("Polish"), wxEmptyString);
  menuBar->Append(languageMenu, _("Language"));

  auto* helpMenu = new wxMenu();
  AppendItem(helpMenu, ID_ABOUTMENUITEM, _("About\tF1"), _("Show info about this application"),
             wxART_TIP);
  VideoTutorialMenuItem =
      AppendItem(helpMenu, ID_VIDEOTUTORIALMENUITEM, _("Video tutorial\tCtrl-T"), wxEmptyString);
  ContactUsMenuItem =
      AppendItem(helpMenu, ID_CONTACTUSMENUITEM, _("Contact us"), wxEmptyString);
  menuBar->Append(helpMenu, _("Help"));

  // The frame now owns the bar and, through it, the menus and items. The item pointers kept in
  // members are valid only as long as this bar exists.
  SetMenuBar(menuBar);
}

// Makes two fields: the first for the rotating messages, the second for the position and colour
// values that OnImagePanelMouseMove writes to field 1. The bar is created before the widths are
// worked out because the texts are measured with its own font.
void QuenlorFrame::BuildStatusBar() {
  // Style 0 leaves out the size grip and the shortening of long texts with an ellipsis that the
  // default style brings, so the first field has to be wide enough for its text.
  StatusBar = new wxStatusBar(this, ID_STATUSBAR, 0, "ID_STATUSBAR");
  // The first field holds the longest of its rotating messages, in the
  // language shown, with the bar's margins; never less than 350 pixels.
  int messageWidth = 350;
  // A message 300 pixels wide needs 300 + 24 = 324, so 350 stays; one of 400 pixels raises the
  // width to 424.
  for (unsigned k = 0; k < kStatusMessageCount; ++k) {
    messageWidth = std::max(messageWidth, StatusBar->GetTextExtent(StatusMessage(k)).GetWidth() +
                                              kStatusFieldMargins);
  }
  // A positive width is in pixels, a negative one is a share of what is left. As the only negative
  // entry, -10 takes all the remaining space, and another negative number would do the same.
  const int widths[] = {messageWidth, -10};
  const int styles[] = {wxSB_NORMAL, wxSB_NORMAL};
  // The field count comes first, because the styles must be given for exactly as many fields as
  // the bar has. Both arrays need an entry per field.
  StatusBar->SetFieldsCount(2, widths);
  StatusBar->SetStatusStyles(2, styles);
  SetStatusBar(StatusBar);
}

// The timers send their ticks to the frame, told apart by id, and ConnectHandlers binds those ids;
// a tick that came before that would find no handler. Both dialogs are created once, as children
// of the frame, and their titles keep the language in use at that time.
void QuenlorFrame::StartTimersAndCreateFileDialogs() {
  // The owner is set before the start: a timer without one sends its ticks to itself, not to the
  // frame.
  StatusMessageTimer.SetOwner(this, ID_STATUSMESSAGETIMER);
  StatusMessageTimer.Start(7000, wxTIMER_CONTINUOUS);
  // A save dialog that asks before an existing file is overwritten. "*"
  // rather than "*.*", which would hide files without a dot on GTK.
  SaveFileDialog = new wxFileDialog(this, _("Select file"), wxEmptyString, wxEmptyString, "*",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                                    wxDefaultSize, "wxFileDialog");
  // This timer ticks once a second whether or not the preview is switched on, so any such test
  // belongs in its handler.
  PreviewTimer.SetOwner(this, ID_PREVIEWTIMER);
  PreviewTimer.Start(1000, wxTIMER_CONTINUOUS);
  // No preview style: with it GTK's dialog decodes every highlighted file
  // whole, on the GUI thread and past the program's checks of image files
  // (a FIFO named like a photo hangs the program for good, a small PNG that
  // claims 30000 x 30000 pixels takes gigabytes and tens of seconds).
  OpenFileDialog = new wxFileDialog(this, _("Select file"), wxEmptyString, wxEmptyString, "*",
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition,
                                    wxDefaultSize, "wxFileDialog");
}

// Binds the frame as the receiver of everything. Command events from buttons, sliders and menus
// travel up to the frame, so an id is enough for them; the image panel is bound through its
// pointer and must already exist. Run it once, as a second call would add every binding again.
void QuenlorFrame::ConnectHandlers() {
  // The image panel's own events reach the frame directly, since paint and
  // mouse events do not travel up to the parent window.
  ImagePanel->Bind(wxEVT_PAINT, &QuenlorFrame::OnImagePanelPaint, this);
  // The handler passes the event on only while the preview check box is off. Without this binding
  // the background would be erased under the moving preview square, which would flicker.
  ImagePanel->Bind(wxEVT_ERASE_BACKGROUND, &QuenlorFrame::OnImagePanelEraseBackground, this);
  // Press, release and motion work as a set: a press over the image starts the drag, motion moves
  // the divider in the compare view, and release ends it. Without the release handler the divider
  // would keep following the mouse.
  ImagePanel->Bind(wxEVT_LEFT_DOWN, &QuenlorFrame::OnImagePanelLeftDown, this);
  ImagePanel->Bind(wxEVT_LEFT_UP, &QuenlorFrame::OnImagePanelLeftUp, this);
  ImagePanel->Bind(wxEVT_MOTION, &QuenlorFrame::OnImagePanelMouseMove, this);
  // Enter and leave keep mouseInside up to date. Motion also recomputes it, because the panel can
  // be larger than the image and the mouse can leave the image without leaving the panel.
  ImagePanel->Bind(wxEVT_ENTER_WINDOW, &QuenlorFrame::OnImagePanelEnter, this);
  ImagePanel->Bind(wxEVT_LEAVE_WINDOW, &QuenlorFrame::OnImagePanelLeave, this);

  // A slider that feeds a value on release answers wxEVT_SCROLL_CHANGED,
  // one that follows every movement wxEVT_SLIDER.
  auto bindSlider = [this](long id, void (QuenlorFrame::*released)(wxScrollEvent&),
                           void (QuenlorFrame::*moved)(wxCommandEvent&)) {
    // A null release handler means that the slider has none, and it must not reach Bind. The
    // movement handler is not tested, so each call has to supply one.
    if (released != nullptr) {
      Bind(wxEVT_SCROLL_CHANGED, released, this, id);
    }
    Bind(wxEVT_SLIDER, moved, this, id);
  };

  Bind(wxEVT_GRID_SELECT_CELL, &QuenlorFrame::OnImagesGridSelectCell, this, ID_IMAGESGRID);
  // While the slider moves, only the percentage label changes; the image is zoomed again and
  // repainted on release. The two handlers take different event types, so passing them in the
  // wrong order does not compile.
  bindSlider(ID_ZOOMSLIDER, &QuenlorFrame::OnZoomSliderScrollChanged,
             &QuenlorFrame::OnZoomSliderUpdated);
  Bind(wxEVT_BUTTON, &QuenlorFrame::OnFilterImageButtonClick, this, ID_FILTERIMAGEBUTTON);
  Bind(wxEVT_BUTTON, &QuenlorFrame::OnFilterAllImagesButtonClick, this, ID_FILTERALLIMAGESBUTTON);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnPreviewOriginalImageCheckBoxClick, this,
       ID_PREVIEWORIGINALIMAGECHECKBOX);
  // A toggle button sends this event both when it goes in and when it comes out, so the handler
  // has to read the state for itself.
  Bind(wxEVT_TOGGLEBUTTON, &QuenlorFrame::OnStandardFilterToggle, this,
       ID_STANDARDFILTERTOGGLEBUTTON);
  Bind(wxEVT_TOGGLEBUTTON, &QuenlorFrame::OnIterativeFilterToggle, this,
       ID_ITERATIVEFILTERTOGGLEBUTTON);
  Bind(wxEVT_TOGGLEBUTTON, &QuenlorFrame::OnStackFilterToggle, this, ID_STACKFILTERTOGGLEBUTTON);
  // Ids such as this one do not tell which control they belong to; the pairing with the handler
  // does. A mismatch compiles and shows up only when the control is used.
  Bind(wxEVT_TOGGLEBUTTON, &QuenlorFrame::OnNLMeansFilterToggle, this, ID_TOGGLEBUTTON1);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnPreviewCheckBoxClick, this, ID_CHECKBOX1);
  Bind(wxEVT_RADIOBUTTON, &QuenlorFrame::OnSimpleModeRadioButtonSelect, this,
       ID_SIMPLEMODERADIOBUTTON);
  bindSlider(ID_NOISEREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnNoiseReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnNoiseReductionAmountSliderUpdated);
  bindSlider(ID_NOISELEVELSLIDER, &QuenlorFrame::OnNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnNoiseLevelSliderUpdated);
  Bind(wxEVT_RADIOBUTTON, &QuenlorFrame::OnAdvancedModeRadioButtonSelect, this,
       ID_ADVANCEDMODERADIOBUTTON);
  // Twelve sliders follow: a reduction amount and a noise level for each of High, Mid, Low, Y, Cr
  // and Cb. Their handlers share the same signatures, so the compiler does not notice a Cr id
  // paired with a Cb handler.
  bindSlider(ID_HIGHREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnHighReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnHighReductionAmountSliderUpdated);
  bindSlider(ID_MIDREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnMidReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnMidReductionAmountSliderUpdated);
  bindSlider(ID_LOWREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnLowReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnLowReductionAmountSliderUpdated);
  bindSlider(ID_YREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnYReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnYReductionAmountSliderUpdated);
  bindSlider(ID_CRREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnCrReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnCrReductionAmountSliderUpdated);
  bindSlider(ID_CBREDUCTIONAMOUNTSLIDER, &QuenlorFrame::OnCbReductionAmountSliderScrollChanged,
             &QuenlorFrame::OnCbReductionAmountSliderUpdated);
  bindSlider(ID_HIGHNOISELEVELSLIDER, &QuenlorFrame::OnHighNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnHighNoiseLevelSliderUpdated);
  bindSlider(ID_MIDNOISELEVELSLIDER, &QuenlorFrame::OnMidNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnMidNoiseLevelSliderUpdated);
  bindSlider(ID_LOWNOISELEVELSLIDER, &QuenlorFrame::OnLowNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnLowNoiseLevelSliderUpdated);
  bindSlider(ID_YNOISELEVELSLIDER, &QuenlorFrame::OnYNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnYNoiseLevelSliderUpdated);
  bindSlider(ID_CRNOISELEVELSLIDER, &QuenlorFrame::OnCrNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnCrNoiseLevelSliderUpdated);
  bindSlider(ID_CBNOISELEVELSLIDER, &QuenlorFrame::OnCbNoiseLevelSliderScrollChanged,
             &QuenlorFrame::OnCbNoiseLevelSliderUpdated);
  Bind(wxEVT_BUTTON, &QuenlorFrame::OnSaveSettingsButtonClick, this, ID_BITMAPBUTTON1);
  Bind(wxEVT_BUTTON, &QuenlorFrame::OnLoadSettingsButtonClick, this, ID_BITMAPBUTTON2);
  bindSlider(ID_BRIGHTNESSSLIDER, &QuenlorFrame::OnBrightnessSliderScrollChanged,
             &QuenlorFrame::OnBrightnessSliderUpdated);
  // Contrast, gamma, hue and saturation write their value at every step, so
  // their release needs no handler of its own.
  bindSlider(ID_CONTRASTSLIDER, nullptr, &QuenlorFrame::OnContrastSliderUpdated);
  bindSlider(ID_GAMMASLIDER, nullptr, &QuenlorFrame::OnGammaSliderUpdated);
  bindSlider(ID_HUESLIDER, nullptr, &QuenlorFrame::OnHueSliderUpdated);
  bindSlider(ID_SATURATIONSLIDER, nullptr, &QuenlorFrame::OnSaturationSliderUpdated);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnBrightnessCheckBoxClick, this, ID_BRIGHTNESSCHECKBOX);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnContrastCheckBoxClick, this, ID_CONTRASTCHECKBOX);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnGammaCheckBoxClick, this, ID_GAMMACHECKBOX);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnHueCheckBoxClick, this, ID_HUECHECKBOX);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnSaturationCheckBoxClick, this, ID_SATURATIONCHECKBOX);
  bindSlider(ID_SLIDER1, &QuenlorFrame::OnSharpenSliderScrollChanged,
             &QuenlorFrame::OnSharpenSliderUpdated);
  Bind(wxEVT_CHECKBOX, &QuenlorFrame::OnSharpenCheckBoxClick, this, ID_CHECKBOX2);

  // A menu click and the item's shortcut both arrive as this event with the same id, so one
  // binding serves both.
  Bind(wxEVT_MENU, &QuenlorFrame::OnOpenFile, this, ID_OPENFILEMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnSave, this, ID_SAVEMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnSaveAs, this, ID_SAVEASMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnCloseFile, this, ID_CLOSEFILEMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnQuit, this, ID_QUITMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnUndo, this, ID_UNDOMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnCaptureFromCamera, this, ID_CAPTUREFROMCAMERAMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnGpuSettings, this, ID_GPUSETTINGSMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnHome, this, ID_HOMEMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnJoinFacebook, this, ID_JOINFACEBOOKMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnJoinGooglePlus, this, ID_JOINGOOGLEPLUSMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnEnglishLanguage, this, ID_ENGLISHMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnPolishLanguage, this, ID_POLISHMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnAbout, this, ID_ABOUTMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnVideoTutorial, this, ID_VIDEOTUTORIALMENUITEM);
  Bind(wxEVT_MENU, &QuenlorFrame::OnContactUs, this, ID_CONTACTUSMENUITEM);

  // The ids must be those given to SetOwner. Bound without them, each handler would receive the
  // ticks of both timers.
  Bind(wxEVT_TIMER, &QuenlorFrame::OnStatusMessageTimer, this, ID_STATUSMESSAGETIMER);
  Bind(wxEVT_TIMER, &QuenlorFrame::OnPreviewTimer, this, ID_PREVIEWTIMER);
  // OnSize only skips the event, which lets the frame's own resize handling run; a handler that
  // did not skip would stop it.
  Bind(wxEVT_SIZE, &QuenlorFrame::OnSize, this);
  // The images grid keeps the keyboard after Open and Save As read or
  // write on a worker, whose file dialog had it last.
  FollowKeyboardFocus(this);
}
