// Grey and bilevel anymaps (PGM, PBM) from colour bitmaps.
//
// FreeImage's anymap writer chooses P6, P5 or P4 by the bitmap's depth
// alone, whatever the name says: a colour bitmap saved as "x.pgm" would
// hold colour P6 data. A name that asks for grey or black and white gets a
// copy of that depth instead, as other image tools write it.
#pragma once

#include "imagefiles/bitmapfiles.h"

// Whether format is PGM or PBM and bitmap has colour (24 or 32 bits).
bool AnymapNeedsFewerChannels(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap);

// For such a pair: an 8-bit grey copy for PGM, a 1-bit black-and-white one
// for PBM. Null when memory runs out.
OwnedBitmap AnymapCopy(FREE_IMAGE_FORMAT format, FIBITMAP* colour);
