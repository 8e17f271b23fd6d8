// The interface language: the first value of "quenlor.txt" decides at
// construction whether the main window shows the Polish catalogue.
#include <sys/stat.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "buildconfig.h"
#include "frame/language.h"
#include "framefixture.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;
using frametest::WriteFile;

// Puts the built catalogue where the program looks first: "./pl".
void InstallCatalogueInWorkingDirectory(const FreshWorkingDirectory& directory) {
  ASSERT_EQ(mkdir(directory.File("pl").c_str(), 0700), 0);
  std::ifstream source(QUENLOR_POLISH_MO, std::ios::binary);
  ASSERT_TRUE(source.is_open()) << QUENLOR_POLISH_MO;
  std::ofstream target(directory.File("pl/polish.mo"), std::ios::binary);
  target << source.rdbuf();
}

class LanguageTest : public ::testing::Test {
 protected:
  ~LanguageTest() override { interfaceLanguage = kLanguageEnglish; }
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
};

struct LanguageCase {
  const char* what;
  const char* fileText;  // null: no settings file
  bool polish;
};

TEST_F(LanguageTest, TheFirstValueChoosesTheTexts) {
  InstallCatalogueInWorkingDirectory(directory);
  const LanguageCase cases[] = {
      {"149", "149", true},
      {"149 with the other values", "149\n1\n0\n0", true},
      {"149 after blank lines", "\r\n 149\r\n1", true},
      {"0", "0\n1", false},
      {"another number", "7\n1", false},
      {"Croatian's place in a newer toolkit's list", "150", false},
      {"text", "Polish\n1", false},
      {"empty file", "", false},
      {"no file", nullptr, false},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(directory.File("quenlor.txt").c_str());
    if (c.fileText != nullptr) {
      WriteFile(directory.File("quenlor.txt"), c.fileText);
    }
    ScopedFrame frame;
    EXPECT_EQ(interfaceLanguage, c.polish ? kLanguagePolish : kLanguageEnglish);
    EXPECT_EQ(frame->Notebook->GetPageText(0), c.polish ? "Obrazy" : "Images");
    EXPECT_EQ(frame->Notebook->GetPageText(3), c.polish ? "Ustawienia filtra" : "Filter Settings");
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabel(0), c.polish ? "&Plik" : "&File");
    EXPECT_EQ(bar->FindItem(QuenlorFrame::ID_OPENFILEMENUITEM)->GetItemLabel(),
              c.polish ? wxString::FromUTF8("Otwórz plik\tCtrl-O") : "Open File\tCtrl-O");
    EXPECT_EQ(frame->SimpleModeRadioButton->GetLabel(),
              c.polish ? "ustawienia proste" : "simple settings");
    EXPECT_EQ(frame->StatusBar->GetStatusText(0),
              wxString(c.polish ? "Nasza strona - " : "Our website - ") + QUENLOR_WEB_ADDRESS);
    // Never translated: the title and the percentages.
    EXPECT_EQ(frame->GetTitle(), wxString(QUENLOR_PRODUCT_NAME) + " 13.11");
    EXPECT_EQ(frame->NoiseLevelPercentageStaticText->GetLabel(), "0 %");
    EXPECT_EQ(frame->BrightnessPercentageStaticText->GetLabel(), "100 %");
    EXPECT_EQ(frame->ZoomPercentageStaticText->GetLabel(), "100 %");
  }
}

// What the toolkit draws itself, such as the Cancel button of the progress
// dialogs, comes from its own catalogues: the wxWidgets label from Debian's
// wx3.2-i18n, and the text that GTK draws for such a stock button from
// GTK's catalogue "gtk30", whatever the process's locale.
TEST_F(LanguageTest, TheToolkitsOwnTextsFollowTheLanguage) {
  InstallCatalogueInWorkingDirectory(directory);
  const struct {
    const char* fileText;
    const char* cancel;
    const char* gtkCancel;
  } cases[] = {{"149", "Anuluj", "_Anuluj"}, {"0", "Cancel", "_Cancel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileText);
    WriteFile(directory.File("quenlor.txt"), c.fileText);
    ScopedFrame frame;
    frame->Show();
    wxProgressDialog progress("Progress", "Please wait", 100, frame.frame, wxPD_CAN_ABORT | wxPD_SMOOTH);
    const auto* cancel = dynamic_cast<const wxButton*>(progress.FindWindow(wxID_CANCEL));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetLabelText().utf8_string(), c.cancel);
    // GTK shows its stock item "gtk-cancel" on the button, labelled with
    // this translation.
    EXPECT_STREQ(dgettext("gtk30", "_Cancel"), c.gtkCancel);
  }
}

TEST_F(LanguageTest, WithoutTheCatalogueAPolishStartShowsEnglish) {
  WriteFile(directory.File("quenlor.txt"), "149");
  ScopedFrame frame;
  EXPECT_EQ(interfaceLanguage, kLanguagePolish);
  EXPECT_EQ(frame->Notebook->GetPageText(0), "Images");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(LanguageTest, PolishLeavesNumberParsingAloneAndEndsWithItsWindow) {
  InstallCatalogueInWorkingDirectory(directory);
  WriteFile(directory.File("quenlor.txt"), "149");
  {
    ScopedFrame frame;
    ASSERT_EQ(frame->Notebook->GetPageText(0), "Obrazy");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
    double value = 0;
    EXPECT_TRUE(wxString("0.5").ToDouble(&value));
    EXPECT_EQ(value, 0.5);
  }
  WriteFile(directory.File("quenlor.txt"), "0");
  ScopedFrame english;
  EXPECT_EQ(english->Notebook->GetPageText(0), "Images");
}

}  // namespace
