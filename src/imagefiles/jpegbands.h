// JPEG files decoded and encoded in horizontal bands, one thread a band,
// with exactly the pixels that FreeImage's JPEG reader gives (load flags 0)
// and exactly the bytes that its JPEG writer writes (save flags = quality).
//
// FreeImage reads and writes a JPEG file on one thread, through its own
// calls per scanline, with a pass over the whole image to swap red and blue
// and, when it reads from memory, a copy call per byte: for a 12-megapixel
// photograph more than its codec's own work. Both functions here use the
// same libjpeg-turbo with FreeImage's settings, write the rows straight into
// FreeImage's bitmap in its byte order, and leave everything but the pixels
// to FreeImage: the metadata, ICC profile, resolution and thumbnail that its
// reader attaches (from its header-only load), and the markers its writer
// puts before the image (from writing a one-row bitmap with the same
// attachments). Whatever they do not take on they leave to FreeImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagefiles/freeimage.h"

// The processors that this process may run on.
unsigned UsableProcessors();

// How many bands a file of this size is decoded or encoded in: 1 (leave it
// to FreeImage) for small images, where threads cost more than they save.
unsigned JpegBandsFor(unsigned width, unsigned height);

// DecodeJpegInBands with JpegBandsFor's number of
// bands; null or false for a small image, as for any other they leave to
// FreeImage.
FIBITMAP* DecodeLargeJpeg(const std::uint8_t* file, std::size_t size);

// A new bitmap equal to FreeImage_LoadFromMemory(FIF_JPEG, file, 0), from
// `bands` libjpeg-turbo decoders (fewer when the image has fewer rows of
// blocks), each of which skips to its band and decodes it. Null when the
// file is not a JPEG that this takes on: one Huffman-coded scan of 8-bit
// YCbCr, chroma at full size or halved across or down, within libjpeg's
// limits, and read without a warning (damaged data); FreeImage's reader
// decides then. Null too when memory runs out.
FIBITMAP* DecodeJpegInBands(const std::uint8_t* file, std::size_t size, unsigned bands);
