#include "imagefiles/bmpstructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
  // The 14-byte file header, then the info header: at most the first 36
  // bytes of it are needed.
  unsigned char bytes[14 + 36] = {};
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
  if (header.headerSize >= 36 && got >= 14 + 36) header.coloursUsed = Little32(info + 32);
  return header;
}

namespace {

constexpr std::uint32_t kBmpAlphaBitFields = 6;
constexpr std::uint32_t kFileHeaderBytes = 14;

// How a walk of run-length codes ended.
enum class RunLengths { Sound, EndEarly, WriteOutside };

// The palette's entries: as many as the header says, else as many as the
// bits per pixel can index (none above 8 bits, nor for 0 bits: a JPEG or
// PNG stream inside).
std::uint64_t PaletteColours(std::uint32_t coloursUsed, std::uint32_t bitsPerPixel) {
  if (coloursUsed != 0) return coloursUsed;
  return bitsPerPixel >= 1 && bitsPerPixel <= 8 ? std::uint64_t(1) << bitsPerPixel : 0;
}

// Whether pixels of `bits` bits per pixel can name a colour that the
// palette lacks: the toolkit's reader makes its colour table as long as the
// palette and looks every pixel up in it unchecked.
bool PaletteIsShort(std::uint64_t colours, std::uint32_t bits) {
  return bits >= 1 && bits <= 8 && colours < (std::uint64_t(1) << bits);
}

// Where the pixels start at the earliest: after the info header, the bit
// masks that a 40-byte header's bit fields add, and the palette (entries of
// 3 bytes after the OS/2 1.x header, of 4 after the others).
std::uint64_t EndOfPalette(const BmpHeader& header) {
  const std::uint64_t colours = PaletteColours(header.coloursUsed, header.bitsPerPixel);
  const std::uint64_t masks = header.headerSize == 40 && header.compression == kBmpBitFields ? 12 : 0;
  return 14 + std::uint64_t{header.headerSize} + masks + colours * (header.headerSize == 12 ? 3 : 4);
}

// Whether every pixel of `rows` uncompressed rows of `width` pixels at
// `bits` (1, 4 or 8) bits names one of `colours` palette entries, from where
// the walker stands. Rows that the file lacks pass: they stay empty.
bool PixelsNameTheirColours(ByteWalker& walker, std::uint32_t width, std::uint32_t rows, std::uint32_t bits,
                            std::uint64_t colours) {
  const std::uint64_t usedBytes = (std::uint64_t{width} * bits + 7) / 8;
  const std::uint64_t padding = (std::uint64_t{width} * bits + 31) / 32 * 4 - usedBytes;
  const unsigned perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::uint64_t left = width;
    for (std::uint64_t i = 0; i < usedBytes; ++i) {
      const int byte = walker.Next();
      if (byte < 0) return true;
      for (unsigned k = 1; k <= perByte && left > 0; ++k, --left) {
        if (((static_cast<unsigned>(byte) >> (8 - bits * k)) & mask) >= colours) return false;
      }
    }
    if (!walker.Skip(padding)) return true;
  }
  return true;
}

// Follows the run-length codes from where the pixel data starts, as a
// decoder would place them, without decoding a pixel.
class RunLengthWalk {
 public:
  RunLengthWalk(std::FILE* file, const BmpHeader& header)
      : file_(file), width_(header.width), height_(header.height),
        fourBits_(header.compression == kBmpRle4),
        colours_(PaletteColours(header.coloursUsed, header.bitsPerPixel)) {}

  // Whether a pixel walked so far names a colour past the palette. Only the
  // toolkit's reader cares: FreeImage's bitmap always has as many palette
  // entries as the bits can name.
  bool NamedAMissingColour() const { return namedMissingColour_; }

