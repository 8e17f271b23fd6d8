// Whether a file is long enough for the pixels its header claims.
//
// A header of a few bytes can claim an image of 15000 x 16000 pixels; the
// readers allocate the whole bitmap from that claim before they read a
// pixel, and some then make up the rows they never find. No format packs
// pixels beyond its best compression, so a file shorter than that for its
// claim lost its data, or never had it: it is refused as damaged before any
// image-sized allocation. Uncompressed data has an exact length; run-length
// and LZW codes, deflate (at most 1032 bytes from 2 bits) and Huffman-coded
// JPEG (at least a bit per block in the first scan) have a best ratio, and
// a TIFF file lists where each of its strips lies (tiffstructure.h).
// Formats whose data can legitimately stand for any number of pixels in a
// few bytes (a BMP's run-length "delta", a GIF's background) are bounded by
// the data they do have to carry.
#pragma once

#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

struct ClaimCheck {
  // EndsEarly: too short for what its header claims; Corrupt: its layout
  // contradicts itself (see CheckBmpLayout); None otherwise.
  ReadFailure failure = ReadFailure::None;
  // Whether the format's bound was checked at all: only then does the
  // header's size say what decoding the file will cost.
  bool bounded = false;
};

// The check for the file at path read as format (FreeImage's choice).
ClaimCheck CheckClaimedPixels(const char* path, FREE_IMAGE_FORMAT format);
