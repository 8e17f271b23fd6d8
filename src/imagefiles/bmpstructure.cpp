#include "imagefiles/bmpstructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "imagefiles/filebytes.h"
#include "imagefiles/imageguard.h"

namespace {

// The magnitude of a signed 32-bit field, also for its most negative value.
std::uint32_t Magnitude(std::uint32_t field) {
  const bool negative = (field & 0x80000000u) != 0;
  return negative ? ~field + 1 : field;
}

}  // namespace

std::optional<BmpHeader> ReadBmpHeader(const char* path) {
  const FilePtr file = OpenForReading(path);
  if (!file) return std::nullopt;
  // The 14-byte file header, then the info header: at most the first 20
  // bytes of it are needed.
  unsigned char bytes[14 + 20] = {};
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
  if (got < 14 + 4 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  BmpHeader header;
  header.headerSize = Little32(bytes + 14);
  header.dataOffset = Little32(bytes + 10);
  const unsigned char* info = bytes + 14;
  if (header.headerSize == 12) {
    if (got < 14 + 12) return std::nullopt;
    // OS/2 1.x: 16-bit unsigned width and height, no compression.
    header.width = Little16(info + 4);
    header.height = Little16(info + 6);
    header.bitsPerPixel = Little16(info + 10);
    return header;
  }
  if (header.headerSize < 16 || header.headerSize > 124 || got < 14 + 20) return std::nullopt;
  header.width = Magnitude(Little32(info + 4));
  header.height = Magnitude(Little32(info + 8));
  header.topDown = (Little32(info + 8) & 0x80000000u) != 0;
  header.negativeWidth = (Little32(info + 4) & 0x80000000u) != 0;
  header.bitsPerPixel = Little16(info + 14);
  header.compression = Little32(info + 16);
  return header;
}

namespace {

constexpr std::uint32_t kBmpBitFields = 3;
constexpr std::uint32_t kBmpAlphaBitFields = 6;
constexpr std::uint32_t kFileHeaderBytes = 14;

// How a walk of run-length codes ended.
enum class RunLengths { Sound, EndEarly, WriteOutside };

// Follows the run-length codes from where the pixel data starts, as a
// decoder would place them, without decoding a pixel.
class RunLengthWalk {
 public:
  RunLengthWalk(std::FILE* file, const BmpHeader& header)
      : file_(file), width_(header.width), height_(header.height),
        fourBits_(header.compression == kBmpRle4) {}

  RunLengths Walk() {
    for (;;) {
      const int count = std::getc(file_);
      const int value = std::getc(file_);
      if (count == EOF || value == EOF) return Ended();
      if (count > 0) {
        if (!Write(static_cast<std::uint32_t>(count))) return RunLengths::WriteOutside;
        continue;
      }
      switch (value) {
        case 0:  // end of line
          x_ = 0;
          ++row_;
          if (row_ > height_) return RunLengths::WriteOutside;
          break;
        case 1:  // end of bitmap: the rest is left empty on purpose
          return RunLengths::Sound;
        case 2: {  // delta: right and up by the next two bytes
          const int right = std::getc(file_);
          const int up = std::getc(file_);
          if (right == EOF || up == EOF) return Ended();
          x_ += static_cast<std::uint32_t>(right);
          row_ += static_cast<std::uint32_t>(up);
          if (x_ > width_ || row_ > height_ || (row_ == height_ && x_ > 0)) return RunLengths::WriteOutside;
          break;
        }
        default: {  // a literal stretch of value pixels, padded to 16 bits
          const std::uint32_t pixels = static_cast<std::uint32_t>(value);
          if (!Write(pixels)) return RunLengths::WriteOutside;
          const long bytes = fourBits_ ? (pixels + 1) / 2 : pixels;
          // Seeking past the end succeeds; the next read tells.
          if (std::fseek(file_, bytes + bytes % 2, SEEK_CUR) != 0) return Ended();
          break;
        }
      }
    }
  }

 private:
  // The codes ran out without an end of bitmap: the file was cut unless
  // every row was reached.
  RunLengths Ended() const { return row_ >= height_ ? RunLengths::Sound : RunLengths::EndEarly; }

  // Whether count pixels from the current position stay within its row.
  bool Write(std::uint32_t count) {
    if (row_ >= height_ || count > width_ - x_) return false;
    x_ += count;
    return true;
  }

  std::FILE* file_;
  const std::uint32_t width_;
  const std::uint32_t height_;
  const bool fourBits_;
  std::uint32_t x_ = 0;    // never more than width_
  std::uint32_t row_ = 0;  // counted from the bottom; never more than height_
};

}  // namespace

bool BmpStructureIsSound(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header) return true;
  if (header->width == 0 || header->height == 0 || header->negativeWidth) return false;
  if (header->compression != kBmpRle8 && header->compression != kBmpRle4) return true;
  const std::uint32_t depth = header->compression == kBmpRle8 ? 8 : 4;
  if (header->bitsPerPixel != depth || header->topDown) return false;
  const FilePtr file = OpenForReading(path);
  if (!file) return false;
  const long size = FileLength(file.get());
  if (size < 0 || header->dataOffset > static_cast<unsigned long>(size) ||
      std::fseek(file.get(), static_cast<long>(header->dataOffset), SEEK_SET) != 0) {
    return false;
  }
  // Data that ends early writes nothing outside the image: the rows not
  // reached stay empty (the cut is told after the read).
  return RunLengthWalk(file.get(), *header).Walk() != RunLengths::WriteOutside;
}

