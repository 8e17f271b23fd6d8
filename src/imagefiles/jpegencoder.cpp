#include <algorithm>
#include <new>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/jpegcodec.h"
#include "imagefiles/jpeglibsupport.h"
#include "imagefiles/memorystreams.h"

namespace {

// libjpeg's output appended to a vector. libjpeg's calls must not meet an
// exception, so running out of memory becomes libjpeg's own error.
struct VectorDestination {
  jpeg_destination_mgr manager;
  std::vector<std::uint8_t>* out = nullptr;
  std::size_t reserve = 0;  // bytes the first buffer holds
};

bool GrowTo(std::vector<std::uint8_t>* out, std::size_t size) {
  try {
    out->resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void StartDestination(j_compress_ptr info) {
  auto* self = reinterpret_cast<VectorDestination*>(info->dest);
  const std::size_t used = self->out->size();
  if (!GrowTo(self->out, used + self->reserve)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  self->manager.next_output_byte = self->out->data() + used;
  self->manager.free_in_buffer = self->reserve;
}

// Called when the whole buffer is full.
boolean GrowDestination(j_compress_ptr info) {
  auto* self = reinterpret_cast<VectorDestination*>(info->dest);
  const std::size_t used = self->out->size();
  if (!GrowTo(self->out, used * 2)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  self->manager.next_output_byte = self->out->data() + used;
  self->manager.free_in_buffer = used;
  return TRUE;
}

void EndDestination(j_compress_ptr info) {
  auto* self = reinterpret_cast<VectorDestination*>(info->dest);
  self->out->resize(self->out->size() - self->manager.free_in_buffer);
}

// The bytes FreeImage's writer puts out for a bitmap of the same width,
// one row high, with the bitmap's attachments: its markers are those it
// writes for the bitmap itself.
bool WriterFileForOneRow(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* file) {
  const OwnedBitmap row(FreeImage_Allocate(static_cast<int>(FreeImage_GetWidth(bitmap)), 1, 24,
                                           FreeImage_GetRedMask(bitmap), FreeImage_GetGreenMask(bitmap),
                                           FreeImage_GetBlueMask(bitmap)));
  if (!row || !CopyBitmapAttachments(bitmap, row.get())) return false;
  EncodedBytes encoded(64 << 10);
  FreeImageIO io = EncodedBytes::Io();
  if (!FreeImage_SaveToHandle(FIF_JPEG, row.get(), &io, static_cast<fi_handle>(&encoded), quality)) return false;
  try {
    file->assign(encoded.data(), encoded.data() + encoded.size());
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A marker segment of a JPEG file: its code and its body.
struct Segment {
  int code;
  const std::uint8_t* body;
  unsigned length;
};

// The segments between the start of the file and its first table or frame:
// the JFIF, Exif, ICC, IPTC and XMP markers, comments and thumbnail.
bool MarkersBeforeTables(const std::vector<std::uint8_t>& file, std::vector<Segment>* segments) {
  if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return false;  // the start marker
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const int code = file[at + 1];
    if (code != JPEG_COM && (code < JPEG_APP0 || code > JPEG_APP0 + 15)) return true;
    const unsigned length = (unsigned(file[at + 2]) << 8) | file[at + 3];
    if (length < 2 || at + 2 + length > file.size()) return false;
    segments->push_back({code, &file[at + 4], length - 2});
    at += 2 + length;
  }
  return false;
}

// One libjpeg pass over the bitmap with the settings of FreeImage's writer
// for `quality` (libjpeg's defaults and the quality with baseline tables),
// the markers written before the tables. Appends to *out; false on an error.
bool Compress(FIBITMAP* bitmap, int quality, const std::vector<Segment>& markers, std::vector<std::uint8_t>* out) {
  const unsigned width = FreeImage_GetWidth(bitmap);
  const unsigned height = FreeImage_GetHeight(bitmap);
  const BYTE* bits = FreeImage_GetBits(bitmap);
  const unsigned pitch = FreeImage_GetPitch(bitmap);
  JpegErrorTrap trap;
  jpeg_compress_struct info;
  VectorDestination destination;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  destination.out = out;
  // About a sixth of the raw pixels at the usual qualities; grown if not.
  destination.reserve = std::max<std::size_t>(64 << 10, std::size_t(pitch) * height / 6);
  destination.manager.init_destination = StartDestination;
  destination.manager.empty_output_buffer = GrowDestination;
  destination.manager.term_destination = EndDestination;
  info.dest = &destination.manager;
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  // FreeImage's writer swaps red and blue into a copy of each row; libjpeg
  // takes its byte order as it is.
  info.in_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.write_JFIF_header = FALSE;  // FreeImage's is among the markers
  jpeg_start_compress(&info, TRUE);
  for (const Segment& marker : markers) jpeg_write_marker(&info, marker.code, marker.body, marker.length);
  constexpr unsigned kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (info.next_scanline < height) {
    const unsigned at = info.next_scanline;
    const unsigned count = std::min(kRowsAtOnce, height - at);
    // FreeImage's rows run from the bottom of the image up.
    for (unsigned i = 0; i < count; ++i) {
      rows[i] = const_cast<BYTE*>(bits + std::size_t(height - 1 - (at + i)) * pitch);
    }
    jpeg_write_scanlines(&info, rows, count);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool EncodeJpeg(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* out) {
  if (bitmap == nullptr || out == nullptr || !FreeImage_HasPixels(bitmap) ||
      FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 24 || quality < 1 ||
      quality > 100) {
    return false;
  }
  std::vector<std::uint8_t> writerFile;
  std::vector<Segment> markers;
  try {
    if (!WriterFileForOneRow(bitmap, quality, &writerFile) || !MarkersBeforeTables(writerFile, &markers)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::size_t before = out->size();
  if (Compress(bitmap, quality, markers, out)) return true;
  out->resize(before);
  return false;
}
