#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/jpegbands.h"
#include "imagefiles/jpegentropy.h"
#include "imagefiles/jpeglibsupport.h"
#include "imagefiles/memorystreams.h"

namespace {

using jpegentropy::BandScan;
using jpegentropy::HuffmanTable;
using jpegentropy::ScanComponent;

constexpr unsigned kMaxJpegSide = 65500;  // libjpeg's JPEG_MAX_DIMENSION

// The segments of a JPEG file's header up to the end of its first scan's
// header, and what the joining needs of them.
struct JpegHeader {
  std::size_t tablesBegin = 0;  // the first DQT, DHT or SOF segment
  std::size_t frameAt = 0;      // the SOF0 segment's marker
  std::size_t end = 0;          // just after the SOS segment
  unsigned width = 0;
  unsigned height = 0;
  int components = 0;
  int blocksWide[jpegentropy::kMaxScanComponents] = {};
  int blocksHigh[jpegentropy::kMaxScanComponents] = {};
  int componentId[jpegentropy::kMaxScanComponents] = {};
  HuffmanTable dcTables[4], acTables[4];
  bool dcDefined[4] = {}, acDefined[4] = {};
  int scanDc[jpegentropy::kMaxScanComponents] = {};
  int scanAc[jpegentropy::kMaxScanComponents] = {};
};

unsigned BigEndian16(const std::uint8_t* at) { return (unsigned(at[0]) << 8) | at[1]; }

bool ParseHuffmanTables(const std::uint8_t* at, std::size_t length, JpegHeader* header) {
  std::size_t i = 0;
  while (i < length) {
    if (i + 17 > length) return false;
    const int kind = at[i] >> 4;
    const int slot = at[i] & 15;
    if (kind > 1 || slot > 3) return false;
    HuffmanTable table;
    std::size_t symbols = 0;
    for (int b = 0; b < 16; ++b) {
      table.counts[b] = at[i + 1 + static_cast<std::size_t>(b)];
      symbols += table.counts[b];
    }
    if (symbols > 256 || i + 17 + symbols > length) return false;
    table.symbols.assign(at + i + 17, at + i + 17 + symbols);
    (kind == 0 ? header->dcTables : header->acTables)[slot] = std::move(table);
    (kind == 0 ? header->dcDefined : header->acDefined)[slot] = true;
    i += 17 + symbols;
  }
  return true;
}

// Reads the header of a baseline, single-scan, interleaved JPEG file as
// libjpeg writes it. False for anything else (restart markers included).
bool ParseHeader(const std::uint8_t* file, std::size_t size, JpegHeader* header) {
  if (size < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
  std::size_t at = 2;
  bool sawFrame = false;
  while (at + 4 <= size) {
    if (file[at] != 0xFF) return false;
    const std::uint8_t marker = file[at + 1];
    const std::size_t length = BigEndian16(&file[at + 2]);
    if (length < 2 || at + 2 + length > size) return false;
    const std::uint8_t* body = &file[at + 4];
    const std::size_t bodyLength = length - 2;
    const bool table = marker == 0xDB || marker == 0xC4 || marker == 0xC0;
    if (table && header->tablesBegin == 0) header->tablesBegin = at;
    if (marker == 0xC0) {
      if (bodyLength < 6 || body[0] != 8) return false;
      header->frameAt = at;
      header->height = BigEndian16(body + 1);
      header->width = BigEndian16(body + 3);
      header->components = body[5];
      if (header->components < 1 || header->components > jpegentropy::kMaxScanComponents ||
          bodyLength != 6 + 3 * std::size_t(header->components)) {
        return false;
      }
      for (int c = 0; c < header->components; ++c) {
        header->componentId[c] = body[6 + 3 * c];
        header->blocksWide[c] = body[7 + 3 * c] >> 4;
        header->blocksHigh[c] = body[7 + 3 * c] & 15;
        if (header->blocksWide[c] < 1 || header->blocksHigh[c] < 1) return false;
      }
      sawFrame = true;
    } else if (marker == 0xC4) {
      if (!ParseHuffmanTables(body, bodyLength, header)) return false;
    } else if (marker == 0xDA) {
      if (!sawFrame || bodyLength < 1 || body[0] != header->components ||
          bodyLength != 4 + 2 * std::size_t(header->components)) {
        return false;
      }
      for (int c = 0; c < header->components; ++c) {
        if (body[1 + 2 * c] != header->componentId[c]) return false;
        header->scanDc[c] = body[2 + 2 * c] >> 4;
        header->scanAc[c] = body[2 + 2 * c] & 15;
        if (header->scanDc[c] > 3 || header->scanAc[c] > 3 || !header->dcDefined[header->scanDc[c]] ||
            !header->acDefined[header->scanAc[c]]) {
          return false;
        }
      }
      const std::uint8_t* spectral = body + 1 + 2 * header->components;
      if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return false;
      header->end = at + 2 + length;
      return true;
    } else if (marker == 0xDD || (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8)) {
      return false;  // restart interval, or a frame other than baseline
    }
    at += 2 + length;
  }
  return false;
}

void SetHeight(std::vector<std::uint8_t>* file, const JpegHeader& header, unsigned height) {
  (*file)[header.frameAt + 5] = static_cast<std::uint8_t>(height >> 8);
  (*file)[header.frameAt + 6] = static_cast<std::uint8_t>(height & 0xFF);
}

// libjpeg's output into a block that grows; plain C memory, since libjpeg's
// calls must not meet an exception.
struct GrowingDestination {
  jpeg_destination_mgr manager;
  std::uint8_t* data = nullptr;
  std::size_t capacity = 0;
};

void StartDestination(j_compress_ptr) {}

boolean GrowDestination(j_compress_ptr info) {
  auto* self = reinterpret_cast<GrowingDestination*>(info->dest);
  const std::size_t capacity = self->capacity * 2;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(self->data, capacity));
  if (grown == nullptr) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  self->manager.next_output_byte = grown + self->capacity;
  self->manager.free_in_buffer = capacity - self->capacity;
  self->data = grown;
  self->capacity = capacity;
  return TRUE;
}

void EndDestination(j_compress_ptr) {}

// Encodes rows [first, end) of the bitmap as a JPEG file of their own, with
// the settings of FreeImage's writer for `quality`: libjpeg's defaults (no
// JFIF marker here, FreeImage's comes with its header) and the quality
// with baseline tables. *bytes gets the file, freed with std::free.
bool EncodeRows(const BYTE* bits, unsigned pitch, unsigned width, unsigned height, unsigned first,
                unsigned end, int quality, std::uint8_t** bytes, std::size_t* size) {
  JpegErrorTrap trap;
  jpeg_compress_struct info;
  GrowingDestination destination;
  info.err = InstallErrorTrap(&trap);
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(destination.data);
    return false;
  }
  jpeg_create_compress(&info);
  destination.capacity = std::max<std::size_t>(4096, std::size_t(width) * (end - first) / 2);
  destination.data = static_cast<std::uint8_t*>(std::malloc(destination.capacity));
  if (destination.data == nullptr) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
  destination.manager.next_output_byte = destination.data;
  destination.manager.free_in_buffer = destination.capacity;
  destination.manager.init_destination = StartDestination;
  destination.manager.empty_output_buffer = GrowDestination;
  destination.manager.term_destination = EndDestination;
  info.dest = &destination.manager;
  info.image_width = width;
  info.image_height = end - first;
  info.input_components = 3;
  info.in_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.write_JFIF_header = FALSE;
  jpeg_start_compress(&info, TRUE);
  constexpr unsigned kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (info.next_scanline < info.image_height) {
    const unsigned at = first + info.next_scanline;
    const unsigned count = std::min(kRowsAtOnce, end - at);
    // FreeImage's rows run from the bottom of the image up.
    for (unsigned i = 0; i < count; ++i) {
      rows[i] = const_cast<BYTE*>(bits + std::size_t(height - 1 - (at + i)) * pitch);
    }
    jpeg_write_scanlines(&info, rows, count);
  }
  jpeg_finish_compress(&info);
  *bytes = destination.data;
  *size = destination.capacity - destination.manager.free_in_buffer;
  jpeg_destroy_compress(&info);
  return true;
}