namespace {

// The bytes from the start of the file to the end of the header and, for
// bit fields, the masks that follow it: no pixel can start before that.
std::uint64_t HeaderEnd(const BmpHeader& header) {
  std::uint64_t end = kFileHeaderBytes + std::uint64_t{header.headerSize};
  if (header.headerSize == 40 && header.compression == kBmpBitFields) end += 12;
  if (header.headerSize == 40 && header.compression == kBmpAlphaBitFields) end += 16;
  return end;
}

}  // namespace

ReadFailure CheckBmpLayout(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header || header->width == 0 || header->height == 0) return ReadFailure::None;
  if (header->dataOffset < HeaderEnd(*header)) return ReadFailure::Corrupt;
  const FilePtr file = OpenForReading(path);
  if (!file) return ReadFailure::None;  // nothing to judge: the reader fails by itself
  const long length = FileLength(file.get());
  if (length < 0) return ReadFailure::None;
  const std::uint64_t size = static_cast<std::uint64_t>(length);
  const std::uint32_t compression = header->compression;
  if (compression == kBmpRle8 || compression == kBmpRle4) {
    if (header->dataOffset >= size) return ReadFailure::EndsEarly;
    if (std::fseek(file.get(), static_cast<long>(header->dataOffset), SEEK_SET) != 0) return ReadFailure::None;
    switch (RunLengthWalk(file.get(), *header).Walk()) {
      case RunLengths::Sound: return ReadFailure::None;
      case RunLengths::EndEarly: return ReadFailure::EndsEarly;
      case RunLengths::WriteOutside: return ReadFailure::Corrupt;
    }
  }
  if (compression != 0 && compression != kBmpBitFields && compression != kBmpAlphaBitFields) {
    return ReadFailure::None;  // embedded JPEG or PNG data, or unknown: its reader judges
  }
  if (header->bitsPerPixel == 0) return ReadFailure::None;
  const std::uint64_t rowBits = std::uint64_t{header->width} * header->bitsPerPixel;
  const std::uint64_t paddedRow = (rowBits + 31) / 32 * 4;
  const std::uint64_t pixelBytes = paddedRow * (header->height - 1) + (rowBits + 7) / 8;
  return size - std::min<std::uint64_t>(size, header->dataOffset) < pixelBytes ? ReadFailure::EndsEarly
                                                                              : ReadFailure::None;
}

namespace {

// One image of an icon or cursor: an info header at offset, then its
// colours and mask (the header's height counts both).
bool IconImageIsSound(std::FILE* file, long fileSize, std::uint32_t offset) {
  unsigned char info[20];
  if (offset > static_cast<unsigned long>(fileSize) || !ReadAt(file, offset, info, sizeof info)) return false;
  const std::uint32_t headerSize = Little32(info);
  if (headerSize < 40 || headerSize > 124) return false;
  const std::uint32_t width = Little32(info + 4);
  const std::uint32_t height = Little32(info + 8);
  const std::uint32_t compression = Little32(info + 16);
  if ((width & 0x80000000u) != 0 || (height & 0x80000000u) != 0) return false;
  if (width == 0 || height < 2) return false;
  if (compression == kBmpRle8 || compression == kBmpRle4) return false;
  return ImageSizeIsWithinLimits(ImageHeaderSize{width, height / 2});
}

}  // namespace

bool IconStructureIsSound(const char* path) {
  const FilePtr file = OpenForReading(path);
  if (!file) return true;  // nothing to judge: the reader fails by itself
  unsigned char directory[6];
  if (!ReadAt(file.get(), 0, directory, sizeof directory)) return true;
  const std::uint32_t type = Little16(directory + 2);
  if (Little16(directory) != 0 || (type != 1 && type != 2)) return true;  // neither icon nor cursor
  const long size = FileLength(file.get());
  const std::uint32_t count = Little16(directory + 4);
  if (count == 0 || size < 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned char entry[16];
    if (!ReadAt(file.get(), 6 + 16 * static_cast<long>(i), entry, sizeof entry)) return false;
    if (!IconImageIsSound(file.get(), size, Little32(entry + 12))) return false;
  }
  return true;
}
