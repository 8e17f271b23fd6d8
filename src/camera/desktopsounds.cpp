#include "camera/desktopsounds.h"

#include <dlfcn.h>

namespace {

// The toolkit runs on GTK but installs none of GTK's headers, and the two
// settings are all the program needs from it: the three C functions are
// looked up in the running process, which has GTK loaded. When they are
// missing the defaults stand.
using SettingsGetter = void* (*)();
using PropertyGetter = void (*)(void* object, const char* firstProperty, ...);
using TextFree = void (*)(void* text);

template <typename Function>
Function LookUp(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

EventSoundSettings DesktopEventSoundSettings() {
  EventSoundSettings result;
  const auto getSettings = LookUp<SettingsGetter>("gtk_settings_get_default");
  const auto getProperties = LookUp<PropertyGetter>("g_object_get");
  const auto freeText = LookUp<TextFree>("g_free");
  if (getSettings == nullptr || getProperties == nullptr || freeText == nullptr) {
    return result;
  }
  void* settings = getSettings();
  if (settings == nullptr) {
    return result;
  }
  int enabled = 1;  // a gboolean
  char* theme = nullptr;
  getProperties(settings, "gtk-enable-event-sounds", &enabled, "gtk-sound-theme-name", &theme,
                nullptr);
  result.enabled = enabled != 0;
  if (theme != nullptr) {
    result.themeName = theme;
    freeText(theme);
  }
  return result;
}
