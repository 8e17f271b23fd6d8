// The main window: the image area on the left, the six-page notebook on the
// right, menus, status bar and timers.
//
// The class is split over several files by concern:
//   framelayout.cpp           construction, pages "Images", "Controls",
//                             "Filter type", "Meta Data", initial state
//   filtersettingspage.cpp    the Standard Filter's noise controls
//   additionalfilterspage.cpp sharpening and colour adjustments
//   framemenus.cpp            menu bar, status bar, timers, file dialogs and
//                             the connection of every handler
//   filtercontrols.cpp        what the filter-settings controls do
//   settingscommands.cpp      "quenlor.txt", "Save/Load settings", languages
//   firststart.cpp            the start-up duties that need the built window
//   imageview.cpp             showing, zooming and painting the image, the
//                             compare view and the pixel information
//   filecommands.cpp          Open, grid selection, Close, Save, Save As, Undo
//   filtercommands.cpp        filter type toggles, "Filter image", "Filter
//                             all images"
//   preview.cpp               the filtered preview square
//   aboutbox.cpp              Help > About
//   statusmessages.cpp        the rotating status-bar messages
//   windowcommands.cpp        Quit, the camera and GPU dialogs, web links
#pragma once

#include <memory>
#include <optional>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include "frame/undohistory.h"
#include "imagefiles/imagedata.h"

class wxAuiNotebook;
class wxBitmap;
class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxEraseEvent;
class wxFileDialog;
class wxGrid;
class wxGridEvent;
class wxImage;
class wxMenu;
class wxMenuItem;
class wxPanel;
class wxRadioButton;
class wxScrollEvent;
class wxScrolledWindow;
class wxSlider;
class wxSplitterWindow;
class wxStaticBox;
class wxStaticLine;
class wxStaticText;
class wxStatusBar;
class wxToggleButton;
class wxTranslations;
struct PhotoForView;
struct ReadOutcome;

class ImageData;
class IterativeFilterSettingsPanel;
class StackFilterSettingsPanel;
class NLMeansFilterSettingsPanel;

