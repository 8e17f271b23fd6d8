#include "imagefiles/jpegstandin.h"

#include <algorithm>

namespace {

void PutMarker(std::vector<std::uint8_t>& out, int code, const std::vector<std::uint8_t>& body) {
  const std::size_t length = body.size() + 2;
  out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<std::uint8_t> MarkersWithStandInImage(const jpeg_decompress_struct& info) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};  // start of image
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    const std::size_t length = marker->data_length + 2;
    out.insert(out.end(), {0xFF, marker->marker, static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), marker->data, marker->data + marker->data_length);
  }
  // One table of each kind, a baseline frame of the file's size, and one
  // scan of all components, whose data a header-only load never reads: a
  // block of zeros each, which these Huffman tables code in a bit each (a
  // DC difference of size 0, an end of block).
  const int components = std::clamp(info.num_components, 1, MAX_COMPS_IN_SCAN);
  std::vector<std::uint8_t> quantisation = {0};
  quantisation.insert(quantisation.end(), DCTSIZE2, 1);
  PutMarker(out, 0xDB, quantisation);
  const unsigned width = std::min<JDIMENSION>(info.image_width, 0xFFFF);
  const unsigned height = std::min<JDIMENSION>(info.image_height, 0xFFFF);
  std::vector<std::uint8_t> frame = {8,
                                     static_cast<std::uint8_t>(height >> 8),
                                     static_cast<std::uint8_t>(height & 0xFF),
                                     static_cast<std::uint8_t>(width >> 8),
                                     static_cast<std::uint8_t>(width & 0xFF),
                                     static_cast<std::uint8_t>(components)};
  for (int c = 0; c < components; ++c) frame.insert(frame.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0});
  PutMarker(out, 0xC0, frame);
  std::vector<std::uint8_t> tables;
  for (std::uint8_t tableClass : {0x00, 0x10}) {
    tables.push_back(tableClass);          // class, table 0
    tables.push_back(1);                   // one code of one bit
    tables.insert(tables.end(), 15, 0);    // none longer
    tables.push_back(0);                   // for symbol 0
  }
  PutMarker(out, 0xC4, tables);
  std::vector<std::uint8_t> scan = {static_cast<std::uint8_t>(components)};
  for (int c = 0; c < components; ++c) scan.insert(scan.end(), {static_cast<std::uint8_t>(c + 1), 0});
  scan.insert(scan.end(), {0, 63, 0});
  PutMarker(out, 0xDA, scan);
  // Two zero bits a block, the byte filled up with ones.
  out.push_back(static_cast<std::uint8_t>(0xFF >> (2 * components)));
  out.insert(out.end(), {0xFF, JPEG_EOI});
  return out;
}
