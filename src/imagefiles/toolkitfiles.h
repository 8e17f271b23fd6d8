// The toolkit's own image readers and writers: the fallback for the files
// that FreeImage cannot read or write.
#pragma once

#include <wx/image.h>

#include "imagefiles/bitmapfiles.h"

// The file at path through the one toolkit reader that ToolkitReaderFor
// names for it (imageguard.h); not valid (IsOk() false) when it names none
// or that reader fails, and when the file ends before its last row
// (cutfiles.h), which outcome (may be null) then says.
wxImage LoadWithToolkit(const char* path, ReadOutcome* outcome = nullptr);

// Writes image with the toolkit's writer that the lower-cased name's ending
// chooses (.jpg with the quality, .png, .bmp, .pnm, .tiff, .pcx, .xpm),
// completely or not at all (safefile.h). False for any other name or a
// failed write.
bool SaveWithToolkit(wxImage& image, const char* path, int quality);

// The two above for bitmaps, as this process's ToolkitCodec.
const ToolkitCodec& InProcessToolkitCodec();
