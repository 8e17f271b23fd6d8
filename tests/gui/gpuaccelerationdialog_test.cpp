/*
 * Opens the GPU settings dialog in its real modal loop, sends it hand-made control events and
 * checks what its controls show, which process-wide flags it leaves behind and what it asks of its
 * device control. All tests but the last give it a recording fake with two devices; the last gives
 * it a real OpenCL filter. The flags are set before the dialog is constructed, because the
 * constructor already acts on them. RunModal then plays a lambda of clicks and checks, and the
 * return code, flags and recorded calls are examined once it has returned.
 */
#include "gpu/ui/gpuaccelerationdialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <functional>
#include <string>
#include <vector>

#include "filters/gpupath.h"
#include "gpu/devicecontrol.h"
#include "gpu/openclfilter.h"
#include "support/guitestsupport.h"
#include "support/testsupport.h"

namespace {

// Two devices, and a record of what the dialog asked for.
class RecordingDevices : public OpenClDeviceControl {
 public:
  std::vector<OpenCLDeviceInfo> EnumerateDevices() override {
    ++listings;
    // Has to come before the two devices are constructed: the tests expect the ids 0 and 1 from
    // every listing, including the second one after the box is ticked again.
    OpenCLDeviceInfo::ResetIdCounter();
    return {OpenCLDeviceInfo("First GPU", "OpenCL 1.0 first", 8),
            OpenCLDeviceInfo("Second GPU", "OpenCL 1.2 second", 20)};
  }
  bool SelectDevice(int id) override {
    selected.push_back(id);
    return selectSucceeds;
  }
  bool BuildKernels() override {
    ++builds;
    return true;
  }

