// Cheap checks of an image file before any decoder runs.
//
// A few hundred bytes can claim an image of 100000 x 100000 pixels. The
// decoders allocate (and FreeImage clears) the whole bitmap before they read
// a single pixel, so such a file would cost tens of gigabytes, or fail
// somewhere deep inside a library, instead of giving a clear error. Files
// whose header claims more than the limits below are refused before any
// decoder sees them, and so are files whose structure is known to lead a
// reader of the image libraries outside its buffers (psdstructure.h,
// targastructure.h, pcxstructure.h, and bmpstructure.h for icons).
#pragma once

#include <cstdint>
#include <optional>

#include <wx/gdicmn.h>

#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

// Far beyond any camera or stitched panorama, and small enough that the
// toolkit's 3 bytes per pixel, which it counts in int, stay below 2^31.
constexpr std::uint64_t kMaxImagePixels = 250'000'000;
// Longer sides only make row sizes of wide pixel types overflow.
constexpr std::uint32_t kMaxImageSide = 1u << 20;

struct ImageHeaderSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size claimed by the header of the file at path, read as FreeImage
// would read it: the format by content, else by file name. Nothing when the
// format is unknown, its header cannot be read without decoding pixels, or
// it is a Targa file whose header check fails (targastructure.h).
// A claim, not what the file holds: see ReadSizeTheFileHolds.
std::optional<ImageHeaderSize> ReadImageHeaderSize(const char* path);

// Whether a claimed size stays within kMaxImagePixels and kMaxImageSide.
bool ImageSizeIsWithinLimits(const ImageHeaderSize& size);

// What the checks made before any decoder meets the file at path found:
// TooLarge when its header claims more than kMaxImagePixels pixels or a
// side longer than kMaxImageSide; EndsEarly when the file is too short for
// the pixels its header claims (claimedpixels.h) or its structure ends
// before its pixel data does; Corrupt when its structure is known to lead a
// reader outside its buffers or to a wrong picture. None otherwise,
// including when the header cannot be read: the decoders then give their
// own verdict.
ReadFailure CheckImageFileBeforeDecoding(const char* path);

// Whether CheckImageFileBeforeDecoding found nothing.
bool ImageFileIsAcceptable(const char* path);

// The size the header of the file at path claims, when it is within the
// limits and the file is long enough to hold it at its format's best
// compression: what decoding the file will cost, known before decoding.
// Nothing where the format has no such bound, or the file fails it.
std::optional<ImageHeaderSize> ReadSizeTheFileHolds(const char* path);

// The toolkit's reader that a file FreeImage could not read may go to, and
// is read with (never another, as the toolkit's own choice would try every
// reader whose signature check the file passes); wxBITMAP_TYPE_INVALID for
// none. Only files that ImageFileIsAcceptable, chosen by their content:
// - BMP files ("BM") whose header's size is within the limits and whose
//   structure is sound (bmpstructure.h): FreeImage refuses the V4 and V5
//   headers that image editors write by default, and 8-bit run lengths;
// - icons and mouse cursors whose structure is sound (bmpstructure.h);
//   FreeImage has no reader for cursors;
// - PNG, JPEG, TIFF and PCX files whose claimed size could be read and is
//   within the limits; JPEG files only when libjpeg reads them to their end
//   without losing a pixel (JudgeJpeg in jpegcodec.h).
//
// Each of the toolkit's readers was fuzzed on this path, behind FreeImage,
// and fed directly; those above survived, the BMP, icon and cursor readers
// only with the structural checks. The others stay out: the animated cursor
// reader asserts on frame indices beyond its frames; the anymap reader
// divides by the file's maximum value unchecked, skips leading comment lines
// by recursion, one level per line (a few megabytes of them exhaust the
// stack), and uses the image it failed to make; the GIF decoder decodes
// every frame up front at whatever size each claims, leaks, and crashes on
// some broken frames; the Targa reader reads outside its buffers; the XPM
// reader copies between overlapping buffers; the IFF reader divides by
// zero.
wxBitmapType ToolkitReaderFor(const char* path);

// Whether ToolkitReaderFor names a reader.
bool ToolkitMayReadFile(const char* path);
