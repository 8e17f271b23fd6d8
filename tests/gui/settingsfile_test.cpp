// The settings file "quenlor.txt" as the main window writes and reads it:
// the first start, "Save settings", "Load settings" and the Language menu.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "filters/filtersettings.h"
#include "frame/language.h"
#include "frame/weblinks.h"
#include "framefixture.h"
#include "support/childprocess.h"
#include "support/fiforeleaser.h"

namespace {

using frametest::Press;

using frametest::FreshWorkingDirectory;
using frametest::ReadFile;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;
using frametest::WriteFile;

// Twenty-eight values: language 0, simple mode 1, fourteen sliders at 0, then six pairs of switch
// and amount. Every switch is off; the sharpen amount is 0 and the other five are 100. No line end
// follows the last value.
const char kFirstStartText[] =
    "0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n100\n0\n100\n0\n100\n0\n100\n0\n100";

// The tests look for this at the start of the message, so the message may go on after it.
const char kTutorialText[] =
    "Please watch a brief video tutorial\nbefore using the program for the first time.";

// The state a user sees of every control the file stores.
struct ControlState {
  // Twenty slider positions, then the six switches as 1 or 0.
  std::vector<int> values;
  // The twenty sliders first, then their twenty percentage labels.
  std::vector<bool> enabled;
  std::vector<std::string> labels;
  bool simple = false;
  bool advanced = false;

  // A field added to the struct has to be added here too, or a difference in it goes unseen. The
  // language is not part of the state, so tests compare interfaceLanguage separately.
  bool operator==(const ControlState& other) const {
    return values == other.values && enabled == other.enabled && labels == other.labels &&
           simple == other.simple && advanced == other.advanced;
  }
};

// The order is that of the values in the file, and tests rely on it: fourteen noise sliders, then
// the six amounts that belong to the switches.
std::vector<wxSlider*> Sliders(QuenlorFrame* f) {
  return {f->NoiseReductionAmountSlider, f->NoiseLevelSlider, f->HighReductionAmountSlider,
          f->MidReductionAmountSlider,   f->LowReductionAmountSlider, f->YReductionAmountSlider,
          f->CrReductionAmountSlider,    f->CbReductionAmountSlider,  f->HighNoiseLevelSlider,
          f->MidNoiseLevelSlider,        f->LowNoiseLevelSlider,      f->YNoiseLevelSlider,
          f->CrNoiseLevelSlider,         f->CbNoiseLevelSlider,       f->SharpenSlider,
          f->BrightnessSlider,           f->ContrastSlider,           f->GammaSlider,
          f->HueSlider,                  f->SaturationSlider};
}

// Label i shows the value of slider i, so this list must keep the order of Sliders.
std::vector<wxStaticText*> Labels(QuenlorFrame* f) {
  return {f->NoiseReductionAmountPercentageStaticText, f->NoiseLevelPercentageStaticText,
          f->HighReductionAmountPercentageStaticText,  f->MidReductionAmountPercentageStaticText,
          f->LowReductionAmountPercentageStaticText,   f->YReductionAmountPercentageStaticText,
          f->CrReductionAmountPercentageStaticText,    f->CbReductionAmountPercentageStaticText,
          f->HighNoiseLevelPercentageStaticText,       f->MidNoiseLevelPercentageStaticText,
          f->LowNoiseLevelPercentageStaticText,        f->YNoiseLevelPercentageStaticText,
          f->CrNoiseLevelPercentageStaticText,         f->CbNoiseLevelPercentageStaticText,
          f->SharpenPercentageStaticText,              f->BrightnessPercentageStaticText,
          f->ContrastPercentageStaticText,             f->GammaPercentageStaticText,
          f->HuePercentageStaticText,                  f->SaturationPercentageStaticText};
}

// Switch i turns on slider 14 + i: the sharpen box, at 0, goes with the sharpen slider, at 14.
std::vector<wxCheckBox*> Switches(QuenlorFrame* f) {
  return {f->SharpenCheckBox, f->BrightnessCheckBox, f->ContrastCheckBox,
          f->GammaCheckBox,   f->HueCheckBox,        f->SaturationCheckBox};
}

// Reads the controls themselves and not filterSettings, so two windows can be compared although
// they share that global.
ControlState Capture(QuenlorFrame* f) {
  ControlState state;
  for (wxSlider* slider : Sliders(f)) {
    state.values.push_back(slider->GetValue());
    state.enabled.push_back(slider->IsEnabled());
  }
  for (wxStaticText* label : Labels(f)) {
    state.labels.push_back(label->GetLabel().utf8_string());
    state.enabled.push_back(label->IsEnabled());
  }
  for (wxCheckBox* box : Switches(f)) {
    state.values.push_back(box->GetValue() ? 1 : 0);
  }
  state.simple = f->SimpleModeRadioButton->GetValue();
  state.advanced = f->AdvancedModeRadioButton->GetValue();
  return state;
}

// Sends the command straight to the window, as picking the menu item would. The handler has
// finished when this returns, so its messages are already recorded.
void Choose(QuenlorFrame* frame, long menuId) {
  wxCommandEvent event(wxEVT_MENU, menuId);
  frame->GetEventHandler()->ProcessEvent(event);
}

// Sets every control to values different from the initial ones, as program
// code (no events), in advanced mode with some switches on.
void SetDistinctState(QuenlorFrame* f) {
  // SetValue on a radio button raises no event, so the handler is called directly to enable the
  // advanced sliders and disable the simple ones.
  f->AdvancedModeRadioButton->SetValue(true);
  wxCommandEvent unused;
  f->OnAdvancedModeRadioButtonSelect(unused);
  // The sliders get 3, 7, 11 and so on up to 3 + 19 * 4 = 79. None of these is 0 or 100, the
  // values a fresh window has, so a slider that was not restored shows.
  int value = 3;
  for (wxSlider* slider : Sliders(f)) {
    slider->SetValue(value);
    value += 4;
  }
  const std::vector<wxCheckBox*> boxes = Switches(f);
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Sharpen, contrast and hue go on; brightness, gamma and saturation stay off.
    boxes[i]->SetValue(i % 2 == 0);
    wxCommandEvent click(wxEVT_CHECKBOX, boxes[i]->GetId());
    click.SetEventObject(boxes[i]);
    boxes[i]->GetEventHandler()->ProcessEvent(click);
  }
  // SetValue left the percentage labels as they were; the slider events make them follow the new
  // positions.
  for (wxSlider* slider : Sliders(f)) {
    wxCommandEvent step(wxEVT_SLIDER, slider->GetId());
    step.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(step);
  }
}

