// JPEG files written with exactly the bytes of FreeImage's JPEG writer (save
// flags = quality), in about half its time.
//
// FreeImage's writer hands libjpeg-turbo one row at a time, each copied
// and its red and blue swapped first. This writes FreeImage's own markers
// for the bitmap (JFIF, Exif, ICC profile, IPTC, XMP, comments and
// thumbnail, taken from what FreeImage writes for one row of it), then has
// the same libjpeg-turbo, with the same settings, take FreeImage's rows as
// they are, in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "imagefiles/freeimage.h"

// Appends to *out the bytes that FreeImage_SaveToHandle(FIF_JPEG, bitmap,
// ..., quality) writes. False, with *out as it was, when the bitmap is not
// a 24-bit one with pixels, quality is not 1..100, or libjpeg or memory
// fails (an image too large for a JPEG file): the caller has FreeImage's
// writer try.
bool EncodeJpeg(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* out);
