// What FreeImage's JPEG reader attaches to a bitmap (metadata, ICC profile,
// resolution, Exif thumbnail) comes from the file's APPn and COM markers
// alone, and its header bitmap's size and depth from the frame's size and
// number of components. Its header-only load of the whole file starts the
// decompressor, which decodes every scan of a progressive file first; its
// header-only load of the markers followed by a stand-in frame of the same
// size and components, in one sequential scan, gives the same bitmap
// without a scan to decode.
#pragma once

#include <cstdint>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

// A JPEG file made of the APPn and COM markers that the decompressor has
// saved so far (jpeg_save_markers), in their order, and a baseline frame of
// the size and number of components of the decompressor's file, with one
// scan: libjpeg sees the same JFIF, Adobe and other markers, and FreeImage
// makes the same header bitmap of it. Throws std::bad_alloc.
std::vector<std::uint8_t> MarkersWithStandInImage(const jpeg_decompress_struct& info);
