// JPEG files read with exactly the bitmap of FreeImage's JPEG reader (load
// flags 0) and written with exactly the bytes of its writer (save flags =
// quality), in less time.
//
// FreeImage's reader and writer hand libjpeg-turbo one row at a time, and
// swap red and blue in a pass of their own (the writer in a copy of each
// row). Both functions here run the same libjpeg-turbo with the same
// settings over FreeImage's rows in their own byte order, in one pass, and
// leave everything but the pixels to FreeImage: the metadata, ICC profile,
// resolution and thumbnail that its reader attaches (from its header-only
// load), and the markers its writer puts before the image (from writing one
// row of the bitmap). What they do not take on they leave to FreeImage.
#pragma once

#include <cstdint>
#include <vector>

#include "imagefiles/freeimage.h"

// A new bitmap equal to FreeImage_Load(FIF_JPEG, path, 0), decoded as the
// file is read (no copy of the whole file in fresh memory first). Null when
// FreeImage's reader is to decide: the file does not end with the end
// marker (cut short, or with data after the image), is not 8-bit colour of
// three components, or libjpeg warns while reading it (damaged data); null
// too when the file cannot be opened, libjpeg fails or memory runs out.
FIBITMAP* DecodeJpeg(const char* path);

// Appends to *out the bytes that FreeImage_SaveToHandle(FIF_JPEG, bitmap,
// ..., quality) writes. False, with *out as it was, when the bitmap is not
// a 24-bit one with pixels, quality is not 1..100, or libjpeg or memory
// fails (an image too large for a JPEG file): the caller has FreeImage's
// writer try.
bool EncodeJpeg(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* out);