struct FreeBytes {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};

// One band: its rows, its scan's unstuffed bits and what they hold.
struct Band {
  unsigned first = 0;
  unsigned end = 0;
  std::size_t mcus = 0;  // the band's MCUs, whole rows of them
  std::vector<std::uint8_t> bits;
  BandScan scan;
};

// Encodes the band and reads its scan back. The band's own header has to
// be the writer's from its tables on (only the height differs), or else
// this encoder's settings are not the writer's.
bool EncodeBand(FIBITMAP* bitmap, int quality, const std::vector<std::uint8_t>& writerFile,
                const JpegHeader& writer, const ScanComponent* components, Band* band) {
  std::uint8_t* raw = nullptr;
  std::size_t size = 0;
  const unsigned width = FreeImage_GetWidth(bitmap);
  const unsigned height = FreeImage_GetHeight(bitmap);
  if (!EncodeRows(FreeImage_GetBits(bitmap), FreeImage_GetPitch(bitmap), width, height, band->first,
                  band->end, quality, &raw, &size)) {
    return false;
  }
  const std::unique_ptr<std::uint8_t, FreeBytes> owned(raw);
  try {
    JpegHeader header;
    if (!ParseHeader(raw, size, &header) || header.height != band->end - band->first ||
        size < header.end + 2 || raw[size - 2] != 0xFF || raw[size - 1] != 0xD9) {
      return false;
    }
    // The same tables, frame and scan header, but for the frame's height.
    const std::size_t tables = header.end - header.tablesBegin;
    const std::size_t heightAt = header.frameAt + 5 - header.tablesBegin;
    if (tables != writer.end - writer.tablesBegin || heightAt != writer.frameAt + 5 - writer.tablesBegin) {
      return false;
    }
    const std::uint8_t* own = raw + header.tablesBegin;
    const std::uint8_t* theirs = writerFile.data() + writer.tablesBegin;
    if (std::memcmp(own, theirs, heightAt) != 0 ||
        std::memcmp(own + heightAt + 2, theirs + heightAt + 2, tables - heightAt - 2) != 0) {
      return false;
    }
    if (!jpegentropy::Unstuff(raw + header.end, size - header.end - 2, &band->bits)) return false;
    return jpegentropy::ReadBandScan(band->bits, components, writer.components, band->mcus, &band->scan);
  } catch (const std::exception&) {
    return false;  // memory ran out
  }
}