// Gives each test an empty working directory, so no settings file exists until the test makes one,
// and message boxes that are recorded and answered with Yes.
class SettingsFileTest : public ::testing::Test {
 protected:
  // filterSettings is a global that other tests in the same process use too, so it is reset both
  // before and after each test. The language is put back in the destructor for the same reason.
  SettingsFileTest() { filterSettings = FilterSettings{}; }
  ~SettingsFileTest() override {
    filterSettings = FilterSettings{};
    interfaceLanguage = kLanguageEnglish;
  }

  std::string SettingsPath() const { return directory.File("quenlor.txt"); }

  FreshWorkingDirectory directory;
  // Yes to the tutorial question leads to its web address, which is recorded in addresses.
  RecordedPrompts prompts{wxYES};
};

// --- First start ------------------------------------------------------------

TEST_F(SettingsFileTest, FirstStartWritesTheInitialValuesAndOffersTheTutorialOnce) {
  {
    ScopedFrame frame;
    // The first start's work, writing the file and offering the tutorial, is done in this call, so
    // every test of a first start has to make it.
    frame->CompleteStartup();
  }
  EXPECT_EQ(ReadFile(SettingsPath()), kFirstStartText);
  ASSERT_EQ(prompts.messages.size(), 1u);
  // rfind with position 0 matches at the start or nowhere, so this asks whether the message begins
  // with the text.
  EXPECT_EQ(prompts.messages[0].text.rfind(kTutorialText, 0), 0u) << prompts.messages[0].text;
  EXPECT_TRUE(prompts.messages[0].style & wxYES_NO);
  ASSERT_EQ(prompts.addresses.size(), 1u);
  EXPECT_EQ(prompts.addresses[0], kVideoTutorialAddress);

  // A second start neither rewrites the file nor asks again.
  WriteFile(SettingsPath(), "0\n1\n5");
  {
    ScopedFrame frame;
    frame->CompleteStartup();
  }
  // The file has three values where a full one has twenty-eight, and even so a start leaves it as
  // it is: that the file exists is enough to make this no first start.
  EXPECT_EQ(ReadFile(SettingsPath()), "0\n1\n5");
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.addresses.size(), 1u);

  // Without the file the next start is a first start again.
  ASSERT_EQ(unlink(SettingsPath().c_str()), 0);
  {
    ScopedFrame frame;
    frame->CompleteStartup();
  }
  EXPECT_EQ(ReadFile(SettingsPath()), kFirstStartText);
  // The recorder was not cleared, so this is the first offer plus the new one.
  EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(SettingsFileTest, DecliningTheTutorialOpensNoBrowser) {
  // While it lives, this recorder takes the messages in place of the fixture's, which would answer
  // Yes.
  RecordedPrompts declining(wxNO);
  ScopedFrame frame;
  frame->CompleteStartup();
  EXPECT_EQ(declining.messages.size(), 1u);
  EXPECT_TRUE(declining.addresses.empty());
  // The answer decides about the browser alone; the settings file is written either way.
  EXPECT_EQ(ReadFile(SettingsPath()), kFirstStartText);
}

