// A filter run on the pixels of a FreeImage bitmap where they lie: what the
// command-line tool and "Filter all images" do with each file they load
// (bitmapfiles.h) before writing the same bitmap back. With the Standard
// Filter on the processor the image is read from and written to the bitmap
// itself, with no copy of it in another layout on the way.
#pragma once

#include "filters/filtersettings.h"
#include "filters/pixelrows.h"
#include "filters/progress.h"
#include "imagefiles/freeimage.h"

class PlaneSet;

// The rows of a standard bitmap (24 or 32 bits; standardbitmap.h):
// FreeImage's scanlines, bottom row first, in its byte order.
PixelRows BitmapRows(FIBITMAP* bitmap);

// Replaces the pixels of a standard bitmap by the result of FilterAndAdjust
// (filterjobs.h) on them, byte for byte, without a preview; a 32-bit
// bitmap keeps its alpha. planes may hold the Standard Filter's working
// memory (PlaneSet; null: each run allocates its own). False, with the
// pixels as they were, when the filter gave no image: aborted, memory ran
// out, a failed GPU run, or the Stack type.
bool FilterBitmapPixels(FIBITMAP* bitmap, FilterType type, const FilterSettings& settings,
                        ProgressReporter* reporter, PlaneSet* planes);
