#include "imagefiles/tiffstructure.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "imagefiles/filebytes.h"

namespace {

// The fields of the first directory that say how large the image is and
// where its data lies.
enum Tag : std::uint32_t {
  kWidth = 256,
  kLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
  kTileWidth = 322,
  kTileLength = 323,
  kTileOffsets = 324,
  kTileByteCounts = 325,
};

// A directory entry: its type, count and where its values are (in the
// entry itself when they fit in four bytes).
struct Entry {
  std::uint32_t type = 0;
  std::uint32_t count = 0;
  long valuesAt = 0;
};

class TiffReader {
 public:
  TiffReader(std::FILE* file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  std::optional<std::uint32_t> Read(long at, int bytes) {
    unsigned char value[4];
    if (!ReadAt(file_, at, value, static_cast<std::size_t>(bytes))) return std::nullopt;
    std::uint32_t result = 0;
    for (int i = 0; i < bytes; ++i) {
      const int shift = bigEndian_ ? 8 * (bytes - 1 - i) : 8 * i;
      result |= std::uint32_t{value[i]} << shift;
    }
    return result;
  }

  // The k-th value of a SHORT or LONG entry.
  std::optional<std::uint32_t> Value(const Entry& entry, std::uint32_t k) {
    if (k >= entry.count) return std::nullopt;
    if (entry.type == 3) return Read(entry.valuesAt + 2L * k, 2);
    if (entry.type == 4) return Read(entry.valuesAt + 4L * k, 4);
    return std::nullopt;
  }

 private:
  std::FILE* file_;
  bool bigEndian_;
};

// The most samples a byte of data can stand for under each compression,
// counted in the image's full-size samples; nothing where no bound is
// known (LZMA, Zstandard, WebP and the rest).
std::optional<std::uint64_t> BestRatio(std::uint32_t compression, std::uint32_t photometric) {
  switch (compression) {
    case 1: return photometric == 6 ? 2 : 1;  // none (subsampled YCbCr: half the samples)
    case 32773: return 64;                    // PackBits: 128 bytes from 2
    case 5: return 3641;                      // LZW: at most 4096 bytes from a 9-bit code
    case 8: case 32946: return 1032;          // deflate
    case 7: return 1024;                      // JPEG: at least a bit per block
    default: return std::nullopt;
  }
}

}  // namespace

ClaimCheck CheckTiffImageData(std::FILE* file) {
  unsigned char header[8];
  if (!ReadAt(file, 0, header, sizeof header)) return {};
  const bool bigEndian = header[0] == 'M' && header[1] == 'M';
  if (!bigEndian && !(header[0] == 'I' && header[1] == 'I')) return {};
  TiffReader tiff(file, bigEndian);
  if (tiff.Read(2, 2) != 42u) return {};  // BigTIFF (43) is left to the reader
  const std::optional<std::uint32_t> directory = tiff.Read(4, 4);
  const std::optional<std::uint32_t> entries = directory ? tiff.Read(static_cast<long>(*directory), 2) : std::nullopt;
  const long length = FileLength(file);
  if (!entries || length < 0) return {};
  const std::uint64_t fileSize = static_cast<std::uint64_t>(length);

  Entry fields[kTileByteCounts + 1 - kWidth];
  for (std::uint32_t e = 0; e < *entries; ++e) {
    const long at = static_cast<long>(*directory) + 2 + 12L * e;
    const std::optional<std::uint32_t> tag = tiff.Read(at, 2);
    const std::optional<std::uint32_t> type = tiff.Read(at + 2, 2);
    const std::optional<std::uint32_t> count = tiff.Read(at + 4, 4);
    if (!tag || !type || !count) return {};
    if (*tag < kWidth || *tag > kTileByteCounts) continue;
    Entry& field = fields[*tag - kWidth];
    field.type = *type;
    field.count = *count;
    const std::uint64_t valueBytes = std::uint64_t{*count} * (*type == 3 ? 2 : 4);
    if (valueBytes <= 4) {
      field.valuesAt = at + 8;
    } else {
      const std::optional<std::uint32_t> offset = tiff.Read(at + 8, 4);
      if (!offset) return {};
      field.valuesAt = static_cast<long>(*offset);
    }
  }
  auto field = [&fields](Tag tag) -> const Entry& { return fields[tag - kWidth]; };
  auto first = [&](Tag tag, std::uint32_t fallback) {
    return field(tag).count > 0 ? tiff.Value(field(tag), 0).value_or(fallback) : fallback;
  };
  const std::uint64_t width = first(kWidth, 0);
  const std::uint64_t height = first(kLength, 0);
  const std::uint64_t bits = first(kBitsPerSample, 1);
  const std::uint64_t samples = first(kSamplesPerPixel, 1);
  const std::uint32_t compression = first(kCompression, 1);
  const std::uint32_t photometric = first(kPhotometric, 0);
  if (width == 0 || height == 0 || bits == 0 || samples == 0) return {};

  // Every strip or tile the image needs must be listed and lie in the file.
  const bool tiled = field(kTileOffsets).count > 0;
  const Entry& offsets = field(tiled ? kTileOffsets : kStripOffsets);
  const Entry& byteCounts = field(tiled ? kTileByteCounts : kStripByteCounts);
  const std::uint64_t planes = first(kPlanarConfiguration, 1) == 2 ? samples : 1;
  std::uint64_t pieces = 0;
  if (tiled) {
    const std::uint64_t tileWidth = first(kTileWidth, 0);
    const std::uint64_t tileLength = first(kTileLength, 0);
    if (tileWidth == 0 || tileLength == 0) return {};
    pieces = (width + tileWidth - 1) / tileWidth * ((height + tileLength - 1) / tileLength) * planes;
  } else {
    const std::uint64_t rowsPerStrip = std::min<std::uint64_t>(first(kRowsPerStrip, 0xFFFFFFFFu), height);
    if (rowsPerStrip == 0) return {};
    pieces = (height + rowsPerStrip - 1) / rowsPerStrip * planes;
  }
  ClaimCheck check;
  const std::optional<std::uint64_t> ratio = BestRatio(compression, photometric);
  check.bounded = ratio.has_value();
  if (offsets.count < pieces || (byteCounts.count > 0 && byteCounts.count < pieces)) {
    check.failure = ReadFailure::EndsEarly;
    return check;
  }
  // Each piece's values are read from the file; a file too short for its
  // own lists was cut, and the walk stops there.
  const bool bytesListed = byteCounts.count > 0;
  for (std::uint64_t k = 0; k < pieces; ++k) {
    const std::optional<std::uint32_t> offset = tiff.Value(offsets, static_cast<std::uint32_t>(k));
    const std::optional<std::uint32_t> bytes =
        bytesListed ? tiff.Value(byteCounts, static_cast<std::uint32_t>(k)) : std::optional<std::uint32_t>(0);
    if (!offset || !bytes) {
      check.failure = ReadFailure::EndsEarly;
      return check;
    }
    if (std::uint64_t{*offset} + *bytes > fileSize) {
      check.failure = ReadFailure::EndsEarly;
      return check;
    }
  }
  if (ratio) {
    const std::uint64_t imageBytes = height * ((width * samples * bits + 7) / 8);
    if (fileSize * *ratio < imageBytes) check.failure = ReadFailure::EndsEarly;
  }
  return check;
}
