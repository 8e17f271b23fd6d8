#include "imagefiles/pcxstructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "imagefiles/filebytes.h"

bool PcxHeaderIsSound(const char* path) {
  const FilePtr file = OpenForReading(path);
  unsigned char header[68];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header || header[0] != 0x0A) return true;
  const unsigned xMin = Little16(header + 4), xMax = Little16(header + 8);
  if (xMax < xMin) return true;  // no image: the reader refuses it
  const std::uint64_t rowBytes = (std::uint64_t{xMax - xMin + 1u} * header[3] + 7) / 8;
  return Little16(header + 66) >= rowBytes;
}

bool PcxPixelsEndEarly(const char* path) {
  const FilePtr file = OpenForReading(path);
  unsigned char header[128];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header || header[0] != 0x0A) return false;
  const long length = FileLength(file.get());
  if (length < 0) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(length);
  const unsigned planes = header[65];
  const unsigned xMin = Little16(header + 4), yMin = Little16(header + 6);
  const unsigned xMax = Little16(header + 8), yMax = Little16(header + 10);
  if (xMax < xMin || yMax < yMin) return false;
  const std::uint64_t bytes = std::uint64_t{yMax - yMin + 1u} * planes * Little16(header + 66);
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
  if (header[2] != 1) {
    return end - sizeof header < bytes || (paletteAfterPixels && !paletteAtEnd && end - sizeof header < bytes + kPalette);
  }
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
