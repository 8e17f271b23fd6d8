// The main window as its constructor leaves it: the window tree, every
// control's window name and identifier, the initial state, the menus, the
// status bar and the timers. The layout as GTK measures it, with screenshots
// of every page, is layout_test.cpp's.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>

#include "buildconfig.h"
#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/weblinks.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// The fixture's members are built before a test body runs and destroyed after it. A ScopedFrame is
// a local of the body, so the frame is created and torn down while the fresh directory and the
// recorder exist. A frame kept as a member would have to be declared below these two to keep that
// order.
class MainWindowTest : public ::testing::Test {
 protected:
  FreshWorkingDirectory directory;
  // The tests read two lists from it, messages and addresses. Both gather entries until they are
  // cleared, so a test that counts the entries of one command must clear the list first.
  RecordedPrompts prompts;
};

// --- Window names and identifiers -----------------------------------------

struct NamedWindow {
  const char* name;
  long id;
  // Compared with IsKindOf, so a window of a class derived from this one passes too.
  wxClassInfo* kind;
};

// The name and the constant come from the same token, so they cannot drift apart:
// WINDOW(ID_ZOOMSLIDER, wxSlider) becomes the name "ID_ZOOMSLIDER", the value
// QuenlorFrame::ID_ZOOMSLIDER and the class info of wxSlider.
#define WINDOW(id, kind) \
  NamedWindow { #id, QuenlorFrame::id, wxCLASSINFO(kind) }

// Built on the first call and shared by two tests. One looks up every row in the frame, the other
// compares the number of rows with the number of "ID_" windows it finds in the tree. A window of
// that kind added to or removed from the frame therefore needs its row changed here. The order of
// rows does not matter.
const std::vector<NamedWindow>& NamedWindows() {
  static const std::vector<NamedWindow> windows = {
      WINDOW(ID_SPLITTERWINDOW1, wxSplitterWindow),
      WINDOW(ID_IMAGESCROLLEDWINDOW, wxScrolledWindow),
      WINDOW(ID_IMAGEPANEL, wxPanel),
      WINDOW(ID_PANEL4, wxPanel),
      WINDOW(ID_IMAGESGRID, wxGrid),
      WINDOW(ID_PANEL2, wxPanel),
      WINDOW(ID_STATICBOX1, wxStaticBox),
      WINDOW(ID_ZOOMSLIDER, wxSlider),
      WINDOW(ID_STATICBOX2, wxStaticBox),
      WINDOW(ID_FILTERIMAGEBUTTON, wxButton),
      WINDOW(ID_FILTERALLIMAGESBUTTON, wxButton),
      WINDOW(ID_STATICTEXT33, wxStaticText),
      WINDOW(ID_PREVIEWORIGINALIMAGECHECKBOX, wxCheckBox),
      WINDOW(ID_FILTERTYPEPANEL, wxPanel),
      WINDOW(ID_STANDARDFILTERTOGGLEBUTTON, wxToggleButton),
      WINDOW(ID_ITERATIVEFILTERTOGGLEBUTTON, wxToggleButton),
      WINDOW(ID_STACKFILTERTOGGLEBUTTON, wxToggleButton),
      WINDOW(ID_TOGGLEBUTTON1, wxToggleButton),
      WINDOW(ID_SCROLLEDWINDOW1, wxScrolledWindow),
      WINDOW(ID_FILTERSETTINGSSCROLLEDPANEL, wxPanel),
      WINDOW(ID_CHECKBOX1, wxCheckBox),
      WINDOW(ID_SIMPLEMODESTATICBOX, wxStaticBox),
      WINDOW(ID_SIMPLEMODERADIOBUTTON, wxRadioButton),
      WINDOW(ID_STATICTEXT1, wxStaticText),
      WINDOW(ID_NOISEREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT2, wxStaticText),
      WINDOW(ID_NOISELEVELSLIDER, wxSlider),
      WINDOW(ID_ADVANCEDMODESTATICBOX, wxStaticBox),
      WINDOW(ID_ADVANCEDMODERADIOBUTTON, wxRadioButton),
      WINDOW(ID_STATICTEXT3, wxStaticText),
      WINDOW(ID_STATICTEXT4, wxStaticText),
      WINDOW(ID_HIGHREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT5, wxStaticText),
      WINDOW(ID_MIDREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT6, wxStaticText),
      WINDOW(ID_LOWREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT7, wxStaticText),
      WINDOW(ID_YREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT8, wxStaticText),
      WINDOW(ID_CRREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT9, wxStaticText),
      WINDOW(ID_CBREDUCTIONAMOUNTSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT10, wxStaticText),
      WINDOW(ID_STATICLINE1, wxStaticLine),
      WINDOW(ID_STATICTEXT11, wxStaticText),
      WINDOW(ID_HIGHNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT12, wxStaticText),
      WINDOW(ID_MIDNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT13, wxStaticText),
      WINDOW(ID_LOWNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT14, wxStaticText),
      WINDOW(ID_YNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT15, wxStaticText),
      WINDOW(ID_CRNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT16, wxStaticText),
      WINDOW(ID_CBNOISELEVELSLIDER, wxSlider),
      WINDOW(ID_STATICTEXT17, wxStaticText),
      WINDOW(ID_STATICTEXT18, wxStaticText),
      WINDOW(ID_STATICTEXT19, wxStaticText),
      WINDOW(ID_STATICTEXT20, wxStaticText),
      WINDOW(ID_STATICTEXT21, wxStaticText),
      WINDOW(ID_STATICTEXT22, wxStaticText),
      WINDOW(ID_STATICTEXT23, wxStaticText),
      WINDOW(ID_STATICTEXT24, wxStaticText),
      WINDOW(ID_STATICTEXT25, wxStaticText),
      WINDOW(ID_STATICTEXT26, wxStaticText),
      WINDOW(ID_STATICTEXT27, wxStaticText),
      WINDOW(ID_STATICTEXT28, wxStaticText),
      WINDOW(ID_STATICTEXT29, wxStaticText),
      WINDOW(ID_STATICTEXT30, wxStaticText),
      WINDOW(ID_BITMAPBUTTON1, wxBitmapButton),
      WINDOW(ID_BITMAPBUTTON2, wxBitmapButton),
      WINDOW(ID_PANEL1, wxScrolledWindow),
      WINDOW(ID_PANEL3, wxPanel),
      WINDOW(ID_STATICBOX4, wxStaticBox),
      WINDOW(ID_BRIGHTNESSSLIDER, wxSlider),
      WINDOW(ID_STATICBOX5, wxStaticBox),
      WINDOW(ID_CONTRASTSLIDER, wxSlider),
      WINDOW(ID_STATICBOX6, wxStaticBox),
      WINDOW(ID_GAMMASLIDER, wxSlider),
      WINDOW(ID_STATICBOX7, wxStaticBox),
      WINDOW(ID_HUESLIDER, wxSlider),
      WINDOW(ID_STATICBOX8, wxStaticBox),
      WINDOW(ID_SATURATIONSLIDER, wxSlider),
      WINDOW(ID_BRIGHTNESSCHECKBOX, wxCheckBox),
      WINDOW(ID_BRIGHTNESSPERCENTAGESTATICTEXT, wxStaticText),
      WINDOW(ID_CONTRASTCHECKBOX, wxCheckBox),
      WINDOW(ID_CONTRASTPERCENTAGESTATICTEXT, wxStaticText),
      WINDOW(ID_GAMMACHECKBOX, wxCheckBox),
      WINDOW(ID_GAMMAPERCENTAGESTATICTEXT, wxStaticText),
      WINDOW(ID_HUECHECKBOX, wxCheckBox),
      WINDOW(ID_HUEPERCENTAGESTATICTEXT, wxStaticText),
      WINDOW(ID_SATURATIONCHECKBOX, wxCheckBox),
      WINDOW(ID_SATURATIONPERCENTAGESTATICTEXT, wxStaticText),
      WINDOW(ID_STATICBOX3, wxStaticBox),
      WINDOW(ID_SLIDER1, wxSlider),
      WINDOW(ID_CHECKBOX2, wxCheckBox),
      WINDOW(ID_STATICTEXT32, wxStaticText),
      WINDOW(ID_METADATAPANEL, wxPanel),
      WINDOW(ID_METADATAGRID, wxGrid),
      WINDOW(ID_STATUSBAR, wxStatusBar),
  };
  return windows;
}

#undef WINDOW

// Goes from the list to the window tree. The opposite direction, a window in the tree that the
// list lacks, shows up only in the count compared by the identifier test below.
TEST_F(MainWindowTest, EveryControlIsFoundByTheTextOfItsIdentifier) {
  ScopedFrame frame;
  for (const NamedWindow& expected : NamedWindows()) {
    SCOPED_TRACE(expected.name);
    wxWindow* window = wxWindow::FindWindowByName(expected.name, frame.frame);
    // The next lines dereference the window, so the first missing one ends the test and the rows
    // after it stay unchecked.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetId(), expected.id);
    EXPECT_TRUE(window->IsKindOf(expected.kind)) << window->GetClassInfo()->GetClassName();
  }
  EXPECT_EQ(frame->GetName(), "wxID_ANY");
}

// The identifiers that the frame really gives its windows, menu items and
// timers: every window named after an identifier constant, found in the
// window tree, each menu item of the menu bar and the two timers. No two
// share one, and none is one of the toolkit's own.
void CollectNamedWindows(wxWindow* window, std::vector<std::pair<std::string, long>>& found) {
  // Starts with the children, so the window passed in is not recorded itself.
  for (wxWindow* child : window->GetChildren()) {
    const std::string name = child->GetName().utf8_string();
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test. "ID_PANEL2" passes, while "wxID_ANY" does not, because its "ID_" begins at
    // index 2.
    if (name.rfind("ID_", 0) == 0) found.emplace_back(name, child->GetId());
    // Descends whether or not the child's own name matched, since named controls also lie below
    // windows without such a name.
    CollectNamedWindows(child, found);
  }
}

// An item that opens a submenu is recorded itself and then followed by the items inside it, so
// both add to the count of menu items.
void CollectMenuItems(wxMenu* menu, std::vector<std::pair<std::string, long>>& found) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    // Separators share the toolkit's negative wxID_SEPARATOR, which would fail both the uniqueness
    // and the range check.
    if (item->IsSeparator()) continue;
    found.emplace_back(item->GetItemLabelText().utf8_string(), item->GetId());
    if (item->GetSubMenu() != nullptr) CollectMenuItems(item->GetSubMenu(), found);
  }
}