class QuenlorFrame : public wxFrame {
 public:
  QuenlorFrame(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~QuenlorFrame() override;

  // The start-up duties that need the built window: at the first start in a
  // working directory (no "quenlor.txt" can be read) write the settings file
  // and offer the video tutorial.
  void CompleteStartup();

  // Start-up hands over the three filter settings panels, which the
  // filter-type commands show as the "Filter Settings" page.
  void SetFilterSettingsPanels(IterativeFilterSettingsPanel* iterative,
                               StackFilterSettingsPanel* stack,
                               NLMeansFilterSettingsPanel* nlMeans);

  // Copies the whole state of the filter-settings controls into
  // filterSettings; called right before every preview and filter run.
  bool CollectFilterParameters();

  // "quenlor.txt" in the working directory: the language and the
  // filter-settings controls. Loading is all or nothing: on false nothing
  // changed, and failure (when given) holds the sentence that says why.
  bool SaveSettings();
  bool LoadSettings(wxString* failure = nullptr);

  // Reads path on a worker under a progress dialog, while the window stays
  // alive, and shows it as freshly opened at the current zoom: the
  // comparison side, the original copy, the divider in the middle and the
  // current path. The photo shown before goes first, so that two are never
  // held at once.
  void ShowImageFile(const wxString& path);
  // Shows a copy of image in place of the displayed image until the next
  // zoom change or image, for the Iterative Filter's intermediate images;
  // false for null. Only on the GUI thread: a call from any other thread is
  // refused with false (workers hand their images over, handover.h).
  bool ShowPreviewImage(const wxImage* image);
  // The size of what the view shows, zoomed, in panel pixels: the virtual
  // size of the scrolled window; 0 x 0 when nothing is shown.
  wxSize ShownSize() const;
  // What the view shows at full size: the Iterative Filter's intermediate
  // image while there is one, else the displayed image; null for none.
  const wxImage* ShownImage() const;
  // Whether a point of the image panel (a mouse position) lies on the
  // shown image; the panel reaches beyond a small one.
  bool OverShownImage(const wxPoint& onPanel) const;
  // Appends a file to the images grid and shows it (the camera's photos).
  bool AddImage(const wxString& path);
  // Filters the 256-pixel patch under the mouse into previewBitmap; what
  // the preview timer does once the mouse has rested.
  void MakeFilteredPreview();

  // Identifiers: one per control, menu item and timer; each is also the
  // window name of its control.
  static const long ID_SPLITTERWINDOW1;
  static const long ID_IMAGESCROLLEDWINDOW;
  static const long ID_IMAGEPANEL;
  static const long ID_NOTEBOOK;
  static const long ID_PANEL4;
  static const long ID_IMAGESGRID;
  static const long ID_PANEL2;
  static const long ID_STATICBOX1;
  static const long ID_ZOOMSLIDER;
  static const long ID_STATICBOX2;
  static const long ID_FILTERIMAGEBUTTON;
  static const long ID_FILTERALLIMAGESBUTTON;
  static const long ID_STATICTEXT33;
  static const long ID_PREVIEWORIGINALIMAGECHECKBOX;
  static const long ID_FILTERTYPEPANEL;
  static const long ID_STANDARDFILTERTOGGLEBUTTON;
  static const long ID_ITERATIVEFILTERTOGGLEBUTTON;
  static const long ID_STACKFILTERTOGGLEBUTTON;
  static const long ID_TOGGLEBUTTON1;
  static const long ID_SCROLLEDWINDOW1;
  static const long ID_FILTERSETTINGSSCROLLEDPANEL;
  static const long ID_CHECKBOX1;
  static const long ID_SIMPLEMODESTATICBOX;
  static const long ID_SIMPLEMODERADIOBUTTON;
  static const long ID_STATICTEXT1;
  static const long ID_NOISEREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT2;
  static const long ID_NOISELEVELSLIDER;
  static const long ID_ADVANCEDMODESTATICBOX;
  static const long ID_ADVANCEDMODERADIOBUTTON;
  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT4;
  static const long ID_HIGHREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT5;
  static const long ID_MIDREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT6;
  static const long ID_LOWREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT7;
  static const long ID_YREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT8;
  static const long ID_CRREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT9;
  static const long ID_CBREDUCTIONAMOUNTSLIDER;
  static const long ID_STATICTEXT10;
  static const long ID_STATICLINE1;
  static const long ID_STATICTEXT11;
  static const long ID_HIGHNOISELEVELSLIDER;
  static const long ID_STATICTEXT12;
  static const long ID_MIDNOISELEVELSLIDER;
  static const long ID_STATICTEXT13;
  static const long ID_LOWNOISELEVELSLIDER;
  static const long ID_STATICTEXT14;
  static const long ID_YNOISELEVELSLIDER;
  static const long ID_STATICTEXT15;
  static const long ID_CRNOISELEVELSLIDER;
  static const long ID_STATICTEXT16;
  static const long ID_CBNOISELEVELSLIDER;
  static const long ID_STATICTEXT17;
  static const long ID_STATICTEXT18;
  static const long ID_STATICTEXT19;
  static const long ID_STATICTEXT20;
  static const long ID_STATICTEXT21;
  static const long ID_STATICTEXT22;
  static const long ID_STATICTEXT23;
  static const long ID_STATICTEXT24;
  static const long ID_STATICTEXT25;
  static const long ID_STATICTEXT26;
  static const long ID_STATICTEXT27;
  static const long ID_STATICTEXT28;
  static const long ID_STATICTEXT29;
  static const long ID_STATICTEXT30;
  static const long ID_BITMAPBUTTON1;
  static const long ID_BITMAPBUTTON2;
  static const long ID_PANEL1;
  static const long ID_PANEL3;
  static const long ID_STATICBOX4;
  static const long ID_BRIGHTNESSSLIDER;
  static const long ID_STATICBOX5;
  static const long ID_CONTRASTSLIDER;
  static const long ID_STATICBOX6;
  static const long ID_GAMMASLIDER;
  static const long ID_STATICBOX7;
  static const long ID_HUESLIDER;
  static const long ID_STATICBOX8;
  static const long ID_SATURATIONSLIDER;
  static const long ID_BRIGHTNESSCHECKBOX;
  static const long ID_BRIGHTNESSPERCENTAGESTATICTEXT;
  static const long ID_CONTRASTCHECKBOX;
  static const long ID_CONTRASTPERCENTAGESTATICTEXT;
  static const long ID_GAMMACHECKBOX;
  static const long ID_GAMMAPERCENTAGESTATICTEXT;
  static const long ID_HUECHECKBOX;
  static const long ID_HUEPERCENTAGESTATICTEXT;
  static const long ID_SATURATIONCHECKBOX;
  static const long ID_SATURATIONPERCENTAGESTATICTEXT;
  static const long ID_STATICBOX3;
  static const long ID_SLIDER1;
  static const long ID_CHECKBOX2;
  static const long ID_STATICTEXT32;
  static const long ID_METADATAPANEL;
  static const long ID_METADATAGRID;
  static const long ID_OPENFILEMENUITEM;
  static const long ID_SAVEMENUITEM;
  static const long ID_SAVEASMENUITEM;
  static const long ID_CLOSEFILEMENUITEM;
  static const long ID_QUITMENUITEM;
  static const long ID_UNDOMENUITEM;
  static const long ID_CAPTUREFROMCAMERAMENUITEM;
  static const long ID_GPUSETTINGSMENUITEM;
  static const long ID_HOMEMENUITEM;
  static const long ID_JOINFACEBOOKMENUITEM;
  static const long ID_JOINGOOGLEPLUSMENUITEM;
  static const long ID_ENGLISHMENUITEM;
  static const long ID_POLISHMENUITEM;
  static const long ID_ABOUTMENUITEM;
  static const long ID_VIDEOTUTORIALMENUITEM;
  static const long ID_CONTACTUSMENUITEM;
  static const long ID_STATUSBAR;
  static const long ID_STATUSMESSAGETIMER;
  static const long ID_PREVIEWTIMER;

  // Handlers. Filter-settings controls:
  void OnSimpleModeRadioButtonSelect(wxCommandEvent& event);
  void OnAdvancedModeRadioButtonSelect(wxCommandEvent& event);
  void OnNoiseReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnHighReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnMidReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnLowReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnYReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnCrReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnCbReductionAmountSliderScrollChanged(wxScrollEvent& event);
  void OnHighNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnMidNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnLowNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnYNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnCrNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnCbNoiseLevelSliderScrollChanged(wxScrollEvent& event);
  void OnNoiseReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnHighReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnMidReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnLowReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnYReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnCrReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnCbReductionAmountSliderUpdated(wxCommandEvent& event);
  void OnHighNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnMidNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnLowNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnYNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnCrNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnCbNoiseLevelSliderUpdated(wxCommandEvent& event);
  void OnSharpenSliderScrollChanged(wxScrollEvent& event);
  void OnSharpenSliderUpdated(wxCommandEvent& event);
  void OnBrightnessSliderScrollChanged(wxScrollEvent& event);
  void OnBrightnessSliderUpdated(wxCommandEvent& event);
  void OnContrastSliderUpdated(wxCommandEvent& event);
  void OnGammaSliderUpdated(wxCommandEvent& event);
  void OnHueSliderUpdated(wxCommandEvent& event);
  void OnSaturationSliderUpdated(wxCommandEvent& event);
  void OnSharpenCheckBoxClick(wxCommandEvent& event);
  void OnBrightnessCheckBoxClick(wxCommandEvent& event);
  void OnContrastCheckBoxClick(wxCommandEvent& event);
  void OnGammaCheckBoxClick(wxCommandEvent& event);
  void OnHueCheckBoxClick(wxCommandEvent& event);
  void OnSaturationCheckBoxClick(wxCommandEvent& event);

  // Settings file and language.
  void OnSaveSettingsButtonClick(wxCommandEvent& event);
  void OnLoadSettingsButtonClick(wxCommandEvent& event);
  void OnEnglishLanguage(wxCommandEvent& event);
  void OnPolishLanguage(wxCommandEvent& event);

  // Image view.
  void OnImagePanelPaint(wxPaintEvent& event);
  void OnImagePanelEraseBackground(wxEraseEvent& event);
  void OnImagePanelLeftDown(wxMouseEvent& event);
  void OnImagePanelLeftUp(wxMouseEvent& event);
  void OnImagePanelMouseMove(wxMouseEvent& event);
  void OnImagePanelEnter(wxMouseEvent& event);
  void OnImagePanelLeave(wxMouseEvent& event);
  void OnZoomSliderScrollChanged(wxScrollEvent& event);
  void OnZoomSliderUpdated(wxCommandEvent& event);
  void OnPreviewOriginalImageCheckBoxClick(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);

  // Preview square.
  void OnPreviewCheckBoxClick(wxCommandEvent& event);
  void OnPreviewTimer(wxTimerEvent& event);

  // File commands.
  void OnImagesGridSelectCell(wxGridEvent& event);
  void OnOpenFile(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnCloseFile(wxCommandEvent& event);
  void OnUndo(wxCommandEvent& event);

  // Filter type and filter commands.
  void OnFilterImageButtonClick(wxCommandEvent& event);
  void OnFilterAllImagesButtonClick(wxCommandEvent& event);
  void OnStandardFilterToggle(wxCommandEvent& event);
  void OnIterativeFilterToggle(wxCommandEvent& event);
  void OnStackFilterToggle(wxCommandEvent& event);
  void OnNLMeansFilterToggle(wxCommandEvent& event);

  // Window lifetime, status messages, dialogs and web links.
  void OnQuit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnCaptureFromCamera(wxCommandEvent& event);
  void OnGpuSettings(wxCommandEvent& event);
  void OnHome(wxCommandEvent& event);
  void OnJoinFacebook(wxCommandEvent& event);
  void OnJoinGooglePlus(wxCommandEvent& event);
  void OnVideoTutorial(wxCommandEvent& event);
  void OnContactUs(wxCommandEvent& event);
  void OnStatusMessageTimer(wxTimerEvent& event);

  // Windows, menus and timers, public so that the commands of every part of
  // the program (and the tests) reach them by their role.
  wxTimer PreviewTimer;
  wxTimer StatusMessageTimer;

  wxSplitterWindow* SplitterWindow = nullptr;
  wxScrolledWindow* ImageScrolledWindow = nullptr;
  wxPanel* ImagePanel = nullptr;
  wxAuiNotebook* Notebook = nullptr;

  wxPanel* ImagesPanel = nullptr;
  wxGrid* ImagesGrid = nullptr;

  wxPanel* ControlsPanel = nullptr;
  wxStaticBox* ControlsStaticBox = nullptr;
  wxSlider* ZoomSlider = nullptr;
  wxStaticBox* ZoomStaticBox = nullptr;
  wxButton* FilterImageButton = nullptr;
  wxButton* FilterAllImagesButton = nullptr;
  wxStaticText* ZoomPercentageStaticText = nullptr;
  wxCheckBox* PreviewOriginalImageCheckBox = nullptr;

  wxPanel* FilterTypePanel = nullptr;
  wxToggleButton* StandardFilterToggleButton = nullptr;
  wxToggleButton* IterativeFilterToggleButton = nullptr;
  wxToggleButton* StackFilterToggleButton = nullptr;
  wxToggleButton* NLMeansFilterToggleButton = nullptr;

  wxScrolledWindow* FilterSettingsScrolledWindow = nullptr;
  wxPanel* FilterSettingsScrolledPanel = nullptr;
  wxCheckBox* PreviewCheckBox = nullptr;
  wxStaticBox* SimpleModeStaticBox = nullptr;
  wxRadioButton* SimpleModeRadioButton = nullptr;
  wxStaticText* NoiseReductionAmountStaticText = nullptr;
  wxSlider* NoiseReductionAmountSlider = nullptr;
  wxStaticText* NoiseLevelStaticText = nullptr;
  wxSlider* NoiseLevelSlider = nullptr;
  wxStaticBox* AdvancedModeStaticBox = nullptr;
  wxRadioButton* AdvancedModeRadioButton = nullptr;
  wxStaticText* NoiseReductionAmountsStaticText = nullptr;
  wxStaticText* HighReductionAmountStaticText = nullptr;
  wxSlider* HighReductionAmountSlider = nullptr;
  wxStaticText* MidReductionAmountStaticText = nullptr;
  wxSlider* MidReductionAmountSlider = nullptr;
  wxStaticText* LowReductionAmountStaticText = nullptr;
  wxSlider* LowReductionAmountSlider = nullptr;
  wxStaticText* YReductionAmountStaticText = nullptr;
  wxSlider* YReductionAmountSlider = nullptr;
  wxStaticText* CrReductionAmountStaticText = nullptr;
  wxSlider* CrReductionAmountSlider = nullptr;
  wxStaticText* CbReductionAmountStaticText = nullptr;
  wxSlider* CbReductionAmountSlider = nullptr;
  wxStaticText* NoiseLevelsStaticText = nullptr;
  wxStaticLine* StaticLine = nullptr;
  wxStaticText* HighNoiseLevelStaticText = nullptr;
  wxSlider* HighNoiseLevelSlider = nullptr;
  wxStaticText* MidNoiseLevelStaticText = nullptr;
  wxSlider* MidNoiseLevelSlider = nullptr;
  wxStaticText* LowNoiseLevelStaticText = nullptr;
  wxSlider* LowNoiseLevelSlider = nullptr;
  wxStaticText* YNoiseLevelStaticText = nullptr;
  wxSlider* YNoiseLevelSlider = nullptr;
  wxStaticText* CrNoiseLevelStaticText = nullptr;
  wxSlider* CrNoiseLevelSlider = nullptr;
  wxStaticText* CbNoiseLevelStaticText = nullptr;
  wxSlider* CbNoiseLevelSlider = nullptr;
  wxStaticText* NoiseReductionAmountPercentageStaticText = nullptr;
  wxStaticText* NoiseLevelPercentageStaticText = nullptr;
  wxStaticText* HighReductionAmountPercentageStaticText = nullptr;
  wxStaticText* MidReductionAmountPercentageStaticText = nullptr;
  wxStaticText* LowReductionAmountPercentageStaticText = nullptr;
  wxStaticText* YReductionAmountPercentageStaticText = nullptr;
  wxStaticText* CrReductionAmountPercentageStaticText = nullptr;
  wxStaticText* CbReductionAmountPercentageStaticText = nullptr;
  wxStaticText* HighNoiseLevelPercentageStaticText = nullptr;
  wxStaticText* MidNoiseLevelPercentageStaticText = nullptr;
  wxStaticText* LowNoiseLevelPercentageStaticText = nullptr;
  wxStaticText* YNoiseLevelPercentageStaticText = nullptr;
  wxStaticText* CrNoiseLevelPercentageStaticText = nullptr;
  wxStaticText* CbNoiseLevelPercentageStaticText = nullptr;
  wxBitmapButton* SaveSettingsButton = nullptr;
  wxBitmapButton* LoadSettingsButton = nullptr;

  wxScrolledWindow* AdditionalFiltersScrolledWindow = nullptr;
  wxPanel* AdditionalFiltersPanel = nullptr;
  wxStaticBox* BrightnessStaticBox = nullptr;
  wxSlider* BrightnessSlider = nullptr;
  wxStaticBox* ContrastStaticBox = nullptr;
  wxSlider* ContrastSlider = nullptr;
  wxStaticBox* GammaStaticBox = nullptr;
  wxSlider* GammaSlider = nullptr;
  wxStaticBox* HueStaticBox = nullptr;
  wxSlider* HueSlider = nullptr;
  wxStaticBox* SaturationStaticBox = nullptr;
  wxSlider* SaturationSlider = nullptr;
  wxCheckBox* BrightnessCheckBox = nullptr;
  wxStaticText* BrightnessPercentageStaticText = nullptr;
  wxCheckBox* ContrastCheckBox = nullptr;
  wxStaticText* ContrastPercentageStaticText = nullptr;
  wxCheckBox* GammaCheckBox = nullptr;
  wxStaticText* GammaPercentageStaticText = nullptr;
  wxCheckBox* HueCheckBox = nullptr;
  wxStaticText* HuePercentageStaticText = nullptr;
  wxCheckBox* SaturationCheckBox = nullptr;
  wxStaticText* SaturationPercentageStaticText = nullptr;
  wxStaticBox* SharpenStaticBox = nullptr;
  wxSlider* SharpenSlider = nullptr;
  wxCheckBox* SharpenCheckBox = nullptr;
  wxStaticText* SharpenPercentageStaticText = nullptr;

  wxPanel* MetaDataPanel = nullptr;
  wxGrid* MetaDataGrid = nullptr;

  wxStatusBar* StatusBar = nullptr;
  wxFileDialog* OpenFileDialog = nullptr;
  wxFileDialog* SaveFileDialog = nullptr;

  wxMenu* EditMenu = nullptr;
  wxMenu* ToolsMenu = nullptr;
  wxMenu* SettingsMenu = nullptr;
  wxMenu* HomeMenu = nullptr;
  wxMenuItem* OpenFileMenuItem = nullptr;
  wxMenuItem* SaveMenuItem = nullptr;
  wxMenuItem* SaveAsMenuItem = nullptr;
  wxMenuItem* CloseFileMenuItem = nullptr;
  wxMenuItem* UndoMenuItem = nullptr;
  wxMenuItem* CaptureFromCameraMenuItem = nullptr;
  wxMenuItem* GpuSettingsMenuItem = nullptr;
  wxMenuItem* HomeMenuItem = nullptr;
  wxMenuItem* JoinFacebookMenuItem = nullptr;
  wxMenuItem* JoinGooglePlusMenuItem = nullptr;
  wxMenuItem* EnglishMenuItem = nullptr;
  wxMenuItem* PolishMenuItem = nullptr;
  wxMenuItem* VideoTutorialMenuItem = nullptr;
  wxMenuItem* ContactUsMenuItem = nullptr;

  // The settings panels of the other filter types, handed over at start-up.
  IterativeFilterSettingsPanel* IterativeSettingsPanel = nullptr;
  StackFilterSettingsPanel* StackSettingsPanel = nullptr;
  NLMeansFilterSettingsPanel* NLMeansSettingsPanel = nullptr;

  // Image-view state: empty until an image is shown. displayedImage is the
  // holder's image, owned by displayedImageData.
  //
  // The view keeps no zoomed copy of any image: each paint scales, from
  // the full-size image, only the rectangles it paints. What it shows is
  // displayedImage (or intermediateImage while the Iterative Filter shows
  // one) at shownZoom and, right of the divider, originalImage at
  // comparisonZoom. A side whose zoom is empty has nothing to show.
  std::unique_ptr<ImageData> displayedImageData;
  wxImage* displayedImage = nullptr;
  std::unique_ptr<wxImage> intermediateImage;
  std::optional<int> shownZoom;
  std::optional<int> comparisonZoom;
  std::unique_ptr<wxImage> originalImage;
  std::unique_ptr<wxBitmap> previewBitmap;
  wxString currentPath;
  // Why the file shown could not be read, in one sentence; empty while the
  // shown file was read or nothing is shown. "Filter image" says it again.
  wxString shownFileProblem;
  UndoHistory undoHistory;
  bool compareView = false;      // the before/after view with its divider
  bool dividerDragging = false;  // left button down on the panel, not yet up
  int selectedRow = 0;           // the images grid's last selected row
  // The mouse and the divider in panel pixels: positions in the zoomed
  // image, counted from its top-left corner wherever the view is scrolled.
  int mouseImageX = 0;
  int mouseImageY = 0;
  int mouseX = 0;
  int mouseY = 0;
  int dividerX = 0;
  bool mouseInside = false;  // the mouse is over the image

 private:
  void BuildImageAreaAndNotebook();
  void BuildImagesPage();
  void BuildControlsPage();
  void BuildFilterTypePage();
  void BuildFilterSettingsPage();
  void BuildAdditionalFiltersPage();
  void BuildMetaDataPage();
  void AddNotebookPages();
  void BuildMenuBar();
  void BuildStatusBar();
  void StartTimersAndCreateFileDialogs();
  void ConnectHandlers();
  void EnterInitialState();
  void SetUpFilterSettingsScrolling();
  void LayOutFilterSettingsPage();
  void KeepEveryPageInReach();

  // Image view helpers.
  // Makes the image panel the scrolled window's visible area, which the
  // scroll bars scroll over the zoomed image.
  void SetUpImageView();
  // Shows displayedImage at the slider's zoom, in place of an intermediate
  // image, and sizes the scrolled area to it.
  void ZoomDisplayedImage();
  // Shows originalImage right of the divider at the slider's zoom.
  void ZoomComparisonImage();
  // The scrolled area: the size of the zoomed image in panel pixels.
  void SizeImagePanel(const wxSize& size);
  // Where the panel's top-left pixel lies in the zoomed image.
  wxPoint ViewOrigin() const;
  void FreeImageView();
  // Shows displayedImage again after its pixels (or its size) changed in
  // place: a filter run's result, an undone run.
  void ShowChangedImage();
  // The photo shown and its original copy, taken out of the view but not
  // freed, for a worker to let go of: freeing a photo of today's size
  // holds a thread for tens of milliseconds.
  PhotoForView TakeShownPhoto();
  // Lets previous go and reads path for the view, on a worker under a
  // progress dialog.
  PhotoForView ReadPhotoWithProgress(const wxString& path, PhotoForView&& previous);
  // Shows holder's image at the current zoom in place of any other.
  void ShowHolder(std::unique_ptr<ImageData> holder);
  // Shows the photo read from path as freshly opened: the comparison side,
  // the original copy, the divider in the middle and the current path.
  void ShowFileAsOpened(const wxString& path, PhotoForView&& photo);
  // Keeps, and tells the user once, why the file at path that is now shown
  // could not be read; forgets any earlier reason when it could.
  void TellWhyUnreadable(const wxString& path, const ReadOutcome& outcome);
  void EnableImageControls();
  void EndCompareView();

  // The enabling of the sharpening slider and its label.
  void EnableSharpenControls(bool enable);
  // The windows that the two noise modes switch.
  void EnableSimpleModeControls(bool enable);
  void EnableAdvancedModeControls(bool enable);

  // The two fonts made from the default GUI font.
  wxFont boldFont;
  wxFont lightFont;

  // The Polish locale and catalogues while this window shows Polish; the
  // window takes them away again when it goes.
  wxLocale Locale;
  wxTranslations* polishTranslations = nullptr;
};