  int listings = 0;
  std::vector<int> selected;
  int builds = 0;
  // Set to false to make SelectDevice refuse; the id it was asked for is recorded all the same.
  bool selectSucceeds = true;
};

// Resets the process-wide GPU flags around each test.
class GpuDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    openClAvailable = true;
    gpuEnabled = false;
    gpuDeviceReady = false;
  }
  // Unlike SetUp this leaves openClAvailable false, so later tests in the same process do not
  // inherit a runtime that was only pretended here.
  void TearDown() override {
    openClAvailable = false;
    gpuEnabled = false;
    gpuDeviceReady = false;
  }

  // A missing control and one of another class both give null, reported under the control's name.
  // EXPECT is used because gtest's fatal ASSERT macros need a function returning void.
  template <typename Control>
  static Control* Find(wxWindow& dialog, const char* name) {
    Control* control = dynamic_cast<Control*>(dialog.FindWindow(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Shows the dialog modally and runs the actions inside its modal loop;
  // a dialog that the actions left open is closed with -1.
  static int RunModal(GPUAccelerationDialog& dialog, const std::function<void()>& actions) {
    // ShowModal blocks, so the actions are queued first and run once its event loop handles
    // pending calls. They are copied into the lambda, while the dialog can be held by reference
    // because it outlives the ShowModal call.
    dialog.CallAfter([&dialog, actions] {
      actions();
      // An ASSERT that fails inside the actions returns from their lambda only, so this line still
      // runs and keeps the test from hanging. After OK or Cancel the dialog is no longer modal and
      // its own return code stands.
      if (dialog.IsModal()) dialog.EndModal(-1);
    });
    return dialog.ShowModal();
  }

  // SetValue changes the box without sending an event, so the click is built by hand.
  // ProcessWindowEvent runs the handler before it returns, and callers can check the effect on the
  // next line.
  static void Tick(wxWindow& dialog, bool ticked) {
    wxCheckBox* box = Find<wxCheckBox>(dialog, "ID_CHECKBOX1");
    box->SetValue(ticked);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(ticked ? 1 : 0);
    box->ProcessWindowEvent(click);
  }

  // SetSelection is silent too. The index goes into both the control and the event, so a handler
  // may read either.
  static void Choose(wxWindow& dialog, int index) {
    wxChoice* choice = Find<wxChoice>(dialog, "ID_DEVICESCHOICE");
    choice->SetSelection(index);
    wxCommandEvent select(wxEVT_CHOICE, choice->GetId());
    select.SetEventObject(choice);
    select.SetInt(index);
    choice->ProcessWindowEvent(select);
  }

  // OK and Cancel end the modal loop, so a press is the last action in each test.
  static void Press(wxWindow& dialog, const char* name) {
    wxButton* button = Find<wxButton>(dialog, name);
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
  }

  static std::string Text(wxWindow& dialog, const char* name) {
    return Find<wxStaticText>(dialog, name)->GetLabel().ToStdString();
  }

  // Enabled state of the controls in creation order after the static box:
  // check box, select label, choice, OK, Cancel, three labels, three texts.
  static std::vector<bool> Enabled(wxWindow& dialog) {
    const char* names[] = {"ID_CHECKBOX1",   "ID_STATICTEXT1", "ID_DEVICESCHOICE",
                           "ID_OKBUTTON",    "ID_CANCELBUTTON", "ID_STATICTEXT2",
                           "ID_STATICTEXT3", "ID_STATICTEXT4",  "ID_STATICTEXT5",
                           "ID_STATICTEXT6", "ID_STATICTEXT7"};
    std::vector<bool> enabled;
    // IsThisEnabled reads the control's own state; IsEnabled would also report false whenever a
    // parent is disabled.
    for (const char* name : names) enabled.push_back(dialog.FindWindow(name)->IsThisEnabled());
    return enabled;
  }

  // The dialogs are locals of the test bodies, so the frame and the devices they point to outlive
  // them.
  guitest::ShownFrame frame_;
  RecordingDevices devices_;
};

TEST_F(GpuDialog, WithoutARuntimeOnlyOkAndCancelAreEnabled) {
  openClAvailable = false;
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  const int result = RunModal(dialog, [&] {
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT8"), "No device found");
    // The two true entries are the fourth and fifth names in Enabled, OK and Cancel.
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false, true, true, false, false,
                                                   false, false, false, false}));
    Press(dialog, "ID_OKBUTTON");
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_FALSE(gpuEnabled.load());
  EXPECT_FALSE(gpuDeviceReady.load());
  EXPECT_TRUE(devices_.selected.empty());
  EXPECT_EQ(devices_.listings, 0);
}

TEST_F(GpuDialog, OpensUntickedWithEmptyEnabledDeviceControls) {
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  RunModal(dialog, [&] {
    EXPECT_FALSE(Find<wxCheckBox>(dialog, "ID_CHECKBOX1")->IsChecked());
    // Parentheses give eleven true elements, one for each name in Enabled. The device controls
    // start enabled although the box is unticked; it takes an actual untick to disable them.
    EXPECT_EQ(Enabled(dialog), std::vector<bool>(11, true));
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_DEVICESCHOICE")->GetCount(), 0u);
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT8"), "");
    Press(dialog, "ID_CANCELBUTTON");
  });
  EXPECT_EQ(devices_.listings, 0);
}

TEST_F(GpuDialog, TickingListsTheDevicesAndShowsTheFirst) {
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  RunModal(dialog, [&] {
    Tick(dialog, true);
    // The flag follows the click at once, without waiting for OK.
    EXPECT_TRUE(gpuEnabled.load());
    wxChoice* choice = Find<wxChoice>(dialog, "ID_DEVICESCHOICE");
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "First GPU");
    EXPECT_EQ(choice->GetString(1), "Second GPU");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "First GPU");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT6"), "OpenCL 1.0 first");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT7"), "8");

    Choose(dialog, 1);
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "Second GPU");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT6"), "OpenCL 1.2 second");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT7"), "20");

    // Unticking empties and disables the device controls.
    Tick(dialog, false);
    EXPECT_FALSE(gpuEnabled.load());
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "");
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT7"), "");
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, false, false, true, true, false, false,
                                                   false, false, false, false}));
    Press(dialog, "ID_CANCELBUTTON");
  });
}

TEST_F(GpuDialog, OkPreparesTheChosenDevice) {
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  const int result = RunModal(dialog, [&] {
    Tick(dialog, true);
    Choose(dialog, 1);
    Press(dialog, "ID_OKBUTTON");
  });
  EXPECT_EQ(result, wxID_OK);
  // Exactly one entry: ticking and choosing select nothing on the device control, only OK does.
  // List index 1 is also device id 1, as ids start at 0.
  EXPECT_EQ(devices_.selected, std::vector<int>{1});
  EXPECT_EQ(devices_.builds, 1);
  EXPECT_TRUE(gpuEnabled.load());
  EXPECT_TRUE(gpuDeviceReady.load());
}

TEST_F(GpuDialog, TickingAgainRebuildsTheListAndPreparesTheFirstDevice) {
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  RunModal(dialog, [&] {
    Tick(dialog, true);
    Choose(dialog, 1);
    Tick(dialog, false);
    Tick(dialog, true);
    EXPECT_EQ(devices_.listings, 2);
    // Two entries rather than four, so the second listing replaces the first, and the earlier
    // choice of index 1 is forgotten.
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_DEVICESCHOICE")->GetCount(), 2u);
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_DEVICESCHOICE")->GetSelection(), 0);
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "First GPU");
    Press(dialog, "ID_OKBUTTON");
  });
  EXPECT_EQ(devices_.selected, std::vector<int>{0});
}