// Gathers windows, menu items, timers and the notebook into one list, because they must be
// distinct across these kinds and not just within each.
TEST_F(MainWindowTest, EveryWindowMenuItemAndTimerHasAnIdentifierOfItsOwn) {
  ScopedFrame frame;
  std::vector<std::pair<std::string, long>> found;
  CollectNamedWindows(frame.frame, found);
  // Taken before the menu items are appended to the same list, so that the two counts can be told
  // apart by subtraction.
  const size_t windows = found.size();
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t menu = 0; menu < bar->GetMenuCount(); ++menu) CollectMenuItems(bar->GetMenu(menu), found);
  const size_t menuItems = found.size() - windows;
  found.emplace_back("the status message timer", frame->StatusMessageTimer.GetId());
  found.emplace_back("the preview timer", frame->PreviewTimer.GetId());
  // The notebook has no row in NamedWindows, so its identifier is added by hand. This happens
  // after both counts are taken and does not disturb them.
  found.emplace_back("the notebook", frame->Notebook->GetId());
  // Every window of the list above is among them, and all sixteen menu items.
  EXPECT_EQ(windows, NamedWindows().size());
  // Matches the sixteen rows of the menu table in the menu bar test, so a new menu item needs a
  // change in both places.
  EXPECT_EQ(menuItems, 16u);
  // Maps an identifier to the first thing found with it, so that a clash can name both parties.
  std::map<long, std::string> owners;
  for (const auto& [name, id] : found) {
    SCOPED_TRACE(name);
    // The toolkit's stock identifiers fill the range from wxID_LOWEST to wxID_HIGHEST. An item
    // with wxID_OPEN, for example, would be rejected here.
    EXPECT_TRUE(id < wxID_LOWEST || id > wxID_HIGHEST) << id << " is one of the toolkit's own";
    // Rules out wxID_ANY, which is -1, and the negative identifiers that the toolkit hands out by
    // itself.
    EXPECT_GT(id, 0);
    // For an identifier already present, emplace leaves the map as it is and returns the existing
    // entry, so the owner is the earlier holder and the trace carries the later one.
    const auto [owner, added] = owners.emplace(id, name);
    EXPECT_TRUE(added) << id << " is also " << owner->second << "'s";
  }
}

