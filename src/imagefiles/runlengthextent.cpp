#include "imagefiles/runlengthextent.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The bytes of a file in order, a block at a time, up to a limit.
class ByteWalker {
 public:
  ByteWalker(std::FILE* file, std::uint64_t start, std::uint64_t end) : file_(file), left_(end - start) {
    std::fseek(file_, static_cast<long>(start), SEEK_SET);
  }

  // The next byte, or -1 at the limit or the end of the file.
  int Next() {
    if (at_ == block_.size() && !Refill()) return -1;
    ++taken_;
    return block_[at_++];
  }

  // Passes over count bytes; false when fewer are left.
  bool Skip(std::uint64_t count) {
    while (count > 0) {
      if (at_ == block_.size() && !Refill()) return false;
      const std::uint64_t step = std::min<std::uint64_t>(count, block_.size() - at_);
      at_ += static_cast<std::size_t>(step);
      taken_ += step;
      count -= step;
    }
    return true;
  }

  // How many bytes Next and Skip have passed over.
  std::uint64_t Taken() const { return taken_; }

 private:
  bool Refill() {
    if (left_ == 0) return false;
    block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left_, kBlock)));
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    block_.resize(got);
    at_ = 0;
    left_ = got == 0 ? 0 : left_ - got;
    return got > 0;
  }

  static constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
  std::FILE* file_;
  std::uint64_t left_;
  std::vector<unsigned char> block_;
  std::size_t at_ = 0;
  std::uint64_t taken_ = 0;
};

std::uint64_t FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

unsigned Le16(const unsigned char* at) { return at[0] | (at[1] << 8); }

}  // namespace

bool TargaPixelsEndEarly(const char* path) {
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path, "rb"));
  unsigned char header[18];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  const std::uint64_t size = FileSize(file.get());
  const unsigned type = header[2];
  const std::uint64_t colourMapBytes = header[1] != 0 ? std::uint64_t{Le16(header + 5)} * ((header[7] + 7u) / 8) : 0;
  const std::uint64_t start = sizeof header + header[0] + colourMapBytes;
  const std::uint64_t pixels = std::uint64_t{Le16(header + 12)} * Le16(header + 14);
  const std::uint64_t pixelBytes = (header[16] + 7u) / 8;
  if (pixelBytes == 0 || start > size) return false;  // the header check and the reader judge these
  if (type == 1 || type == 2 || type == 3) return size - start < pixels * pixelBytes;
  if (type != 9 && type != 10 && type != 11) return false;
  // Each packet: a byte that counts 1..128 pixels, then one pixel repeated
  // (its top bit set) or that many pixels.
  ByteWalker walker(file.get(), start, size);
  for (std::uint64_t left = pixels; left > 0;) {
    const int packet = walker.Next();
    if (packet < 0) return true;
    const std::uint64_t count = (packet & 0x7F) + 1u;
    if (!walker.Skip((packet & 0x80) != 0 ? pixelBytes : count * pixelBytes)) return true;
    left -= std::min(left, count);
  }
  return false;
}

bool PcxPixelsEndEarly(const char* path) {
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path, "rb"));
  unsigned char header[128];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header || header[0] != 0x0A) return false;
  const std::uint64_t size = FileSize(file.get());
  const unsigned planes = header[65];
  const unsigned xMin = Le16(header + 4), yMin = Le16(header + 6), xMax = Le16(header + 8), yMax = Le16(header + 10);
  if (xMax < xMin || yMax < yMin) return false;
  const std::uint64_t bytes = std::uint64_t{yMax - yMin + 1u} * planes * Le16(header + 66);
  // A 256-colour file (version 5) keeps its palette after the pixels: a
  // marker byte of 12, then 768 bytes, at the end of the file. Where the
  // end holds no marker, the palette was cut off, or the file has none.
  constexpr std::uint64_t kPalette = 769;
  const bool paletteAfterPixels = header[1] == 5 && header[3] == 8 && planes == 1;
  bool paletteAtEnd = false;
  if (paletteAfterPixels && size >= sizeof header + kPalette) {
    std::fseek(file.get(), static_cast<long>(size - kPalette), SEEK_SET);
    paletteAtEnd = std::fgetc(file.get()) == 0x0C;
  }
  const std::uint64_t end = paletteAtEnd ? size - kPalette : size;
  if (header[2] != 1) return end - sizeof header < bytes || (paletteAfterPixels && !paletteAtEnd && end - sizeof header < bytes + kPalette);
  // Run-length data: a byte with both top bits set repeats the next byte
  // (its low six bits) times; any other byte stands for itself.
  ByteWalker walker(file.get(), sizeof header, end);
  for (std::uint64_t left = bytes; left > 0;) {
    const int code = walker.Next();
    if (code < 0) return true;
    std::uint64_t count = 1;
    if ((code & 0xC0) == 0xC0) {
      count = code & 0x3F;
      if (walker.Next() < 0) return true;
    }
    left -= std::min(left, count);
  }
  // Without a marker at the end, the bytes after the pixels are too few to
  // hold the palette: it was cut.
  return paletteAfterPixels && !paletteAtEnd && end - sizeof header - walker.Taken() < kPalette;
}
