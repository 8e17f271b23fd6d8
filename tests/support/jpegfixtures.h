// JPEG files made with libjpeg in the tests, of the kinds cameras and
// editors write: every sampling and coding, and a camera's markers.
#pragma once

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <vector>

#include "imagefiles/freeimage.h"

namespace jpegfixtures {

using Bytes = std::vector<std::uint8_t>;

struct Marker {
  int code;
  Bytes body;
};

struct JpegSpec {
  const char* name = "";
  unsigned width = 0;
  unsigned height = 0;
  int sampling[3][2] = {{2, 2}, {1, 1}, {1, 1}};  // horizontal, vertical factor per component
  J_COLOR_SPACE space = JCS_YCbCr;
  int quality = 90;
  unsigned restartRows = 0;
  bool progressive = false;
  bool scanPerComponent = false;  // sequential, one scan for each component
  bool arithmetic = false;
  bool optimize = false;
  bool takenOn = true;  // whether the decoder takes the file on
};

// A spec with the given sampling factors per component.
JpegSpec Spec(const char* name, unsigned width, unsigned height, const int (&sampling)[3][2]);

// The file's bytes: a noisy picture with edges and gradients, so that every
// kind of coefficient occurs, long Huffman codes included; 300 x 240 dpi.
Bytes MakeJpeg(const JpegSpec& spec, const std::vector<Marker>& markers = {});

// A camera's markers: Exif (make, model, an orientation of a quarter turn,
// an exposure time, a JPEG thumbnail), an ICC profile of 256 bytes, XMP,
// IPTC with a caption, and a comment.
std::vector<Marker> CameraMarkers();

// What FreeImage's own JPEG writer writes for the bitmap at `quality`;
// empty when it refuses.
Bytes FreeImageJpegBytes(FIBITMAP* bitmap, int quality);

}  // namespace jpegfixtures