// --- The state after construction -----------------------------------------

TEST_F(MainWindowTest, OpensOnTheImagesPageWithTheTitleAndEmptyGrids) {
  ScopedFrame frame;
  EXPECT_EQ(frame->GetTitle(), wxString(QUENLOR_PRODUCT_NAME) + " 13.11");
  // The loop below reads pages 0 to 5, so a different page count has to stop the test here.
  ASSERT_EQ(frame->Notebook->GetPageCount(), 6u);
  EXPECT_EQ(frame->Notebook->GetSelection(), 0);
  // Runs parallel to the array of pages: the same index gives a tab's title and the window that
  // must lie behind it, in tab order.
  const char* titles[] = {"Images",          "Controls",           "Filter type",
                          "Filter Settings", "Additional Filters", "Meta Data"};
  wxWindow* pages[] = {frame->ImagesPanel,
                       frame->ControlsPanel,
                       frame->FilterTypePanel,
                       frame->FilterSettingsScrolledWindow,
                       frame->AdditionalFiltersScrolledWindow,
                       frame->MetaDataPanel};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(frame->Notebook->GetPageText(i), titles[i]);
    EXPECT_EQ(frame->Notebook->GetPage(i), pages[i]);
  }
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 0);
  ASSERT_EQ(frame->ImagesGrid->GetNumberCols(), 2);
  EXPECT_EQ(frame->ImagesGrid->GetColLabelValue(0), "image");
  EXPECT_EQ(frame->ImagesGrid->GetColLabelValue(1), "path");
  EXPECT_FALSE(frame->ImagesGrid->IsEditable());
  EXPECT_EQ(frame->ImagesGrid->GetDefaultRowSize(), 40);
  EXPECT_EQ(frame->ImagesGrid->GetDefaultColSize(), 100);
  EXPECT_EQ(frame->ImagesGrid->GetColLabelSize(), 20);
  EXPECT_EQ(frame->ImagesGrid->GetRowLabelSize(), 50);
  ASSERT_EQ(frame->MetaDataGrid->GetNumberCols(), 4);
  // Of the four columns only the first and the last label are compared.
  EXPECT_EQ(frame->MetaDataGrid->GetColLabelValue(0), "tag");
  EXPECT_EQ(frame->MetaDataGrid->GetColLabelValue(3), "model");
  EXPECT_FALSE(frame->MetaDataGrid->IsEditable());
  // Only the width is fixed here; the height is not checked.
  EXPECT_EQ(frame->GetClientSize().GetWidth(), 1000);
  EXPECT_EQ(frame->SplitterWindow->GetWindow1(), frame->ImageScrolledWindow);
  EXPECT_EQ(frame->SplitterWindow->GetWindow2(), frame->Notebook);
  EXPECT_EQ(frame->SplitterWindow->GetSashPosition(), 50);
}

