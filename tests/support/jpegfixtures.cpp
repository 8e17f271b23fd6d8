/*
 * Builds JPEG files in memory, with pixels computed from their coordinates so that no image has to
 * be stored and the same spec gives the same picture. MakeJpeg turns a spec into compressor
 * settings, writes the markers it is handed, then the rows. CameraMarkers assembles marker bodies
 * byte by byte for it, and calls MakeJpeg itself for the thumbnail inside the Exif block.
 * FreeImageJpegBytes takes the other route, through FreeImage's writer.
 */
#include "support/jpegfixtures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace jpegfixtures {

// Only the pointer to the name is kept, so the text must outlive the spec, as a literal does.
// Fields not set here keep the defaults of JpegSpec.
JpegSpec Spec(const char* name, unsigned width, unsigned height, const int (&sampling)[3][2]) {
  JpegSpec spec;
  spec.name = name;
  spec.width = width;
  spec.height = height;
  for (int c = 0; c < 3; ++c) {
    spec.sampling[c][0] = sampling[c][0];
    spec.sampling[c][1] = sampling[c][1];
  }
  return spec;
}

namespace {

// Mixes hashed noise (0 to 127) with half of a pattern of 37 x 23 tiles and ramps. The pattern
// runs from 60 to 233, so samples lie between 30 and 243.
std::uint8_t Sample(unsigned x, unsigned y, unsigned channel) {
  std::uint32_t h = x * 0x9E3779B1u ^ (y + 77 * channel) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  const unsigned base = ((x / 37 + y / 23) % 2 == 0 ? 60 : 170) + (x + 2 * y + 50 * channel) % 64;
  return static_cast<std::uint8_t>(std::min(255u, base / 2 + (h & 0x7F)));
}

}  // namespace

Bytes MakeJpeg(const JpegSpec& spec, const std::vector<Marker>& markers) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  const int channels = spec.space == JCS_GRAYSCALE ? 1 : spec.space == JCS_CMYK ? 4 : 3;
  info.image_width = spec.width;
  info.image_height = spec.height;
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 4 ? JCS_CMYK : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. Choosing the file's
  // colour space then resets the sampling factors, which is why they are filled in after it.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, spec.space);
  jpeg_set_quality(&info, spec.quality, TRUE);
  // Grey uses only the first pair of factors; a fourth component keeps what the colour space gave
  // it.
  for (int c = 0; c < info.num_components && c < 3; ++c) {
    info.comp_info[c].h_samp_factor = spec.sampling[c][0];
    info.comp_info[c].v_samp_factor = spec.sampling[c][1];
  }
  info.restart_in_rows = static_cast<int>(spec.restartRows);
  info.arith_code = spec.arithmetic ? TRUE : FALSE;
  info.optimize_coding = spec.optimize ? TRUE : FALSE;
  info.density_unit = 1;
  info.X_density = 300;
  info.Y_density = 240;
  if (spec.progressive) jpeg_simple_progression(&info);
  // The compressor keeps a pointer to this array, so it has to live until compression is finished.
  jpeg_scan_info scans[MAX_COMPONENTS];
  if (spec.scanPerComponent) {
    for (int c = 0; c < info.num_components; ++c) scans[c] = jpeg_scan_info{1, {c, 0, 0, 0}, 0, 63, 0, 0};
    info.scan_info = scans;
    info.num_scans = info.num_components;
  }
  jpeg_start_compress(&info, TRUE);
  // libjpeg accepts extra markers only between the start of compression and the first row.
  for (const Marker& marker : markers) {
    jpeg_write_marker(&info, marker.code, marker.body.data(), static_cast<unsigned>(marker.body.size()));
  }
  std::vector<JSAMPLE> row(std::size_t(spec.width) * channels);
  while (info.next_scanline < info.image_height) {
    for (unsigned x = 0; x < spec.width; ++x) {
      for (int c = 0; c < channels; ++c) row[x * channels + c] = Sample(x, info.next_scanline, c);
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer's address and size are final only after jpeg_finish_compress. libjpeg leaves the
  // buffer to the caller, so it is copied and then freed here.
  Bytes file(out, out + size);
  std::free(out);
  return file;
}

namespace {

// Low byte first, to match the 'I', 'I' at the start of the TIFF data: 0x0112 becomes 12 01.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// One directory entry of 12 bytes. A value too long for the last four bytes is stored elsewhere
// and its offset given instead.
void Entry(Bytes& b, unsigned tag, unsigned type, unsigned count, unsigned value) {
  Put16(b, tag);
  Put16(b, type);
  Put32(b, count);
  Put32(b, value);
}

// An Exif block as cameras write it: make, model and orientation, an Exif
// directory with the exposure time, and a JPEG thumbnail.
Bytes ExifBlock() {
  const Bytes thumbnail = MakeJpeg(Spec("thumbnail", 40, 30, {{2, 2}, {1, 1}, {1, 1}}));
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  // IFD0 at 8: 4 entries; Exif IFD, strings and IFD1 follow.
  const unsigned ifd0 = 8, ifd0Size = 2 + 4 * 12 + 4;
  // Offsets count from the start of the TIFF data, not of the block: exif 62, make 80, model 88,
  // exposure 100, ifd1 108, thumb 138. The bytes below must be appended in exactly this order and
  // size, or the entries point at the wrong data.
  const unsigned exif = ifd0 + ifd0Size, exifSize = 2 + 1 * 12 + 4;
  const unsigned make = exif + exifSize, model = make + 8, exposure = model + 12;
  const unsigned ifd1 = exposure + 8, ifd1Size = 2 + 2 * 12 + 4;
  const unsigned thumb = ifd1 + ifd1Size;
  Put16(tiff, 4);
  Entry(tiff, 0x010F, 2, 8, make);
  Entry(tiff, 0x0110, 2, 12, model);
  Entry(tiff, 0x0112, 3, 1, 6);
  Entry(tiff, 0x8769, 4, 1, exif);
  Put32(tiff, ifd1);
  Put16(tiff, 1);
  Entry(tiff, 0x829A, 5, 1, exposure);
  Put32(tiff, 0);
  // The explicit length keeps the trailing zeros, which a plain literal would lose; the 8 bytes
  // match the entry's count and the room reserved.
  for (char c : std::string("Maker\0\0\0", 8)) tiff.push_back(static_cast<std::uint8_t>(c));
  for (char c : std::string("Band Test 1\0", 12)) tiff.push_back(static_cast<std::uint8_t>(c));
  Put32(tiff, 1);
  Put32(tiff, 250);
  Put16(tiff, 2);
  Entry(tiff, 0x0201, 4, 1, thumb);
  Entry(tiff, 0x0202, 4, 1, static_cast<unsigned>(thumbnail.size()));
  Put32(tiff, 0);
  tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
  Bytes block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), tiff.begin(), tiff.end());
  return block;
}

