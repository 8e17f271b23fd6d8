// The desktop's event-sound choice, as GTK knows it.
#pragma once

#include "camera/shuttersound.h"

// Whether the desktop wants event sounds, and its sound theme. GTK holds
// both (from the session's settings daemon); when they cannot be read,
// sounds are on with the default theme.
EventSoundSettings DesktopEventSoundSettings();