TEST_F(MainWindowTest, ControlsThatNeedAnImageStartDisabled) {
  ScopedFrame frame;
  // The texts serve only to name a control in a failure message.
  const std::vector<std::pair<const char*, wxWindow*>> disabled = {
      {"Filter image", frame->FilterImageButton},
      {"Filter all images", frame->FilterAllImagesButton},
      {"zoom slider", frame->ZoomSlider},
      {"zoom label", frame->ZoomPercentageStaticText},
      {"preview original image", frame->PreviewOriginalImageCheckBox},
      {"Standard Filter", frame->StandardFilterToggleButton},
      {"Iterative Filter", frame->IterativeFilterToggleButton},
      {"Stack Filter", frame->StackFilterToggleButton},
      {"Vellic Averaging Filter", frame->NLMeansFilterToggleButton},
      {"sharpen slider", frame->SharpenSlider},
      {"sharpen label", frame->SharpenPercentageStaticText},
      {"brightness slider", frame->BrightnessSlider},
      {"contrast slider", frame->ContrastSlider},
      {"gamma slider", frame->GammaSlider},
      {"hue slider", frame->HueSlider},
      {"saturation slider", frame->SaturationSlider},
      {"brightness label", frame->BrightnessPercentageStaticText},
      {"contrast label", frame->ContrastPercentageStaticText},
      {"gamma label", frame->GammaPercentageStaticText},
      {"hue label", frame->HuePercentageStaticText},
      {"saturation label", frame->SaturationPercentageStaticText},
  };
  // IsEnabled also returns false when a parent window is disabled, so this list does not tell
  // whether the control or its parent was switched off. In the list of enabled controls the same
  // rule works the other way: a pass there shows that no parent is disabled either.
  for (const auto& [what, window] : disabled) {
    EXPECT_FALSE(window->IsEnabled()) << what;
  }
  const std::vector<std::pair<const char*, wxWindow*>> enabled = {
      {"preview", frame->PreviewCheckBox},
      {"simple mode", frame->SimpleModeRadioButton},
      {"advanced mode", frame->AdvancedModeRadioButton},
      {"save settings", frame->SaveSettingsButton},
      {"load settings", frame->LoadSettingsButton},
      {"sharpen switch", frame->SharpenCheckBox},
      {"brightness switch", frame->BrightnessCheckBox},
      {"saturation switch", frame->SaturationCheckBox},
      {"a static box", frame->AdvancedModeStaticBox},
  };
  for (const auto& [what, window] : enabled) {
    EXPECT_TRUE(window->IsEnabled()) << what;
  }
  EXPECT_EQ(frame->ZoomSlider->GetValue(), 100);
  EXPECT_EQ(frame->ZoomSlider->GetMax(), 500);
  EXPECT_EQ(frame->ZoomPercentageStaticText->GetLabel(), "100 %");
  // Standard Filter is pressed although its button is disabled at this point, so one filter type
  // is already chosen before an image is opened.
  EXPECT_TRUE(frame->StandardFilterToggleButton->GetValue());
  EXPECT_FALSE(frame->IterativeFilterToggleButton->GetValue());
  EXPECT_FALSE(frame->StackFilterToggleButton->GetValue());
  EXPECT_FALSE(frame->NLMeansFilterToggleButton->GetValue());
  EXPECT_FALSE(frame->PreviewOriginalImageCheckBox->GetValue());
  EXPECT_FALSE(frame->PreviewCheckBox->GetValue());
  EXPECT_EQ(frame->displayedImage, nullptr);
  // An empty optional means that no zoom has been applied yet, which differs from the slider's
  // starting value of 100.
  EXPECT_FALSE(frame->shownZoom.has_value());
  EXPECT_FALSE(frame->mouseInside);
}

