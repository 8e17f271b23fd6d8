// The bitmaps that the program's pixel code reads and writes directly, and
// the conversion of any bitmap FreeImage loads into one of them. No toolkit
// image is involved here (see pixelcopy.h for the copies to and from one).
#pragma once

#include "imagefiles/freeimage.h"

// True for the bitmaps the copies read and write directly: 24- or 32-bit
// standard RGB(A), FreeImage's native byte order.
bool IsStandardRgbBitmap(FIBITMAP* bitmap);

// bitmap itself when it is already standard RGB; otherwise a new 24-bit
// bitmap with its colours and metadata (palettised, greyscale, 16-bit 5-6-5,
// 16 bits per channel, integer, floating-point and HDR bitmaps). Null when
// the conversion fails (memory) or the bitmap has no pixels.
FIBITMAP* ToStandardRgbBitmap(FIBITMAP* bitmap);

// The toolkit's image buffer holds width*height*3 bytes counted in int.
bool FitsToolkitImage(unsigned width, unsigned height);
