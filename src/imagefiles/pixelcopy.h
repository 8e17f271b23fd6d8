// Row-by-row pixel copies between FreeImage bitmaps and toolkit images, and
// the conversion of any bitmap FreeImage loads into one whose pixels those
// copies understand. FreeImageToWxImage and WxImageToFreeImage, declared in
// imagedata.h, are built on these.
#pragma once

#include "imagefiles/freeimage.h"

class wxImage;

// True for the bitmaps the copies read and write directly: 24- or 32-bit
// standard RGB(A), FreeImage's native byte order.
bool IsStandardRgbBitmap(FIBITMAP* bitmap);

// bitmap itself when it is already standard RGB; otherwise a new 24-bit
// bitmap with its colours and metadata (palettised, greyscale, 16-bit 5-6-5,
// 16 bits per channel, integer, floating-point and HDR bitmaps). Null when
// the conversion fails (memory) or the bitmap has no pixels.
FIBITMAP* ToStandardRgbBitmap(FIBITMAP* bitmap);

// Copies the image's pixels into a standard bitmap of the same size,
// flipping the rows; a 32-bit bitmap keeps its alpha. False, with nothing
// copied, when the sizes differ or the bitmap is not standard.
bool CopyImageIntoBitmap(const wxImage& image, FIBITMAP* bitmap);

// The toolkit's image buffer holds width*height*3 bytes counted in int.
bool FitsToolkitImage(unsigned width, unsigned height);