TEST_F(MainWindowTest, SlidersStartAtTheirNeutralValuesWithMatchingLabels) {
  ScopedFrame frame;
  struct Expected {
    const char* what;
    wxSlider* slider;
    wxStaticText* label;
    // Used twice: as the slider's position and as the number in the label's text.
    int value;
    int maximum;
  };
  // Neutral is 0 for noise reduction and sharpening and 100 for the colour adjustments. The
  // maximum differs as well: brightness and contrast end at 150, while gamma, hue and saturation
  // reach 200. The simple and advanced noise sliders are represented by four of their number.
  const Expected sliders[] = {
      {"simple reduction", frame->NoiseReductionAmountSlider,
       frame->NoiseReductionAmountPercentageStaticText, 0, 100},
      {"simple level", frame->NoiseLevelSlider, frame->NoiseLevelPercentageStaticText, 0, 100},
      {"high reduction", frame->HighReductionAmountSlider,
       frame->HighReductionAmountPercentageStaticText, 0, 100},
      {"Cb level", frame->CbNoiseLevelSlider, frame->CbNoiseLevelPercentageStaticText, 0, 100},
      {"sharpening", frame->SharpenSlider, frame->SharpenPercentageStaticText, 0, 100},
      {"brightness", frame->BrightnessSlider, frame->BrightnessPercentageStaticText, 100, 150},
      {"contrast", frame->ContrastSlider, frame->ContrastPercentageStaticText, 100, 150},
      {"gamma", frame->GammaSlider, frame->GammaPercentageStaticText, 100, 200},
      {"hue", frame->HueSlider, frame->HuePercentageStaticText, 100, 200},
      {"saturation", frame->SaturationSlider, frame->SaturationPercentageStaticText, 100, 200},
  };
  for (const Expected& expected : sliders) {
    SCOPED_TRACE(expected.what);
    EXPECT_EQ(expected.slider->GetValue(), expected.value);
    EXPECT_EQ(expected.slider->GetMin(), 0);
    EXPECT_EQ(expected.slider->GetMax(), expected.maximum);
    // The doubled percent sign prints one, so a value of 100 must read "100 %", with a space
    // before the sign.
    EXPECT_EQ(expected.label->GetLabel(), wxString::Format("%d %%", expected.value));
  }
  for (wxCheckBox* box : {frame->SharpenCheckBox, frame->BrightnessCheckBox,
                          frame->ContrastCheckBox, frame->GammaCheckBox, frame->HueCheckBox,
                          frame->SaturationCheckBox}) {
    EXPECT_FALSE(box->GetValue()) << box->GetName();
  }
}

TEST_F(MainWindowTest, LoadSettingsIsTheDefaultButtonAndThePageScrollsInFivePixelSteps) {
  ScopedFrame frame;
  EXPECT_EQ(frame->GetDefaultItem(), frame->LoadSettingsButton);
  int stepX = 0;
  int stepY = 0;
  frame->FilterSettingsScrolledWindow->GetScrollPixelsPerUnit(&stepX, &stepY);
  EXPECT_EQ(stepX, 5);
  EXPECT_EQ(stepY, 5);
  // The page scrolls over the whole panel, which holds every control with
  // a margin of at most 12 pixels beyond the furthest, and no empty room to
  // scroll to.
  const wxSize panel = frame->FilterSettingsScrolledPanel->GetSize();
  // The virtual size is what the window can scroll over. If it were larger than the panel there
  // would be empty room to scroll to, and if smaller, part of the panel would stay out of reach.
  EXPECT_EQ(frame->FilterSettingsScrolledWindow->GetVirtualSize(), panel);
  // Starts empty. Union ignores an empty rectangle, so the first child sets the bounds and the
  // corner at (0, 0) is not drawn in.
  wxRect controls;
  for (const wxWindow* child : frame->FilterSettingsScrolledPanel->GetChildren()) {
    EXPECT_TRUE(wxRect(panel).Contains(child->GetRect())) << child->GetName();
    controls.Union(child->GetRect());
  }
  // GetRight is the last pixel inside the rectangle, so 1 is added to get the width up to that
  // edge. If the furthest control starts at 100 and is 50 wide, GetRight is 149, the edge is at
  // 150, and the panel may be at most 162 wide.
  EXPECT_LE(panel.GetWidth(), controls.GetRight() + 1 + 12);
  EXPECT_LE(panel.GetHeight(), controls.GetBottom() + 1 + 12);
}