  RunLengths Walk() {
    for (;;) {
      const int count = std::getc(file_);
      const int value = std::getc(file_);
      if (count == EOF || value == EOF) return Ended();
      if (count > 0) {
        if (!Write(static_cast<std::uint32_t>(count))) return RunLengths::WriteOutside;
        Name(value, count > 1);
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
          const std::uint32_t bytes = fourBits_ ? (pixels + 1) / 2 : pixels;
          for (std::uint32_t i = 0; i < bytes + bytes % 2; ++i) {
            const int byte = std::getc(file_);
            if (byte == EOF) return Ended();
            const bool halfUsed = fourBits_ && pixels % 2 == 1 && i + 1 == bytes;
            if (i < bytes) Name(byte, !halfUsed);
          }
          break;
        }
      }
    }
  }

 private:
  // The codes ran out without an end of bitmap: the file was cut unless
  // every row was reached.
  RunLengths Ended() const { return row_ >= height_ ? RunLengths::Sound : RunLengths::EndEarly; }

  // Notes whether a byte of pixels names a colour past the palette: one
  // pixel at 8 bits, two at 4 (only the first one unless `both`).
  void Name(int byte, bool both) {
    const unsigned value = static_cast<unsigned>(byte);
    const bool named = fourBits_ ? (value >> 4) < colours_ && (!both || (value & 15) < colours_) : value < colours_;
    namedMissingColour_ = namedMissingColour_ || !named;
  }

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
  const std::uint64_t colours_;
  bool namedMissingColour_ = false;
  std::uint32_t x_ = 0;    // never more than width_
  std::uint32_t row_ = 0;  // counted from the bottom; never more than height_
};

}  // namespace

bool BmpStructureIsSound(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header) return true;
  if (header->width == 0 || header->height == 0 || header->negativeWidth) return false;
  if (header->dataOffset < EndOfPalette(*header)) return false;
  if (header->compression != kBmpRle8 && header->compression != kBmpRle4) {
    const std::uint64_t colours = PaletteColours(header->coloursUsed, header->bitsPerPixel);
    const std::uint32_t bits = header->bitsPerPixel;
    if (header->compression != 0 || bits == 0 || 8 % bits != 0 || !PaletteIsShort(colours, bits)) return true;
    const FilePtr file = OpenForReading(path);
    if (!file) return false;
    const long size = FileLength(file.get());
    if (size < 0) return false;
    const std::uint64_t end = static_cast<std::uint64_t>(size);
    ByteWalker pixels(file.get(), std::min<std::uint64_t>(header->dataOffset, end), end);
    return PixelsNameTheirColours(pixels, header->width, header->height, bits, colours);
  }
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
  RunLengthWalk walk(file.get(), *header);
  return walk.Walk() != RunLengths::WriteOutside && !walk.NamedAMissingColour();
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

