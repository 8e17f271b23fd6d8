#include "imagefiles/targastructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "imagefiles/filebytes.h"

namespace {

constexpr std::size_t kHeaderBytes = 18;

// Where the pixels start: after the header, the identification field and
// the colour map.
std::uint64_t PixelStart(const unsigned char (&header)[kHeaderBytes]) {
  const bool hasColourMap = header[1] != 0;
  const std::uint64_t colourMapBytes = hasColourMap ? std::uint64_t{Little16(header + 5)} * ((header[7] + 7u) / 8) : 0;
  return kHeaderBytes + header[0] + colourMapBytes;
}

}  // namespace

bool TargaHeaderIsSound(const char* path) {
  const FilePtr file = OpenForReading(path);
  if (!file) return true;  // nothing to judge: the reader fails by itself
  unsigned char header[kHeaderBytes];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  const long size = FileLength(file.get());
  // At least one byte of pixel data must follow.
  if (size < 0 || PixelStart(header) >= static_cast<std::uint64_t>(size)) return false;
  const unsigned type = header[2];
  const bool runLengths = type == 9 || type == 10 || type == 11;
  return !runLengths || static_cast<std::uint64_t>(size) - PixelStart(header) >= Little16(header + 14);
}

bool TargaPixelsEndEarly(const char* path) {
  const FilePtr file = OpenForReading(path);
  unsigned char header[kHeaderBytes];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  const long length = FileLength(file.get());
  if (length < 0) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(length);
  const unsigned type = header[2];
  const std::uint64_t start = PixelStart(header);
  const std::uint64_t pixels = std::uint64_t{Little16(header + 12)} * Little16(header + 14);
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