// --- Menus, status bar, timers, dialogs -----------------------------------

struct MenuEntry {
  long id;
  // The full label as set, including the shortcut after the tab character.
  const char* label;
  const char* help;
  // The state with no image open, which is why saving, closing and undoing are expected to be
  // disabled.
  bool enabled;
};

TEST_F(MainWindowTest, MenuBarHoldsEveryItemWithItsLabelHelpAndState) {
  ScopedFrame frame;
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const char* titles[] = {"&File", "Edit", "Tools", "Settings", "&Home", "Language", "Help"};
  ASSERT_EQ(bar->GetMenuCount(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    // GetMenuLabel keeps the ampersand that marks the access key, so it has to appear in the
    // expected titles too.
    EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
  }
  const MenuEntry entries[] = {
      {QuenlorFrame::ID_OPENFILEMENUITEM, "Open File\tCtrl-O", "Open image file", true},
      {QuenlorFrame::ID_SAVEMENUITEM, "Save\tCtrl-S", "Save image", false},
      {QuenlorFrame::ID_SAVEASMENUITEM, "Save As", "Save image as ...", false},
      {QuenlorFrame::ID_CLOSEFILEMENUITEM, "Close File", "Close image", false},
      {QuenlorFrame::ID_QUITMENUITEM, "Quit\tAlt-F4", "Quit the application", true},
      {QuenlorFrame::ID_UNDOMENUITEM, "Undo", "", false},
      {QuenlorFrame::ID_CAPTUREFROMCAMERAMENUITEM, "Capture from Camera", "", true},
      {QuenlorFrame::ID_GPUSETTINGSMENUITEM, "GPU Settings", "", true},
      {QuenlorFrame::ID_HOMEMENUITEM, "Home\tCtrl-H", "", true},
      {QuenlorFrame::ID_JOINFACEBOOKMENUITEM, "Join us on Facebook\tCtrl-F", "", true},
      {QuenlorFrame::ID_JOINGOOGLEPLUSMENUITEM, "Join us on Google+\tCtrl-G", "", true},
      {QuenlorFrame::ID_ENGLISHMENUITEM, "English", "", true},
      {QuenlorFrame::ID_POLISHMENUITEM, "Polish", "", true},
      {QuenlorFrame::ID_ABOUTMENUITEM, "About\tF1", "Show info about this application", true},
      {QuenlorFrame::ID_VIDEOTUTORIALMENUITEM, "Video tutorial\tCtrl-T", "", true},
      {QuenlorFrame::ID_CONTACTUSMENUITEM, "Contact us", "", true},
  };
  for (const MenuEntry& entry : entries) {
    SCOPED_TRACE(entry.label);
    // The search covers the whole bar, submenus included. It shows that the item exists, not which
    // menu holds it.
    wxMenuItem* item = bar->FindItem(entry.id);
    ASSERT_NE(item, nullptr);
    // GetItemLabel returns the label with its shortcut and access key marks, unlike
    // GetItemLabelText, which CollectMenuItems uses and which strips them.
    EXPECT_EQ(item->GetItemLabel(), entry.label);
    EXPECT_EQ(item->GetHelp(), entry.help);
    EXPECT_EQ(item->IsEnabled(), entry.enabled);
    EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
  }
  // The pointers the frame keeps must be the very objects in the bar, or changes made through them
  // would not show. Positions 1 and 4 are "Edit" and "&Home" in the titles above.
  EXPECT_EQ(frame->UndoMenuItem, bar->FindItem(QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_EQ(frame->EditMenu, bar->GetMenu(1));
  EXPECT_EQ(frame->HomeMenu, bar->GetMenu(4));
}

TEST_F(MainWindowTest, WebMenuItemsOpenTheirAddressesInTheBrowser) {
  ScopedFrame frame;
  const std::pair<long, const char*> items[] = {
      {QuenlorFrame::ID_HOMEMENUITEM, kHomePageAddress},
      {QuenlorFrame::ID_JOINFACEBOOKMENUITEM, kFacebookPageAddress},
      {QuenlorFrame::ID_JOINGOOGLEPLUSMENUITEM, kGooglePlusPageAddress},
      {QuenlorFrame::ID_VIDEOTUTORIALMENUITEM, kVideoTutorialAddress},
      {QuenlorFrame::ID_CONTACTUSMENUITEM, kContactAddress},
  };
  for (const auto& [id, address] : items) {
    // The recorder keeps adding, so without this the second command would find two addresses and
    // fail the count below.
    prompts.addresses.clear();
    EXPECT_TRUE(frametest::SendMenu(frame.frame, id));
    ASSERT_EQ(prompts.addresses.size(), 1u) << address;
    EXPECT_EQ(prompts.addresses[0], address);
    EXPECT_EQ(prompts.addresses[0].rfind("https://", 0), 0u);
  }
  // The messages are not cleared in the loop, so this covers all five commands at once.
  EXPECT_TRUE(prompts.messages.empty());
}

// Closes every modal dialog at once with Cancel, recording its title.
class CancelEveryDialog : public wxModalDialogHook {
 public:
  // Registering makes the hook active for as long as the object lives; the base class's destructor
  // takes it out again. A local object thus limits the effect to its test.
  CancelEveryDialog() { Register(); }
  std::vector<std::string> titles;

 protected:
  // Any result other than wxID_NONE keeps the dialog from being shown and becomes the return value
  // of ShowModal, so no test waits for a user.
  int Enter(wxDialog* dialog) override {
    titles.push_back(dialog->GetTitle().utf8_string());
    return wxID_CANCEL;
  }
  // Has nothing to do, since the toolkit calls it only after a dialog that was really shown, but
  // the base class requires it.
  void Exit(wxDialog*) override {}
};

// With no image shown and the file choosers and the camera dialog
// cancelled, the file commands, Undo and the camera command change nothing
// and say nothing.
TEST_F(MainWindowTest, CommandsWithoutAnImageOrWithACancelledChooserAreQuiet) {
  ScopedFrame frame;
  CancelEveryDialog dialogs;
  int choosersShown = 0;
  // An empty list of paths stands for a chooser the user cancelled.
  SetFileChooser([&choosersShown](wxFileDialog&) {
    ++choosersShown;
    return wxArrayString();
  });
  // Save, Save As, Close File and Undo are disabled in the menu at this point. The commands are
  // sent to the frame all the same, so their handlers have to cope with having no image.
  for (long id : {QuenlorFrame::ID_OPENFILEMENUITEM, QuenlorFrame::ID_SAVEMENUITEM,
                  QuenlorFrame::ID_SAVEASMENUITEM, QuenlorFrame::ID_CLOSEFILEMENUITEM,
                  QuenlorFrame::ID_UNDOMENUITEM, QuenlorFrame::ID_CAPTUREFROMCAMERAMENUITEM}) {
    EXPECT_TRUE(frametest::SendMenu(frame.frame, id)) << id;
  }
  // The chooser holds a reference to the local counter, so it must be removed before this test
  // returns.
  SetFileChooser(nullptr);
  EXPECT_EQ(choosersShown, 2);  // Open File and Save As
  // Comparing the whole list shows that the camera dialog opened exactly once and that no other
  // modal dialog reached the hook.
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Camera Capture"});
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(prompts.addresses.empty());
  EXPECT_FALSE(frame->IsBeingDeleted());
  EXPECT_EQ(frame->displayedImage, nullptr);
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 0);
}

TEST_F(MainWindowTest, QuitClosesTheWindowWithoutAskingIt) {
  ScopedFrame frame;
  bool closed = false;
  // Starts as the opposite of what is expected, so the last check cannot pass unless the handler
  // ran.
  bool couldVeto = true;
  frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
    closed = true;
    couldVeto = event.CanVeto();
    // Passes the event on, so that the frame's own close handling still follows this observer.
    event.Skip();
  });
  EXPECT_TRUE(frametest::SendMenu(frame.frame, QuenlorFrame::ID_QUITMENUITEM));
  EXPECT_TRUE(closed);
  // A close event that cannot be vetoed comes from a forced close, so no handler can keep the
  // window open.
  EXPECT_FALSE(couldVeto);
}