TEST_F(SettingsFileTest, TheFirstStartFileHoldsTheControlsNotFilterSettings) {
  // Neither number occurs in the initial text, so a 7 or a 9 would show up in the file if it were
  // written from filterSettings.
  filterSettings.brightnessAmount = 7;
  filterSettings.noiseLevelY = 9;
  ScopedFrame frame;
  frame->CompleteStartup();
  EXPECT_EQ(ReadFile(SettingsPath()), kFirstStartText);
}

// What a child process saw of the program: its messages, in order, and
// the language and the file afterwards. Fields are parted by US, records by
// RS, characters no message holds.
std::string Encode(const std::vector<frametest::Message>& messages) {
  // The first two records are the language number and whether the file exists; one record per
  // message follows. Every record ends with RS, the last one too, as Split requires. The file is
  // looked up by relative path, so the working directory has to be the test's.
  std::string text = std::to_string(interfaceLanguage) + '\x1e' +
                     (access("quenlor.txt", F_OK) == 0 ? "file" : "no file") + '\x1e';
  for (const frametest::Message& message : messages) {
    // The style is the last field and has no US after it, so a caller that splits a record into
    // fields must append one.
    text += message.text + '\x1f' + message.caption + '\x1f' + std::to_string(message.style) +
            '\x1e';
  }
  return text;
}

// The pieces of text that each end with separator.
std::vector<std::string> Split(const std::string& text, char separator) {
  // Text after the last separator is dropped: with a comma, "a,b," gives a and b, but "a,b" gives
  // a alone.
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       from = at + 1, at = text.find(separator, from)) {
    parts.push_back(text.substr(from, at - from));
  }
  return parts;
}