// FreeImage's icon reader makes its bitmap at one of these bit counts (at 8
// for any other) and then reads the rows at the bit count the header
// claims: any other count writes past the end of its bitmap.
bool IsIconBitCount(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// An image stored as a whole PNG file, as icons of 256 pixels are: both
// readers hand it to their PNG reader, which takes its size from the PNG
// header.
ReadFailure PngIconImageFault(std::FILE* file, std::uint32_t offset) {
  unsigned char header[16];  // the first chunk's length and type, then width and height
  if (!ReadAt(file, static_cast<long>(offset) + 8, header, sizeof header)) return ReadFailure::EndsEarly;
  if (std::memcmp(header + 4, "IHDR", 4) != 0) return ReadFailure::Corrupt;
  const ImageHeaderSize size{Big16(header + 8) << 16 | Big16(header + 10), Big16(header + 12) << 16 | Big16(header + 14)};
  if (size.width == 0 || size.height == 0) return ReadFailure::Corrupt;
  return ImageSizeIsWithinLimits(size) ? ReadFailure::None : ReadFailure::TooLarge;
}

// An image stored as BMP data: an info header, a palette up to 8 bits per
// pixel, the colours' rows, then the rows of the mask (the header's height
// counts both). FreeImage's reader trusts neither the planes nor the
// compression: it reads every image as uncompressed rows of the header's bit
// count. byteCount is the directory entry's, bytesLeft what the file holds
// from the image on.
ReadFailure BitmapIconImageFault(const unsigned char* info, std::uint32_t byteCount, std::uint64_t bytesLeft) {
  const std::uint32_t headerSize = Little32(info);
  const std::uint32_t width = Little32(info + 4);
  const std::uint32_t height = Little32(info + 8);
  const std::uint32_t planes = Little16(info + 12);
  const std::uint32_t bits = Little16(info + 14);
  const std::uint32_t compression = Little32(info + 16);
  const std::uint32_t coloursUsed = Little32(info + 32);
  if (headerSize < 40 || headerSize > 124) return ReadFailure::Corrupt;
  if ((width & 0x80000000u) != 0 || (height & 0x80000000u) != 0) return ReadFailure::Corrupt;
  if (width == 0 || height < 2) return ReadFailure::Corrupt;
  if (planes != 1 || !IsIconBitCount(bits)) return ReadFailure::Corrupt;
  if (compression != 0 && compression != kBmpBitFields) return ReadFailure::Corrupt;
  const std::uint32_t rows = height / 2;
  if (!ImageSizeIsWithinLimits(ImageHeaderSize{width, rows})) return ReadFailure::TooLarge;

  const std::uint64_t colours = bits <= 8 ? PaletteColours(coloursUsed, bits) : 0;
  const std::uint64_t fieldMasks = compression == kBmpBitFields && headerSize == 40 ? 12 : 0;
  auto rowBytes = [](std::uint64_t pixels, std::uint64_t bitsPerPixel) { return (pixels * bitsPerPixel + 31) / 32 * 4; };
  // A 32-bit image's alpha says what its mask would, and some writers leave
  // the mask out; the readers do without it.
  const std::uint64_t mask = bits == 32 ? 0 : rowBytes(width, 1) * rows;
  const std::uint64_t needed = headerSize + fieldMasks + 4 * colours + rowBytes(width, bits) * rows + mask;
  if (needed > byteCount) return ReadFailure::Corrupt;
  return needed > bytesLeft ? ReadFailure::EndsEarly : ReadFailure::None;
}

ReadFailure IconImageFault(std::FILE* file, long fileSize, std::uint32_t byteCount, std::uint32_t offset) {
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char info[40];
  if (offset > static_cast<unsigned long>(fileSize)) return ReadFailure::EndsEarly;
  if (ReadAt(file, offset, info, sizeof kPngSignature) && std::memcmp(info, kPngSignature, sizeof kPngSignature) == 0) {
    return PngIconImageFault(file, offset);
  }
  if (!ReadAt(file, offset, info, sizeof info)) return ReadFailure::EndsEarly;
  const ReadFailure fault = BitmapIconImageFault(info, byteCount, static_cast<std::uint64_t>(fileSize) - offset);
  if (fault != ReadFailure::None) return fault;
  // The toolkit's reader makes its colour table as long as the palette.
  const std::uint32_t bits = Little16(info + 14);
  const std::uint64_t colours = PaletteColours(Little32(info + 32), bits);
  if (!PaletteIsShort(colours, bits)) return ReadFailure::None;
  ByteWalker pixels(file, std::uint64_t{offset} + Little32(info) + 4 * colours, static_cast<std::uint64_t>(fileSize));
  const bool named = PixelsNameTheirColours(pixels, Little32(info + 4), Little32(info + 8) / 2, bits, colours);
  return named ? ReadFailure::None : ReadFailure::Corrupt;
}

}  // namespace

ReadFailure IconStructureFault(const char* path) {
  const FilePtr file = OpenForReading(path);
  if (!file) return ReadFailure::None;  // nothing to judge: the reader fails by itself
  unsigned char directory[6];
  const std::size_t got = std::fread(directory, 1, sizeof directory, file.get());
  if (got < 4) return ReadFailure::None;
  const std::uint32_t type = Little16(directory + 2);
  if (Little16(directory) != 0 || (type != 1 && type != 2)) return ReadFailure::None;  // neither icon nor cursor
  // Without its count FreeImage's reader still takes a size from the bytes
  // it never got: whatever its memory held.
  if (got < sizeof directory) return ReadFailure::EndsEarly;
  const long size = FileLength(file.get());
  const std::uint32_t count = Little16(directory + 4);
  if (count == 0 || size < 0) return ReadFailure::Corrupt;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned char entry[16];
    if (!ReadAt(file.get(), 6 + 16 * static_cast<long>(i), entry, sizeof entry)) return ReadFailure::EndsEarly;
    const ReadFailure fault = IconImageFault(file.get(), size, Little32(entry + 8), Little32(entry + 12));
    if (fault != ReadFailure::None) return fault;
  }
  return ReadFailure::None;
}

bool IconStructureIsSound(const char* path) { return IconStructureFault(path) == ReadFailure::None; }