Bytes Text(const std::string& prefix, const std::string& body) {
  Bytes bytes(prefix.begin(), prefix.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

}  // namespace

std::vector<Marker> CameraMarkers() {
  Bytes icc = Text(std::string("ICC_PROFILE\0", 12), std::string("\x01\x01", 2));
  Bytes profile(256);
  for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<std::uint8_t>(i * 7);
  profile[0] = 0;
  profile[1] = 0;
  profile[2] = 1;
  profile[3] = 0;  // the profile's own size, 256
  icc.insert(icc.end(), profile.begin(), profile.end());
  Bytes iptc = Text(std::string("Photoshop 3.0\0", 14), std::string("8BIM\x04\x04\0\0", 8));
  const std::string caption = "a flower";
  const Bytes record = {0x1C, 0x02, 0x78, 0x00, static_cast<std::uint8_t>(caption.size())};
  const unsigned recordSize = static_cast<unsigned>(record.size() + caption.size());
  // This size is written high byte first, unlike the Exif numbers. Here it is 5 + 8 = 13, so one
  // padding byte follows that the size does not count.
  for (int shift : {24, 16, 8, 0}) iptc.push_back(static_cast<std::uint8_t>(recordSize >> shift));
  iptc.insert(iptc.end(), record.begin(), record.end());
  iptc.insert(iptc.end(), caption.begin(), caption.end());
  if (recordSize % 2 != 0) iptc.push_back(0);
  // Exif and XMP share a marker code; a reader tells them apart by the prefix of the body.
  return {{JPEG_APP0 + 1, ExifBlock()},
          {JPEG_APP0 + 2, icc},
          {JPEG_APP0 + 1, Text(std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>")},
          {JPEG_APP0 + 13, iptc},
          {JPEG_COM, Text("", "taken with care")}};
}

Bytes FreeImageJpegBytes(FIBITMAP* bitmap, int quality) {
  FIMEMORY* memory = FreeImage_OpenMemory();
  Bytes bytes;
  if (FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, quality)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    // The data still belongs to the memory stream, so it is copied before the stream is closed.
    bytes.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  return bytes;
}

}  // namespace jpegfixtures