TEST_F(GpuDialog, AFailedSelectionLeavesTheDeviceNotReadyAndBuildsNothing) {
  // Starting from true makes the check below meaningful: the failed selection has to clear the
  // flag. OK still closes the dialog with wxID_OK.
  gpuDeviceReady = true;  // from an earlier opening
  devices_.selectSucceeds = false;
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  const int result = RunModal(dialog, [&] {
    Tick(dialog, true);
    Press(dialog, "ID_OKBUTTON");
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_FALSE(gpuDeviceReady.load());
  EXPECT_EQ(devices_.builds, 0);
}

TEST_F(GpuDialog, CancelAndUntickedOkLeaveTheDeviceStateAlone) {
  // Both starting values are tried, since a dialog that wrote a fixed value into gpuDeviceReady
  // would pass with one of them.
  for (const bool readyBefore : {false, true}) {
    SCOPED_TRACE(readyBefore ? "ready before" : "not ready before");
    {
      // The flags are set again for each dialog because the previous one has changed gpuEnabled.
      gpuEnabled = false;
      gpuDeviceReady = readyBefore;
      GPUAccelerationDialog dialog(frame_.get(), &devices_);
      const int result = RunModal(dialog, [&] {
        Tick(dialog, true);
        Press(dialog, "ID_CANCELBUTTON");
      });
      EXPECT_EQ(result, wxID_CANCEL);
      EXPECT_TRUE(gpuEnabled.load());  // the click is not undone
      EXPECT_EQ(gpuDeviceReady.load(), readyBefore);
    }
    {
      // With the flag on, the dialog opens ticked, so the untick below is a real change.
      gpuEnabled = true;
      gpuDeviceReady = readyBefore;
      GPUAccelerationDialog dialog(frame_.get(), &devices_);
      const int result = RunModal(dialog, [&] {
        Tick(dialog, false);
        Press(dialog, "ID_OKBUTTON");
      });
      EXPECT_EQ(result, wxID_OK);
      EXPECT_FALSE(gpuEnabled.load());
      EXPECT_EQ(gpuDeviceReady.load(), readyBefore);
    }
  }
  // The fixture's record spans all four dialogs, two in each round.
  EXPECT_TRUE(devices_.selected.empty());
}

TEST_F(GpuDialog, ReopeningWhileEnabledStartsTickedWithTheFirstDevice) {
  gpuEnabled = true;
  GPUAccelerationDialog dialog(frame_.get(), &devices_);
  // The listing happens in the constructor, before the dialog is shown; OK then prepares device 0
  // without any other click.
  EXPECT_EQ(devices_.listings, 1);
  RunModal(dialog, [&] {
    EXPECT_TRUE(Find<wxCheckBox>(dialog, "ID_CHECKBOX1")->IsChecked());
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_DEVICESCHOICE")->GetSelection(), 0);
    EXPECT_EQ(Text(dialog, "ID_STATICTEXT5"), "First GPU");
    Press(dialog, "ID_OKBUTTON");
  });
  EXPECT_EQ(devices_.selected, std::vector<int>{0});
  EXPECT_TRUE(gpuDeviceReady.load());
}

TEST_F(GpuDialog, OnPoclOkPreparesARealDevice) {
  if (std::getenv("POCL_CACHE_DIR") == nullptr) {
    // Static, so that the directory lasts as long as the environment variable that names it. A
    // cache directory set from outside is kept.
    static testsupport::TempDir cache;
    setenv("POCL_CACHE_DIR", cache.path().c_str(), 1);
  }
  testsupport::TempDir logDirectory;
  const wxString previous = wxGetCwd();
  // Files written by relative path while the filter works land in the temporary directory.
  ASSERT_TRUE(wxSetWorkingDirectory(logDirectory.path()));
  OpenCLFilter filter;
  // Replaces the value from SetUp with the real outcome; without a usable OpenCL platform the test
  // fails here rather than being skipped.
  openClAvailable = filter.Initialize();
  ASSERT_TRUE(openClAvailable.load());
  GPUAccelerationDialog dialog(frame_.get(), &filter);
  RunModal(dialog, [&] {
    Tick(dialog, true);
    // The number of devices depends on the machine, so only a minimum is checked.
    EXPECT_GE(Find<wxChoice>(dialog, "ID_DEVICESCHOICE")->GetCount(), 1u);
    Press(dialog, "ID_OKBUTTON");
  });
  // The working directory belongs to the whole process, and it has to be left before logDirectory
  // is destroyed at the end of the test.
  wxSetWorkingDirectory(previous);
  EXPECT_TRUE(gpuDeviceReady.load());
  EXPECT_TRUE(filter.KernelsReady());
}

}  // namespace
