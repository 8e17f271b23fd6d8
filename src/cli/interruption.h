// quenlor-cli on SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed
// terminal): it ends at once, silently, with 128 + the signal's number as
// a shell reports a process that a signal ended, and leaves no temporary
// file of an unfinished write behind; a file it was replacing stays as it
// was.
#pragma once

#include "imagefiles/bitmapfiles.h"

// Must run before any other thread starts: the signals are blocked here
// and every later thread inherits that, so that only a thread of this
// function's own receives them and cleans up there, outside any signal
// handler. toolkit (null: none) has writes of its own to abandon. A signal
// that the process ignores (nohup) stays ignored.
void EndCleanlyOnInterruption(const ToolkitCodec* toolkit);
