// JPEG files read with exactly the bitmap of FreeImage's JPEG reader and
// written with exactly the bytes of its writer (save flags = quality), in
// less time, and every read judged by all that libjpeg warns of on the way.
//
// FreeImage's reader and writer hand libjpeg-turbo one row at a time, and
// swap red and blue in a pass of their own (the writer in a copy of each
// row). Both functions here run the same libjpeg-turbo with the same
// settings over FreeImage's rows in their own byte order, in one pass. The
// decoder gets the metadata, ICC profile, resolution and thumbnail that
// FreeImage's reader attaches from FreeImage itself, which reads them from
// the file's markers (jpegstandin.h); the encoder gets the markers that
// FreeImage's writer puts before the image from writing one row of the
// bitmap. What they do not take on they leave to FreeImage.
#pragma once

#include <cstdint>
#include <vector>

#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

// A JPEG file judged by every warning libjpeg gives while it reads the whole
// file (jpegwarnings.h), and decoded where it is sound.
struct JpegReading {
  FIBITMAP* bitmap = nullptr;  // a new bitmap, the caller's to unload; null when none
  // failure: EndsEarly or Corrupt where pixels were lost or made up (also
  // when the file is too short for the blocks its header claims, found
  // before any image-sized allocation: jpegheader.h), or OutOfMemory.
  // warning: what libjpeg read through without losing a pixel.
  ReadOutcome outcome;
  // Without a bitmap or a failure: whether the file is sound as far as
  // libjpeg tells, and FreeImage's reader is to make its bitmap (a kind of
  // file or flags not decoded here). False then means that libjpeg cannot
  // read the file at all: neither can FreeImage's reader, which runs it.
  bool forFreeImage = false;
};

// The file at path as FreeImage_Load(FIF_JPEG, path, flags) reads it, in a
// single decode also of a progressive file: the pixels of greyscale, colour
// and CMYK files with flags 0 (with every attachment), or with a size hint
// alone (flags >> 16: decoded at FreeImage's reduced scale, without the
// attachments), and with FIF_LOAD_NOPIXELS FreeImage's header bitmap, which
// decodes no scan and says nothing of damage. Other files and flags are
// judged here and left to FreeImage.
JpegReading ReadJpeg(const char* path, int flags);

// The file judged alone, from a pass over all its data at the smallest
// scale: a failure for damage as in ReadJpeg; else forFreeImage says
// whether libjpeg reads it to its end.
JpegReading JudgeJpeg(const char* path);

// ReadJpeg(path, 0)'s bitmap: a new bitmap equal to FreeImage_Load(FIF_JPEG,
// path, 0), or null.
FIBITMAP* DecodeJpeg(const char* path);

// Appends to *out the bytes that FreeImage_SaveToHandle(FIF_JPEG, bitmap,
// ..., quality) writes. False, with *out as it was, when the bitmap is not
// a 24-bit one with pixels, quality is not 1..100, or libjpeg or memory
// fails (an image too large for a JPEG file): the caller has FreeImage's
// writer try.
bool EncodeJpeg(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* out);