// A working directory in which nothing can be created: for root too, since
// the check runs in a child that gives up root first (as CI runs as root).
TEST_F(SettingsFileTest, AnUnwritableDirectoryMakesEveryStartAFirstStartAndReportsErrors) {
  // Mode 0555 lets the directory be entered and listed, but no entry be created in it.
  ASSERT_EQ(chmod(directory.path().c_str(), 0555), 0);
  // Windows are made here: the child must not speak to the X server over
  // the connection it shares with this process, and it needs none to press
  // buttons and read controls.
  ScopedFrame firstStart;
  ScopedFrame secondStart;
  ScopedFrame frame;
  // What the child changes, the recorded prompts and the language among them, changes in its own
  // memory. The parent learns of it through the report alone, which is why the child encodes
  // everything into text.
  const testsupport::ChildReport report = testsupport::RunInChild(
      [&](testsupport::ChildReport& out) {
        if (!testsupport::BecomeUnprivileged(out)) return;
        // The permission really stops this process (else the test proves nothing).
        const int probe = open("probe", O_CREAT | O_WRONLY, 0600);
        // A status other than 0 stops the parent at its check of the report, which prints this
        // text as the reason.
        if (probe >= 0) {
          close(probe);
          out.status = -3;
          std::snprintf(out.text, sizeof out.text, "the child can create files here");
          return;
        }
        firstStart->CompleteStartup();
        secondStart->CompleteStartup();
        const bool saved = frame->SaveSettings();
        Press(frame->SaveSettingsButton);
        Press(frame->LoadSettingsButton);
        Choose(frame.frame, QuenlorFrame::ID_POLISHMENUITEM);
        // A save that claims success gives status 1 and fails the parent's check as well.
        out.status = saved ? 1 : 0;
        // A report too long for the buffer is cut off. It then loses its last RS, Split drops that
        // record, and the count of seven below does not hold.
        std::snprintf(out.text, sizeof out.text, "%s", Encode(prompts.messages).c_str());
      },
      120);
  // Write permission comes back before the first assertion, because a failed ASSERT leaves the
  // test at once and the directory could then not be emptied.
  chmod(directory.path().c_str(), 0700);
  ASSERT_EQ(report.status, 0) << report.text;

  const std::vector<std::string> seen = Split(report.text, '\x1e');
  // Language, file, two tutorial offers and three errors, from the save button, the load button
  // and the Language menu. The direct SaveSettings call adds none: it tells of its failure by its
  // return value.
  ASSERT_EQ(seen.size(), 7u) << report.text;
  // The choice stays for this run although it could not be stored.
  EXPECT_EQ(seen[0], std::to_string(kLanguagePolish));
  EXPECT_EQ(seen[1], "no file");
  // Both starts were first starts: each offered the tutorial.
  for (int start = 2; start <= 3; ++start) {
    EXPECT_EQ(seen[start].rfind(kTutorialText, 0), 0u) << seen[start];
  }
  const std::string error = std::to_string(wxOK | wxICON_ERROR);
  EXPECT_EQ(Split(seen[4] + '\x1f', '\x1f'),
            (std::vector<std::string>{"Error while saving settings!", "Settings save", error}));
  EXPECT_EQ(Split(seen[5] + '\x1f', '\x1f'),
            (std::vector<std::string>{"Error while loading settings!", "Settings load", error}));
  EXPECT_EQ(Split(seen[6] + '\x1f', '\x1f'),
            (std::vector<std::string>{"Error while saving settings!", "Settings save", error}));
}

// A FIFO, a folder or a device where the settings file belongs is a file
// that can be neither read nor written: it is never waited on, never
// replaced, and every command that needs the file says it failed.
TEST_F(SettingsFileTest, NoRegularFileIsReadWrittenOrWaitedFor) {
  // Each case makes its object at the settings path; type is what must still be there after the
  // window has tried to read and write it.
  const struct {
    const char* what;
    std::function<int(const char*)> make;
    mode_t type;
  } cases[] = {
      {"a FIFO", [](const char* path) { return mkfifo(path, 0600); }, S_IFIFO},
      {"a folder", [](const char* path) { return mkdir(path, 0700); }, S_IFDIR},
      {"a link to a device", [](const char* path) { return symlink("/dev/zero", path); },
       S_IFLNK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = SettingsPath();
    ASSERT_EQ(c.make(path.c_str()), 0);
    prompts.messages.clear();
    {
      // Declared outside the window's scope, so it outlives the window and can still be asked
      // whether it had to step in. The folder and the device link need no releaser.
      std::optional<testsupport::FifoReleaser> releaser;
      if (c.type == S_IFIFO) releaser.emplace(path);
      {
        ScopedFrame frame;
        frame->CompleteStartup();
        Press(frame->SaveSettingsButton);
        Choose(frame.frame, QuenlorFrame::ID_POLISHMENUITEM);
        Press(frame->LoadSettingsButton);
      }
      if (releaser) {
        EXPECT_FALSE(releaser->released()) << "the program waited on the FIFO";
      }
    }
    // In the order of the calls above: the tutorial offer, the save button, the Language menu, the
    // load button.
    ASSERT_EQ(prompts.messages.size(), 4u);
    // No readable file: a first start, whose write fails unreported.
    EXPECT_EQ(prompts.messages[0].text.rfind(kTutorialText, 0), 0u) << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[1].text, "Error while saving settings!");
    EXPECT_EQ(prompts.messages[2].text, "Error while saving settings!");
    EXPECT_EQ(prompts.messages[3].text, "Error while loading settings!");
    struct stat info;
    // lstat looks at the link itself; stat would follow it and report the device, and a link
    // replaced by something else could go unnoticed.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    // The name must be free again, since the next case's mkdir or symlink fails on an existing
    // entry. A folder needs rmdir; unlink does for the FIFO and the link.
    ASSERT_EQ(c.type == S_IFDIR ? rmdir(path.c_str()) : unlink(path.c_str()), 0);
  }
}

