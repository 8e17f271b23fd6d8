// The shutter sound of the camera dialog: the desktop sound theme's
// "camera-shutter" event, played through libcanberra. The program ships no
// sound file and writes none.
#pragma once

#include <string>

// What the desktop says about event sounds.
struct EventSoundSettings {
  bool enabled = true;
  // The sound theme's name; empty for libcanberra's default ("freedesktop").
  std::string themeName;
};

// Starts the shutter sound and returns at once. False when nothing plays:
// event sounds are switched off, there is no sound device or sound server,
// or the theme has no such sound. Nothing is ever reported to the user,
// neither in a window nor in the terminal.
bool PlayShutterSound(const EventSoundSettings& settings);
