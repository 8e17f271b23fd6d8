// A rectangle of an image as the zoom shows it, made without scaling the
// whole image.
//
// The view shows a photo as wxImage::Scale at normal quality would scale it
// whole, but scaling a 24-megapixel photo whole to 500 % takes seconds and
// gigabytes, and beyond 32767 pixels a side no surface can hold the result.
// So the view scales, on each paint, only the rectangle it paints, picking
// the very source pixels that the whole-image scaling picks:
//   - the same size: the pixels themselves;
//   - both sides shrunk by whole factors (2268 to 1134): the truncated mean
//     of each factor x factor block, as the toolkit's ShrinkBy does;
//   - anything else: nearest neighbour in 16.16 fixed point, destination
//     column i taking source column (i * ((W << 16) / w)) >> 16, so at 500 %
//     column 5 still shows source column 0, as the toolkit draws it.
// Positions are 64-bit throughout: zoomed images far beyond 2^31 bytes are
// fine, since none is ever made whole. Display-free.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace imageview {

// The source index that each destination index in [first, first + count)
// shows when a side of `from` pixels is scaled to `to` pixels by nearest
// neighbour (both above 0).
std::vector<std::uint32_t> NearestSourceIndices(std::uint32_t from, std::uint32_t to,
                                                std::uint32_t first, std::uint32_t count);

// The pixels of `area` of image.Scale(zoomedWidth, zoomedHeight,
// wxIMAGE_QUALITY_NORMAL): the same bytes, the same alpha and mask colour.
// area is clipped to the zoomed size; the result has the clipped size, and
// is not valid when nothing remains, the image is not valid, a zoomed side
// is 0, or memory runs out.
wxImage ZoomedArea(const wxImage& image, int zoomedWidth, int zoomedHeight, const wxRect& area);

}  // namespace imageview