// --- Save and load ----------------------------------------------------------

TEST_F(SettingsFileTest, SaveThenChangeThenLoadRestoresEveryControl) {
  ScopedFrame frame;
  SetDistinctState(frame.frame);
  const ControlState saved = Capture(frame.frame);
  Press(frame->SaveSettingsButton);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Settings saved successfully");
  EXPECT_EQ(prompts.messages[0].caption, "Settings save");
  EXPECT_TRUE(prompts.messages[0].style & wxICON_INFORMATION);

  // Back to the initial state, as a fresh window has it.
  ScopedFrame other;
  const ControlState initial = Capture(other.frame);
  // If the two states were equal, the comparison after loading would hold even for a load that
  // does nothing.
  ASSERT_FALSE(initial == saved);
  // Taken after the new window is made, so that any later difference comes from the load.
  const FilterSettings before = filterSettings;
  Press(other->LoadSettingsButton);
  EXPECT_EQ(prompts.messages.size(), 1u);  // loading reports only failures
  EXPECT_TRUE(Capture(other.frame) == saved);

  // Loading sends no events: filterSettings waits for the next collection.
  EXPECT_EQ(filterSettings.brightnessAmount, before.brightnessAmount);
  EXPECT_EQ(filterSettings.noiseLevelHigh, before.noiseLevelHigh);
  EXPECT_EQ(filterSettings.sharpenEnabled, before.sharpenEnabled);
  // This is the step that carries the loaded controls into filterSettings. The file was saved in
  // advanced mode, so the separate High and Cb values arrive there.
  other->CollectFilterParameters();
  EXPECT_EQ(filterSettings.reductionAmountHigh, other->HighReductionAmountSlider->GetValue());
  EXPECT_EQ(filterSettings.noiseLevelCb, other->CbNoiseLevelSlider->GetValue());
  EXPECT_TRUE(filterSettings.sharpenEnabled);
  EXPECT_EQ(filterSettings.sharpenAmount, other->SharpenSlider->GetValue());
}

TEST_F(SettingsFileTest, SavedTextFollowsTheControlsInTheirOrder) {
  ScopedFrame frame;
  SetDistinctState(frame.frame);
  ASSERT_TRUE(frame->SaveSettings());
  // Language, advanced mode (0), fourteen sliders 3, 7, ... 55, then the
  // six switch and amount pairs.
  std::string expected = "0\n0\n";
  int value = 3;
  for (int i = 0; i < 14; ++i, value += 4) {
    expected += std::to_string(value) + "\n";
  }
  // The count goes on at 3 + 14 * 4 = 59, so the pairs read 1 59, 0 63, 1 67, 0 71, 1 75 and 0 79.
  for (int i = 0; i < 6; ++i, value += 4) {
    expected += std::string(i % 2 == 0 ? "1" : "0") + "\n" + std::to_string(value);
    // The last value has no line end after it.
    if (i < 5) {
      expected += "\n";
    }
  }
  EXPECT_EQ(ReadFile(SettingsPath()), expected);
}

