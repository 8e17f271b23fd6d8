// File names with Polish, German and Japanese letters through every command
// that meets the file system. CTest runs this file twice: under C.UTF-8 and
// under the C locale, whose multibyte encoding holds no letter beyond ASCII
// (terminals, services and minimal systems run so). The names on disk are
// UTF-8 in both, as the file dialog hands them over.
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/tglbtn.h>

#include "cameraphoto.h"
#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/savejpgfiledialog.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "support/guitestsupport.h"
#include "support/testsupport.h"

namespace {

using frametest::SendMenu;
using frametest::Press;
using frametest::Select;
using frametest::Pixels;

// The names are what this file is about: one photograph of a camera's
// size, the others small, so that both locales' runs stay quick under the
// sanitizers.
const char kSmallPhoto[] = "/usr/share/libjxl-testdata/jxl/flower/flower_small.q85_444_non_interleaved.jpg";
const wxSize kSmallSize(510, 532);
const wxSize kCameraSize(cameraphoto::kWidth, cameraphoto::kHeight);

// What a click on a filter-type toggle does.
void Toggle(wxToggleButton* button) {
  button->SetValue(!button->GetValue());
  wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

class NonAsciiPathsTest : public ::testing::Test {
 protected:
  NonAsciiPathsTest() {
    // Undo's temporary files go into a folder whose name is not ASCII either.
    temporary = directory.File("tymczasowe-żółć");
    EXPECT_EQ(mkdir(temporary.c_str(), 0700), 0);
    if (const char* previous = std::getenv("TMPDIR")) previousTemporary = previous;
    setenv("TMPDIR", temporary.c_str(), 1);
    SetJpegQualityAsker([](wxWindow*, int*) { return wxID_OK; });
    filterSettings = FilterSettings();
    frame->Show();
    frametest::Pump();
  }
  ~NonAsciiPathsTest() override {
    SetJpegQualityAsker(nullptr);
    if (previousTemporary.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", previousTemporary.c_str(), 1);
    }
  }

  void Open(const std::vector<std::string>& paths) { ASSERT_TRUE(files.Open(frame.frame, paths)); }
  void ExpectShown(const std::string& path, const wxSize& size) {
    EXPECT_EQ(frame->currentPath, wxString::FromUTF8(path));
    ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk()) << "empty view";
    EXPECT_EQ(frame->displayedImage->GetSize(), size);
    ASSERT_TRUE(frame->shownZoom.has_value() && frame->ShownSize().GetWidth() > 0);
  }
  std::string Copy(const char* name, const std::string& from) {
    const std::string path = directory.File(name);
    EXPECT_TRUE(wxCopyFile(wxString::FromUTF8(from), wxString::FromUTF8(path)));
    return path;
  }

  frametest::FreshWorkingDirectory directory;
  frametest::RecordedPrompts prompts;
  guitest::ModalDialogRecorder dialogs;
  frametest::ScopedFrame frame;
  std::string temporary;
  std::string previousTemporary;
  frametest::FileChoices files;
};

// Whether the environment asks for a locale whose characters are UTF-8:
// LC_ALL, else LC_CTYPE, else LANG names it, as the C library reads them,
// and a locale this system lacks leaves the plain C one.
bool EnvironmentAsksForUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* asked = std::getenv(variable);
    if (asked == nullptr || *asked == '\0') continue;
    const locale_t locale = newlocale(LC_CTYPE_MASK, asked, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
  }
  return false;
}

TEST_F(NonAsciiPathsTest, RunsInTheLocaleTheEnvironmentAskedFor) {
  // Guards the two runs of this file: the toolkit takes the locale's
  // encoding from the environment, and under C (which CTest asks for in
  // one run) it cannot hold a Polish letter, under C.UTF-8 (the other run)
  // it gives the letter's UTF-8 bytes.
  const wxCharBuffer local = wxString::FromUTF8("\xc5\x82").mb_str(wxConvLocal);
  const bool utf8 = local.length() == 2 && std::memcmp(local.data(), "\xc5\x82", 2) == 0;
  const char* asked = std::getenv("LC_ALL");
  EXPECT_EQ(utf8, EnvironmentAsksForUtf8()) << "LC_ALL=" << (asked != nullptr ? asked : "");
}