TEST_F(MainWindowTest, ZoomLabelFollowsTheSliderAndThePreviewSwitchRunsTheTimer) {
  ScopedFrame frame;
  frame->ZoomSlider->Enable();
  // Setting the value from code sends no event, so the slider event is built and processed by hand
  // below. It travels up from the slider to its parents as a real one would.
  frame->ZoomSlider->SetValue(250);
  wxCommandEvent step(wxEVT_SLIDER, QuenlorFrame::ID_ZOOMSLIDER);
  step.SetEventObject(frame->ZoomSlider);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(step);
  EXPECT_EQ(frame->ZoomPercentageStaticText->GetLabel(), "250 %");

  frame->PreviewCheckBox->SetValue(true);
  // The event's own checked state is left unset and the same event is sent twice. Since the first
  // must start the timer and the second stop it, the handler has to read the state from the check
  // box itself.
  wxCommandEvent tick(wxEVT_CHECKBOX, QuenlorFrame::ID_CHECKBOX1);
  tick.SetEventObject(frame->PreviewCheckBox);
  frame->PreviewCheckBox->GetEventHandler()->ProcessEvent(tick);
  EXPECT_TRUE(frame->PreviewTimer.IsRunning());
  EXPECT_EQ(frame->PreviewTimer.GetInterval(), 1000);
  frame->PreviewCheckBox->SetValue(false);
  frame->PreviewCheckBox->GetEventHandler()->ProcessEvent(tick);
  EXPECT_FALSE(frame->PreviewTimer.IsRunning());
}

