#include "imagefiles/psdstructure.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "imagefiles/filebytes.h"

namespace {

// Big-endian reads and skips through stdio's own buffer.
class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file) {}

  bool Skip(std::uint64_t count) {
    // Short skips read through the buffer; long ones seek, then prove that
    // the file reaches that far.
    if (count <= 4096) {
      for (; count > 0; --count) {
        if (std::getc(file_) == EOF) return false;
      }
      return true;
    }
    if (count - 1 > LONG_MAX || std::fseek(file_, static_cast<long>(count - 1), SEEK_CUR) != 0) {
      return false;
    }
    return std::getc(file_) != EOF;
  }
  bool Byte(std::uint32_t* value) {
    const int c = std::getc(file_);
    if (c == EOF) return false;
    *value = static_cast<std::uint32_t>(c);
    return true;
  }
  bool BigEndian(int bytes, std::uint64_t* value) {
    *value = 0;
    for (int i = 0; i < bytes; ++i) {
      std::uint32_t byte;
      if (!Byte(&byte)) return false;
      *value = *value << 8 | byte;
    }
    return true;
  }

 private:
  std::FILE* file_;
};

// One row of PackBits runs: a header byte n, then n + 1 literal bytes
// (n < 128), or one byte repeated 257 - n times (n > 128); 128 is padding.
// The runs must lie within the row's stated bytes and unpack to exactly one
// row: FreeImage's reader copies with negative lengths otherwise (an empty
// row is enough).
enum class RowRuns { Fit, Cut, Misfit };

RowRuns RowRunsFit(Reader& data, std::uint64_t rowBytes, std::uint64_t unpackedBytes) {
  std::uint64_t unpacked = 0;
  while (rowBytes > 0) {
    std::uint32_t header;
    if (!data.Byte(&header)) return RowRuns::Cut;
    --rowBytes;
    const std::uint64_t follows = header < 128 ? header + 1 : header > 128 ? 1 : 0;
    if (follows > rowBytes) return RowRuns::Misfit;
    if (!data.Skip(follows)) return RowRuns::Cut;
    rowBytes -= follows;
    unpacked += header < 128 ? header + 1 : header > 128 ? 257 - header : 0;
  }
  return unpacked == unpackedBytes ? RowRuns::Fit : RowRuns::Misfit;
}

}  // namespace

ReadFailure CheckPsdImageData(const char* path) {
  constexpr ReadFailure kSound = ReadFailure::None;
  constexpr ReadFailure kCut = ReadFailure::EndsEarly;
  constexpr ReadFailure kUnsound = ReadFailure::Corrupt;
  const FilePtr tableFile = OpenForReading(path);
  if (!tableFile) return kSound;  // nothing to judge: the reader fails by itself
  Reader table(tableFile.get());
  std::uint64_t signature, version, channels, height, width, depth;
  if (!table.BigEndian(4, &signature) || signature != 0x38425053) return kSound;  // "8BPS"
  if (!table.BigEndian(2, &version) || (version != 1 && version != 2)) return kSound;
  if (!table.Skip(6) || !table.BigEndian(2, &channels) || !table.BigEndian(4, &height) ||
      !table.BigEndian(4, &width) || !table.BigEndian(2, &depth)) {
    return kCut;
  }
  // The format's own limits; FreeImage's reader computes row sizes in int
  // from whatever the header says.
  const std::uint64_t maxSide = version == 1 ? 30000 : 300000;
  if (channels < 1 || channels > 56 || height < 1 || height > maxSide || width < 1 || width > maxSide ||
      (depth != 1 && depth != 8 && depth != 16 && depth != 32)) {
    return kUnsound;
  }
  // The colour mode; then the colour data, the resources and the layers
  // (an 8-byte length in the large format), each after its length.
  if (!table.Skip(2)) return kCut;
  for (int lengthBytes : {4, 4, version == 2 ? 8 : 4}) {
    std::uint64_t length;
    if (!table.BigEndian(lengthBytes, &length) || !table.Skip(length)) return kCut;
  }
  std::uint64_t compression;
  if (!table.BigEndian(2, &compression)) return kCut;
  const std::uint64_t rows = channels * height;
  const std::uint64_t rowSize = (width * depth + 7) / 8;
  if (compression == 0) return table.Skip(rows * rowSize) ? kSound : kCut;  // raw rows
  if (compression != 1) return kSound;

  // The table of every row's byte count (per channel, top to bottom), then
  // the rows in the same order: a second reader walks the rows.
  const long tableStart = std::ftell(tableFile.get());
  const int countBytes = version == 2 ? 4 : 2;
  const FilePtr dataFile = OpenForReading(path);
  if (!dataFile || tableStart < 0) return kSound;
  Reader data(dataFile.get());
  if (std::fseek(dataFile.get(), tableStart, SEEK_SET) != 0 || !data.Skip(rows * countBytes)) return kCut;
  for (std::uint64_t row = 0; row < rows; ++row) {
    std::uint64_t rowBytes;
    if (!table.BigEndian(countBytes, &rowBytes)) return kCut;
    switch (RowRunsFit(data, rowBytes, rowSize)) {
      case RowRuns::Fit: break;
      case RowRuns::Cut: return kCut;
      case RowRuns::Misfit: return kUnsound;
    }
  }
  return kSound;
}

bool PsdImageDataIsSound(const char* path) { return CheckPsdImageData(path) == ReadFailure::None; }
