// The header and a structural check of BMP files, and of icons and mouse
// cursors, whose images are BMP data without the file header, read without
// FreeImage.
//
// FreeImage reads only the Windows 3 and OS/2 headers, and not even those
// with 8-bit run-length data; the toolkit's reader takes the V4 and V5
// headers that image editors write by default, and run lengths. Files that
// FreeImage refuses go to the toolkit's reader, so their claimed size is
// checked from the header here, as FreeImage's header-only load does for the
// files it reads, and their structure is checked where the toolkit's reader
// trusts it: its run-length decoder follows a "delta" escape, or a run,
// beyond the last row or the end of a row and writes outside the image, and
// a header with no rows, no columns or a negative width makes it use the
// image it could not create. Its icon and cursor readers hand each image to
// the same code.
#pragma once

#include <cstdint>
#include <optional>

#include "imagefiles/readoutcome.h"

struct BmpHeader {
  std::uint32_t headerSize = 0;  // 12 (OS/2 1.x), 16..64 (OS/2 2.x), 40, 52, 56, 108 (V4), 124 (V5)
  std::uint32_t width = 0;       // magnitude of the signed value
  std::uint32_t height = 0;      // magnitude: negative heights mean top row first
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, ...
  bool topDown = false;           // a negative height
  bool negativeWidth = false;     // not allowed by the format
  std::uint32_t dataOffset = 0;   // where the pixel data starts, from the file header
  std::uint32_t coloursUsed = 0;  // palette entries; 0: as many as the bits per pixel can index
};

constexpr std::uint32_t kBmpRle8 = 1;
constexpr std::uint32_t kBmpRle4 = 2;
constexpr std::uint32_t kBmpBitFields = 3;

// The header of the file at path when it starts with "BM" and a complete
// info header of a known size; nothing otherwise.
std::optional<BmpHeader> ReadBmpHeader(const char* path);

// What the layout of the BMP file at path says before any reader meets it:
// Corrupt when its pixels are said to start inside its own header (a
// reader would take header bytes for pixels: a shifted picture, colours
// rotated), or its run-length codes write outside the image; EndsEarly when
// the file is too short for the rows its header claims (the padding of the
// last row may be missing: no pixel is lost) or its run-length codes end
// before the last row. None for sound files, for compressions whose length
// cannot be told from the header, and for files that are no BMP.
ReadFailure CheckBmpLayout(const char* path);

// False when the BMP file at path claims no columns, no rows or a negative
// width, or has run-length data (RLE8 or RLE4) that would write outside the
// image: a run, a literal stretch or a delta that reaches past the end of a
// row or beyond the last row, data that starts past the end of the file,
// run lengths with a bit depth other than theirs (8 for RLE8, 4 for RLE4) or
// stored top row first (which the format does not allow). Data that ends
// early is sound: the rows not reached stay empty. False as well when the
// pixel data would start inside the info header or the palette: the
// toolkit's reader reads the palette the header announces and takes the
// pixels from where it ends, not from the offset. True for other sound
// files and for files that are no BMP.
bool BmpStructureIsSound(const char* path);

// What is wrong with an icon (.ico: reserved 0, type 1) or mouse cursor
// file (.cur: type 2) at path, judged as FreeImage's icon reader and the
// toolkit's readers would meet it. Each image is either a PNG file, whose
// header must be readable and claim a size within the image limits, or BMP
// data, which must start with an info header of a known size that claims
// columns, at least two rows (colours and mask), no negative size, one
// plane, 1, 4, 8, 16, 24 or 32 bits per pixel, rows stored uncompressed
// (or with bit fields), and a size within the limits (kMaxImagePixels, kMaxImageSide);
// and its header, palette, colours and mask (32-bit images may leave the
// mask out) must fit in the directory entry's byte count. FreeImage reads
// the rows at whatever bit count the header claims into a bitmap made for
// one it knows, and ignores planes and compression.
// EndsEarly when a directory entry or an image's data lies past the end of
// the file, TooLarge when an image claims more than the limits, Corrupt for
// the other faults; None for sound files and for files that are neither.
ReadFailure IconStructureFault(const char* path);

// Whether IconStructureFault finds nothing wrong.
bool IconStructureIsSound(const char* path);