TEST_F(NonAsciiPathsTest, OpenShowSaveSaveAsAndAddImage) {
  const std::string meadow = directory.File("łąka.jpg");
  cameraphoto::CopyPhotoTo(meadow);
  const std::string picture = Copy("zdjęcie.jpg", kSmallPhoto);
  const std::string japanese = Copy("写真.JPG", kSmallPhoto);
  const std::string street = directory.File("Straße.png");
  {
    const std::unique_ptr<ImageData> holder = LoadImageFile(kSmallPhoto);
    ASSERT_TRUE(SaveImageFile(holder.get(), street.c_str(), 100));
  }
  Open({meadow, picture, japanese, street});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 4);
  ExpectShown(meadow, kCameraSize);
  // Thumbnails are 100 pixels wide for landscape photos and 40 high for
  // portrait ones; the black square of a file that could not be read would
  // be 100 x 100.
  const wxSize landscape(100, 66);
  const wxSize portrait(38, 40);
  const struct {
    std::string path;
    wxSize size;
    wxSize thumbnail;
  } rows[] = {{meadow, kCameraSize, landscape},
              {picture, kSmallSize, portrait},
              {japanese, kSmallSize, portrait},
              {street, kSmallSize, portrait}};
  for (int row = 3; row >= 0; --row) {
    SCOPED_TRACE(rows[row].path);
    EXPECT_EQ(frame->ImagesGrid->GetCellValue(row, 1), wxString::FromUTF8(rows[row].path));
    wxGridCellRenderer* renderer = frame->ImagesGrid->GetCellRenderer(row, 0);
    auto* thumbnail = dynamic_cast<ImageCellRenderer*>(renderer);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_NEAR(thumbnail->GetBitmap().GetWidth(), rows[row].thumbnail.GetWidth(), 1);
    EXPECT_NEAR(thumbnail->GetBitmap().GetHeight(), rows[row].thumbnail.GetHeight(), 1);
    renderer->DecRef();
    Select(frame.frame, row);
    ExpectShown(rows[row].path, rows[row].size);
  }

  // Save writes the photograph back under its own name.
  for (int row : {1, 2}) {
    SCOPED_TRACE(rows[row].path);
    Select(frame.frame, row);
    const utimbuf old{1000000000, 1000000000};
    ASSERT_EQ(utime(rows[row].path.c_str(), &old), 0);
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEMENUITEM));
    struct stat info {};
    ASSERT_EQ(stat(rows[row].path.c_str(), &info), 0);
    EXPECT_GT(info.st_mtime, 1000000000) << "not saved";
  }
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;

  // Save As writes the names the user chose, letter for letter.
  const std::vector<std::string> before = testsupport::FolderEntries(directory.path());
  const struct {
    int row;
    std::string name;
  } copies[] = {{3, "Straße-kopia.png"}, {2, "写真-コピー.jpg"}, {1, "zdjęcie-kopia.jpg"}};
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    Select(frame.frame, copy.row);
    prompts.messages.clear();
    files.Choose({directory.File(copy.name)});
    ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Image saved successfully");
    const std::unique_ptr<ImageData> saved = LoadImageFile(directory.File(copy.name).c_str());
    ASSERT_TRUE(saved->GetImage()->IsOk());
    EXPECT_EQ(saved->GetImage()->GetSize(), kSmallSize);
  }
  std::vector<std::string> expected = before;
  for (const auto& copy : copies) expected.push_back(copy.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testsupport::FolderEntries(directory.path()), expected);

  // A photograph from the camera dialog.
  const std::string captured = Copy("zdjęcie z aparatu.jpg", kSmallPhoto);
  prompts.messages.clear();
  ASSERT_TRUE(frame->AddImage(wxString::FromUTF8(captured)));
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 5);
  ExpectShown(captured, kSmallSize);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(NonAsciiPathsTest, UndoStackAndFilterAll) {
  const std::string picture = Copy("zdjęcie.jpg", kSmallPhoto);
  const std::string japanese = Copy("写真.JPG", kSmallPhoto);
  const std::string street = Copy("Straße.jpg", kSmallPhoto);
  Open({picture, japanese, street});
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 3);
  const std::vector<unsigned char> opened = Pixels(*frame->displayedImage);

  // Undo keeps its copy in the temporary folder and brings it back.
  Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "no copy for Undo";
  EXPECT_EQ(frame->undoHistory.Last()->utf8_string().rfind(temporary + "/qlrf", 0), 0u)
      << frame->undoHistory.Last()->utf8_string();
  EXPECT_NE(Pixels(*frame->displayedImage), opened);
  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  EXPECT_EQ(Pixels(*frame->displayedImage), opened);
  EXPECT_EQ(testsupport::FolderEntries(temporary), std::vector<std::string>{});

  // The Stack Filter reads every selected file.
  Toggle(frame->StackFilterToggleButton);
  frame->ImagesGrid->SelectRow(1);
  frame->ImagesGrid->SelectRow(2, true);
  Press(frame->FilterImageButton);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown()[0].message;
  EXPECT_EQ(frame->undoHistory.Count(), 1u) << "the stack was not averaged";
  ExpectShown(picture, kSmallSize);

  // "Filter all images" writes a filtered copy next to each file.
  Toggle(frame->StandardFilterToggleButton);
  Press(frame->FilterAllImagesButton);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.shown()[0].message;
  const std::vector<std::string> entries = testsupport::FolderEntries(directory.path());
  for (const char* name : {"zdjęcie_filtered.jpg", "写真_filtered.jpg", "Straße_filtered.jpg"}) {
    EXPECT_TRUE(Contains(entries, name)) << name;
  }
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
}

}  // namespace
