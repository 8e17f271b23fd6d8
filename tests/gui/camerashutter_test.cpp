// The shutter sound of "Capture", heard through a default ALSA device that
// writes what it plays into a file (ALSA_CONFIG_PATH points ALSA at it), and
// the desktop's switch for event sounds as GTK holds it.
#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>

#include "camera/cameracapturedialog.h"
#include "camera/desktopsounds.h"
#include "framefixture.h"
#include "support/framesequence.h"
#include "support/guitestsupport.h"
#include "support/testsupport.h"

namespace {

// GTK's settings object, reached as the program reaches it: the toolkit
// installs no GTK headers. value is a gboolean (int) or a text.
template <typename Value>
void SetDesktopSetting(const char* name, Value value) {
  using SettingsGetter = void* (*)();
  using PropertySetter = void (*)(void*, const char*, ...);
  const auto getSettings =
      reinterpret_cast<SettingsGetter>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  const auto setProperties = reinterpret_cast<PropertySetter>(dlsym(RTLD_DEFAULT, "g_object_set"));
  ASSERT_NE(getSettings, nullptr);
  ASSERT_NE(setProperties, nullptr);
  setProperties(getSettings(), name, value, nullptr);
}

class CameraShutterTest : public ::testing::Test {
 protected:
  CameraShutterTest() {
    const std::string configuration = folder.File("asound.conf");
    std::ofstream(configuration) << "pcm.!default { type file slave.pcm { type null } file \""
                                 << recording() << "\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", configuration.c_str(), 1);
    cameras.Add(0, camtest::WriteFrameSequence(folder.path(), 20, 40, 30));
    SetDesktopSetting("gtk-enable-event-sounds", 1);
  }
  ~CameraShutterTest() override {
    unsetenv("ALSA_CONFIG_PATH");
    SetDesktopSetting("gtk-enable-event-sounds", 1);
  }

  std::string recording() const { return folder.File("played.raw"); }
  long RecordedBytes() const {
    std::ifstream in(recording(), std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
  }
  // Waits until the recording stops growing (or 10 s pass).
  long SettledRecording() const {
    long previous = -2;
    for (int i = 0; i < 100; ++i) {
      wxMilliSleep(100);
      const long now = RecordedBytes();
      if (now == previous && (now > 0 || i >= 5)) break;
      previous = now;
    }
    return RecordedBytes();
  }
  // One capture of the first frame into the test's folder.
  void Capture() {
    CameraCaptureDialog dialog(
        parent.get(), [this](const wxString&) { return ++photos, true; }, cameras.Opener());
    dialog.Show();
    ASSERT_TRUE(guitest::YieldUntil([&] { return dialog.currentFrame() != nullptr; }));
    wxCommandEvent click(wxEVT_BUTTON, dialog.CaptureButton->GetId());
    click.SetEventObject(dialog.CaptureButton);
    dialog.CaptureButton->GetEventHandler()->ProcessEvent(click);
  }

  frametest::FreshWorkingDirectory workingDirectory;  // where the photographs go
  testsupport::TempDir folder;
  camtest::FakeCameras cameras;
  guitest::ModalDialogRecorder messages;
  guitest::ShownFrame parent;
  int photos = 0;
};

TEST_F(CameraShutterTest, CapturePlaysTheShutterWhenTheDesktopWantsEventSounds) {
  Capture();
  EXPECT_EQ(photos, 1);
  // The theme's shutter lasts well over a tenth of a second: more than
  // 10000 bytes at any rate and sample format.
  EXPECT_GT(SettledRecording(), 10000);
  EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CameraShutterTest, CaptureIsSilentWhenTheDesktopSwitchedEventSoundsOff) {
  SetDesktopSetting("gtk-enable-event-sounds", 0);
  EXPECT_FALSE(DesktopEventSoundSettings().enabled);
  Capture();
  EXPECT_EQ(photos, 1);
  EXPECT_EQ(SettledRecording(), -1);
  EXPECT_TRUE(messages.shown().empty());
}

TEST(DesktopEventSounds, FollowTheDesktopsSwitchAndTheme) {
  SetDesktopSetting("gtk-enable-event-sounds", 0);
  SetDesktopSetting("gtk-sound-theme-name", "ocean");
  EventSoundSettings settings = DesktopEventSoundSettings();
  EXPECT_FALSE(settings.enabled);
  EXPECT_EQ(settings.themeName, "ocean");
  SetDesktopSetting("gtk-enable-event-sounds", 1);
  SetDesktopSetting("gtk-sound-theme-name", "freedesktop");
  settings = DesktopEventSoundSettings();
  EXPECT_TRUE(settings.enabled);
  EXPECT_EQ(settings.themeName, "freedesktop");
}

}  // namespace