// The bytes FreeImage writes for a bitmap of the same width, one row high,
// with the bitmap's attachments: all that precedes the scan, as for the
// bitmap itself, except for the height.
bool WriterHeader(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* file, JpegHeader* header) {
  const OwnedBitmap row(
      FreeImage_Allocate(static_cast<int>(FreeImage_GetWidth(bitmap)), 1, 24, FreeImage_GetRedMask(bitmap),
                         FreeImage_GetGreenMask(bitmap), FreeImage_GetBlueMask(bitmap)));
  if (!row || !CopyBitmapAttachments(bitmap, row.get())) return false;
  EncodedBytes encoded(64 << 10);
  FreeImageIO io = EncodedBytes::Io();
  if (!FreeImage_SaveToHandle(FIF_JPEG, row.get(), &io, static_cast<fi_handle>(&encoded), quality)) return false;
  file->assign(encoded.data(), encoded.data() + encoded.size());
  return ParseHeader(file->data(), file->size(), header) && header->height == 1 &&
         header->width == FreeImage_GetWidth(bitmap);
}

}  // namespace

bool EncodeJpegInBands(FIBITMAP* bitmap, int quality, unsigned bands, std::vector<std::uint8_t>* out) {
  if (bitmap == nullptr || out == nullptr || !FreeImage_HasPixels(bitmap) ||
      FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 24 || quality < 1 ||
      quality > 100) {
    return false;
  }
  const unsigned width = FreeImage_GetWidth(bitmap);
  const unsigned height = FreeImage_GetHeight(bitmap);
  if (width == 0 || height == 0 || width > kMaxJpegSide || height > kMaxJpegSide) return false;
  try {
    std::vector<std::uint8_t> file;
    JpegHeader writer;
    if (!WriterHeader(bitmap, quality, &file, &writer)) return false;
    file.resize(writer.end);
    writer.height = height;
    SetHeight(&file, writer, height);

    ScanComponent components[jpegentropy::kMaxScanComponents];
    int maxWide = 1, maxHigh = 1;
    for (int c = 0; c < writer.components; ++c) {
      components[c].blocksWide = writer.blocksWide[c];
      components[c].blocksHigh = writer.blocksHigh[c];
      components[c].dc = &writer.dcTables[writer.scanDc[c]];
      components[c].ac = &writer.acTables[writer.scanAc[c]];
      maxWide = std::max(maxWide, writer.blocksWide[c]);
      maxHigh = std::max(maxHigh, writer.blocksHigh[c]);
    }
    // Bands of whole MCU rows, so that each band's blocks are the image's.
    const unsigned mcuWidth = 8u * unsigned(maxWide), mcuHeight = 8u * unsigned(maxHigh);
    const std::size_t mcusAcross = (width + mcuWidth - 1) / mcuWidth;
    const unsigned mcuRows = (height + mcuHeight - 1) / mcuHeight;
    bands = std::max(1u, std::min(bands, mcuRows));
    std::vector<Band> parts(bands);
    for (unsigned b = 0; b < bands; ++b) {
      const unsigned firstRow = mcuRows * b / bands, endRow = mcuRows * (b + 1) / bands;
      parts[b].first = std::min(height, firstRow * mcuHeight);
      parts[b].end = std::min(height, endRow * mcuHeight);
      parts[b].mcus = mcusAcross * (endRow - firstRow);
    }
    std::atomic<bool> failed{false};
    RunBandsOnThreads(parts.size(), [&](std::size_t b) {
      if (!EncodeBand(bitmap, quality, file, writer, components, &parts[b])) failed = true;
    });
    if (failed) return false;

    std::size_t bits = 0;
    for (const Band& band : parts) bits += band.scan.bitLength;
    jpegentropy::BitJoiner joiner(bits / 8 + 64);
    int lastDc[jpegentropy::kMaxScanComponents] = {};
    for (const Band& band : parts) {
      // Each component's first DC difference, against the band above.
      std::size_t at = 0;
      for (int c = 0; c < writer.components; ++c) {
        joiner.Append(band.bits, at, band.scan.firstDcBegin[c]);
        if (!joiner.PutDcDifference(*components[c].dc, band.scan.firstDc[c] - lastDc[c])) return false;
        at = band.scan.firstDcEnd[c];
        lastDc[c] = band.scan.lastDc[c];
      }
      joiner.Append(band.bits, at, band.scan.bitLength);
    }
    const std::size_t before = out->size();
    try {
      out->insert(out->end(), file.begin(), file.end());
      joiner.FinishStuffedInto(out);
      out->push_back(0xFF);
      out->push_back(0xD9);
    } catch (...) {
      out->resize(before);
      throw;
    }
    return true;
  } catch (const std::exception&) {
    return false;  // memory ran out
  }
}

bool EncodeLargeJpeg(FIBITMAP* bitmap, int quality, std::vector<std::uint8_t>* out) {
  if (bitmap == nullptr) return false;
  const unsigned bands = JpegBandsFor(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap));
  return bands > 1 && EncodeJpegInBands(bitmap, quality, bands, out);
}
