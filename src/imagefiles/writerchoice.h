// Which writer takes an image under a file name: the choice that
// SaveStandardBitmap makes (bitmapfiles.h), told before there is an image,
// so that a name that nothing can write is refused before any work.
// Without the window toolkit: the command-line tool asks this at every
// start, and loads the toolkit only when a file needs its writers.
#pragma once

#include "imagefiles/freeimage.h"

// The toolkit's writers, chosen by the lower-cased ending of the name
// (".jpg", ".png", ".bmp", ".pnm", ".tiff", ".pcx", ".xpm"): the fallback
// for the names that FreeImage cannot write. ".jpeg", ".tif" and ".gif"
// have none.
enum class ToolkitWriter { None, Jpeg, Png, Bmp, Pnm, Tiff, Pcx, Xpm };
ToolkitWriter ToolkitWriterFor(const char* path);

enum class WriterChoice {
  FreeImage,         // FreeImage's writer for the extension takes a 24-bit image
  Toolkit,           // FreeImage cannot; the toolkit's writer for the name can
  UnknownExtension,  // no writer knows the extension, or there is none
  NotWritable,       // a known format that neither writes from a 24-bit image
};

// The writer that a standard bitmap saved under path would get, with or
// without the toolkit's writers as the fallback.
WriterChoice StandardBitmapWriterFor(const char* path, bool toolkitFallback);
