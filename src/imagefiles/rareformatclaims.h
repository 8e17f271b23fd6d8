// What the less common formats that FreeImage reads can hold, for
// claimedpixels.h: each is checked from its own header, and the file's
// length, without decoding.
#pragma once

#include <cstdio>

#include "imagefiles/claimedpixels.h"

// DirectDraw surfaces: uncompressed, or in DXT blocks of 4 x 4 pixels.
ClaimCheck CheckDdsClaim(std::FILE* file);

// Sun raster files: uncompressed rows, or their byte-run encoding.
ClaimCheck CheckSunRasterClaim(std::FILE* file);

// Radiance HDR files: at least one pixel's four bytes a scanline, however
// the rest of the line is run-length encoded.
ClaimCheck CheckRadianceClaim(std::FILE* file);

// Portable float maps: uncompressed floats.
ClaimCheck CheckFloatMapClaim(std::FILE* file);
