#include "camera/shuttersound.h"

#include <alsa/asoundlib.h>
#include <canberra.h>

#include "buildconfig.h"

namespace {

// ALSA prints a paragraph to stderr for every device it cannot open, a
// machine without a sound card being the common case. A missing sound is
// not worth a word, so its messages go nowhere. Nothing else in the program
// uses ALSA.
void IgnoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/,
                       int /*error*/, const char* /*format*/, ...) {}

// One libcanberra context for the whole run, never destroyed: a sound plays
// on in the sound back end's own thread after Play returned, and destroying
// the context unloads that back end's module under the running thread, which
// crashed the program when it quit within a second of a capture. The system
// takes the context back with the process.
class SoundContext {
 public:
  SoundContext() {
    snd_lib_error_set_handler(IgnoreAlsaMessage);
    if (ca_context_create(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, QUENLOR_PRODUCT_NAME, nullptr);
  }
  SoundContext(const SoundContext&) = delete;
  SoundContext& operator=(const SoundContext&) = delete;

  ca_context* get() const { return context_; }

 private:
  ca_context* context_ = nullptr;
};

}  // namespace

bool PlayShutterSound(const EventSoundSettings& settings) {
  if (!settings.enabled) {
    return false;
  }
  static SoundContext context;
  if (context.get() == nullptr) {
    return false;
  }
  int result = CA_SUCCESS;
  if (settings.themeName.empty()) {
    result = ca_context_play(context.get(), 0, CA_PROP_EVENT_ID, "camera-shutter", nullptr);
  } else {
    result = ca_context_play(context.get(), 0, CA_PROP_EVENT_ID, "camera-shutter",
                             CA_PROP_CANBERRA_XDG_THEME_NAME, settings.themeName.c_str(),
                             nullptr);
  }
  return result == CA_SUCCESS;
}