TEST_F(SettingsFileTest, LoadingAnAdvancedFileSwitchesThePageToAdvancedMode) {
  ScopedFrame source;
  SetDistinctState(source.frame);
  ASSERT_TRUE(source->SaveSettings());
  ScopedFrame frame;
  // A fresh window starts in simple mode, so the advanced mode found below can come from the file
  // alone.
  ASSERT_TRUE(frame->SimpleModeRadioButton->GetValue());
  ASSERT_TRUE(frame->LoadSettings());
  EXPECT_FALSE(frame->SimpleModeRadioButton->GetValue());
  EXPECT_TRUE(frame->AdvancedModeRadioButton->GetValue());
  EXPECT_TRUE(frame->HighNoiseLevelSlider->IsEnabled());
  EXPECT_TRUE(frame->CbReductionAmountSlider->IsEnabled());
  // The two simple sliders go off as the advanced ones come on; the modes exclude each other.
  EXPECT_FALSE(frame->NoiseLevelSlider->IsEnabled());
  EXPECT_FALSE(frame->NoiseReductionAmountSlider->IsEnabled());
}

TEST_F(SettingsFileTest, LineEndsAndBlanksDoNotMatter) {
  ScopedFrame source;
  SetDistinctState(source.frame);
  ASSERT_TRUE(source->SaveSettings());
  const std::string canonical = ReadFile(SettingsPath());
  const ControlState expected = Capture(source.frame);
  std::string crlf;
  for (char c : canonical) {
    // Each LF becomes CR LF. The saved text does not end with LF, so the case itself adds the last
    // one.
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  std::string blanks;
  for (char c : canonical) {
    // A blank and a tab go before each line end and two blanks after it, so a value has blanks on
    // both sides.
    blanks += c == '\n' ? std::string(" \t\n  ") : std::string(1, c);
  }
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a final line end", canonical + "\n"},
      {"CR LF", crlf + "\r\n"},
      {"extra blanks", "  " + blanks + " \n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(SettingsPath(), c.text);
    ScopedFrame frame;
    ASSERT_TRUE(frame->LoadSettings());
    // The whole state is compared, so a value shifted by one place through a miscounted blank
    // would show.
    EXPECT_TRUE(Capture(frame.frame) == expected);
  }
}

TEST_F(SettingsFileTest, AValueThatCannotBeReadChangesNothingAndTheMessageNamesItsLine) {
  // Each file would change the language, the mode and the first sliders if
  // the values before the bad one were applied.
  const struct {
    const char* what;
    const char* text;
    int line;
  } cases[] = {
      {"empty", "", 1},
      {"garbage", "Quenlor settings\nnoise = 15\n", 1},
      {"truncated after value 5", "0\n1\n11\n12\n13", 6},
      {"text at value 10", "0\n1\n11\n12\n13\n14\n15\n16\n17\nten\n19\n20", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(SettingsPath(), c.text);
    ScopedFrame frame;
    SetDistinctState(frame.frame);
    // With Polish and advanced mode set, the 0 and 1 that open the last two files would change
    // both if they were applied early.
    interfaceLanguage = kLanguagePolish;
    const ControlState before = Capture(frame.frame);
    prompts.messages.clear();
    Press(frame->LoadSettingsButton);
    const std::string expected = "The settings were not loaded: line " + std::to_string(c.line) +
                                 " of quenlor.txt does not hold a number.";
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, expected);
    EXPECT_EQ(prompts.messages[0].caption, "Settings load");
    EXPECT_EQ(prompts.messages[0].style, wxOK | wxICON_ERROR);
    EXPECT_TRUE(Capture(frame.frame) == before);
    EXPECT_EQ(interfaceLanguage, kLanguagePolish);

    // LoadSettings hands the same sentence to a caller that passes a string for it.
    wxString failure;
    EXPECT_FALSE(frame->LoadSettings(&failure));
    EXPECT_EQ(failure.utf8_string(), expected);
  }
}

TEST_F(SettingsFileTest, OutOfRangeValuesStayWithinTheControls) {
  // Sliders clamp and their labels show what they hold; a switch value
  // other than 0 counts as on and enables its slider.
  WriteFile(SettingsPath(),
            "149\n7\n250\n-3\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
            "2\n500\n-1\n160\n0\n0\n0\n0\n0\n0\n0\n201");
  // The file's 250 and -3 are the two simple sliders, 2 and 500 the sharpen pair, -1 and 160 the
  // brightness pair, and the closing 0 and 201 the saturation pair.
  ScopedFrame frame;
  ASSERT_TRUE(frame->LoadSettings());
  // The mode value is 7: anything other than 0 means simple mode, as with the switches.
  EXPECT_TRUE(frame->SimpleModeRadioButton->GetValue());
  EXPECT_EQ(frame->NoiseReductionAmountSlider->GetValue(), 100);
  EXPECT_EQ(frame->NoiseReductionAmountPercentageStaticText->GetLabel(), "100 %");
  EXPECT_EQ(frame->NoiseLevelSlider->GetValue(), 0);
  EXPECT_EQ(frame->NoiseLevelPercentageStaticText->GetLabel(), "0 %");
  EXPECT_TRUE(frame->SharpenCheckBox->GetValue());
  EXPECT_TRUE(frame->SharpenSlider->IsEnabled());
  EXPECT_TRUE(frame->SharpenPercentageStaticText->IsEnabled());
  EXPECT_EQ(frame->SharpenSlider->GetValue(), 100);
  EXPECT_TRUE(frame->BrightnessCheckBox->GetValue());
  EXPECT_TRUE(frame->BrightnessSlider->IsEnabled());
  // The upper limit differs between sliders: 160 becomes 150 here, 500 became 100 for sharpening,
  // and 201 becomes 200 for saturation.
  EXPECT_EQ(frame->BrightnessSlider->GetValue(), 150);
  EXPECT_EQ(frame->BrightnessPercentageStaticText->GetLabel(), "150 %");
  // A switch that is off disables its slider, yet the amount is still read and clamped.
  EXPECT_FALSE(frame->SaturationSlider->IsEnabled());
  EXPECT_EQ(frame->SaturationSlider->GetValue(), 200);
  EXPECT_EQ(interfaceLanguage, kLanguagePolish);
}

TEST_F(SettingsFileTest, LoadingWithoutAFileChangesNothingAndReports) {
  ScopedFrame frame;
  SetDistinctState(frame.frame);
  const ControlState before = Capture(frame.frame);
  interfaceLanguage = kLanguagePolish;
  EXPECT_FALSE(frame->LoadSettings());
  EXPECT_TRUE(Capture(frame.frame) == before);
  EXPECT_EQ(interfaceLanguage, kLanguagePolish);
  Press(frame->LoadSettingsButton);
  // One message after two failed loads: the direct call reports by its return value, the button by
  // a message box.
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Error while loading settings!");
}

// --- Language menu ----------------------------------------------------------

TEST_F(SettingsFileTest, LanguageCommandsRewriteTheFirstLineAndKeepTheControls) {
  ScopedFrame frame;
  SetDistinctState(frame.frame);
  ASSERT_TRUE(frame->SaveSettings());
  const std::string english = ReadFile(SettingsPath());
  // The next comparison cuts off exactly one character, so the language must be a single digit
  // here.
  ASSERT_EQ(english.substr(0, 2), "0\n");

  Choose(frame.frame, QuenlorFrame::ID_POLISHMENUITEM);
  // Only the number on the first line differs: 149 stands where the 0 was, and the rest is the
  // same byte for byte.
  EXPECT_EQ(ReadFile(SettingsPath()), "149" + english.substr(1));
  EXPECT_EQ(interfaceLanguage, kLanguagePolish);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Restart the application for the changes to take effect.");
  EXPECT_EQ(prompts.messages[0].caption, "Settings save");
  EXPECT_TRUE(prompts.messages[0].style & wxICON_INFORMATION);
  // The window keeps its language until the next start.
  EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&File");

  Choose(frame.frame, QuenlorFrame::ID_ENGLISHMENUITEM);
  // Going back to English restores the very same file, so the two rewrites lost nothing of the
  // controls' values.
  EXPECT_EQ(ReadFile(SettingsPath()), english);
  EXPECT_EQ(interfaceLanguage, kLanguageEnglish);
  EXPECT_EQ(prompts.messages.size(), 2u);
}

}  // namespace