TEST_F(MainWindowTest, StatusBarHasAFixedAndAWideFieldAndShowsTheWebsite) {
  ScopedFrame frame;
  wxStatusBar* bar = frame->GetStatusBar();
  ASSERT_EQ(bar, frame->StatusBar);
  ASSERT_EQ(bar->GetFieldsCount(), 2);
  // Wide enough for the longest rotating message (the layout test checks
  // each), and never narrower than designed.
  EXPECT_GE(bar->GetStatusWidth(0), 350);
  // A negative width marks a field that shares the room left over by the fixed ones. As the only
  // such field, this one takes all of it, whatever the number.
  EXPECT_EQ(bar->GetStatusWidth(1), -10);
  EXPECT_EQ(bar->GetStatusText(0), wxString("Our website - ") + QUENLOR_WEB_ADDRESS);
  EXPECT_EQ(bar->GetStatusText(1), "");
}

TEST_F(MainWindowTest, StatusTimerRunsAndPreviewTimerIsStopped) {
  ScopedFrame frame;
  EXPECT_TRUE(frame->StatusMessageTimer.IsRunning());
  EXPECT_EQ(frame->StatusMessageTimer.GetInterval(), 7000);
  // The timer must keep firing every 7 seconds; a one-shot timer would change the message just
  // once.
  EXPECT_FALSE(frame->StatusMessageTimer.IsOneShot());
  // Both timers have the frame as their owner, so their events arrive at the same window and only
  // the identifier tells them apart.
  EXPECT_EQ(frame->StatusMessageTimer.GetId(), QuenlorFrame::ID_STATUSMESSAGETIMER);
  EXPECT_EQ(frame->StatusMessageTimer.GetOwner(), frame.frame);
  EXPECT_FALSE(frame->PreviewTimer.IsRunning());
  EXPECT_EQ(frame->PreviewTimer.GetId(), QuenlorFrame::ID_PREVIEWTIMER);
  EXPECT_EQ(frame->PreviewTimer.GetOwner(), frame.frame);
}

TEST_F(MainWindowTest, FileDialogsExistHiddenAndShowEveryFile) {
  ScopedFrame frame;
  ASSERT_NE(frame->OpenFileDialog, nullptr);
  ASSERT_NE(frame->SaveFileDialog, nullptr);
  // The dialogs are created along with the frame and must stay out of sight until a command needs
  // them.
  EXPECT_FALSE(frame->OpenFileDialog->IsShown());
  EXPECT_FALSE(frame->SaveFileDialog->IsShown());
  // Several files may be opened at once, but they must exist. The save dialog instead asks before
  // it overwrites a file.
  EXPECT_TRUE(frame->OpenFileDialog->HasFlag(wxFD_MULTIPLE));
  EXPECT_TRUE(frame->OpenFileDialog->HasFlag(wxFD_FILE_MUST_EXIST));
  EXPECT_TRUE(frame->SaveFileDialog->HasFlag(wxFD_SAVE));
  EXPECT_TRUE(frame->SaveFileDialog->HasFlag(wxFD_OVERWRITE_PROMPT));
  EXPECT_EQ(frame->OpenFileDialog->GetWildcard(), "*");
  EXPECT_EQ(frame->SaveFileDialog->GetWildcard(), "*");
  EXPECT_EQ(frame->OpenFileDialog->GetMessage(), "Select file");
}

}  // namespace
