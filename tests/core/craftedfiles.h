// Image files built byte by byte, for the tests of hostile input: headers
// that claim what the data does not hold.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imagefiles/freeimage.h"

namespace craftedfiles {

using Bytes = std::vector<std::uint8_t>;

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void AppendBigEndian(Bytes& bytes, std::uint64_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void AppendLittleEndian(Bytes& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void AppendPngChunk(Bytes& png, const char* type, const Bytes& data) {
  AppendBigEndian(png, data.size(), 4);
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  AppendBigEndian(png, FreeImage_ZLibCRC32(0, typed.data(), static_cast<DWORD>(typed.size())), 4);
}

// A valid PNG header for width x height RGB, followed by the first rows of
// zeros compressed to almost nothing: the file is tiny, the image it claims
// need not be.
inline Bytes PngClaiming(std::uint32_t width, std::uint32_t height, std::uint32_t rows = 16) {
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  AppendBigEndian(header, width, 4);
  AppendBigEndian(header, height, 4);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  AppendPngChunk(png, "IHDR", header);
  Bytes raw((1 + std::size_t{width} * 3) * rows, 0);
  Bytes compressed(raw.size() / 100 + 1024);
  const DWORD size = FreeImage_ZLibCompress(compressed.data(), static_cast<DWORD>(compressed.size()), raw.data(),
                                            static_cast<DWORD>(raw.size()));
  compressed.resize(size);
  AppendPngChunk(png, "IDAT", compressed);
  AppendPngChunk(png, "IEND", {});
  return png;
}

inline std::uint32_t LittleValue(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
  return value;
}

// The first value of the first directory's entry for tag (a FreeImage
// TIFF: little-endian) set to value, wherever the entry keeps its values.
inline Bytes WithFirstTiffValue(Bytes tiff, std::uint32_t tag, std::uint32_t value) {
  const std::uint32_t directory = LittleValue(tiff, 4, 4);
  const std::uint32_t entries = LittleValue(tiff, directory, 2);
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t entry = directory + 2 + e * 12;
    if (LittleValue(tiff, entry, 2) != tag) continue;
    const int size = LittleValue(tiff, entry + 2, 2) == 3 ? 2 : 4;
    const std::uint32_t count = LittleValue(tiff, entry + 4, 4);
    const std::size_t at = count * size <= 4 ? entry + 8 : LittleValue(tiff, entry + 8, 4);
    PutLittleEndian(tiff, at, value, size);
    return tiff;
  }
  return tiff;  // no such entry: unchanged
}

// Byte offsets in an icon of one image, as Icon writes it: the directory
// entry's byte count, then fields of the image's info header.
constexpr std::size_t kIconEntryByteCount = 6 + 8;
constexpr std::size_t kIconPlanes = 22 + 12;
constexpr std::size_t kIconBitCount = 22 + 14;
constexpr std::size_t kIconCompression = 22 + 16;

// An icon file of one image: its directory, then image as the entry's data.
inline Bytes IconHolding(const Bytes& image, std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
  Bytes icon;
  AppendLittleEndian(icon, 0, 2);  // reserved
  AppendLittleEndian(icon, 1, 2);  // an icon, not a cursor
  AppendLittleEndian(icon, 1, 2);  // one image
  icon.push_back(static_cast<std::uint8_t>(width));  // 0 stands for 256
  icon.push_back(static_cast<std::uint8_t>(height));
  AppendLittleEndian(icon, 0, 2);  // no palette, reserved
  AppendLittleEndian(icon, 1, 2);  // planes
  AppendLittleEndian(icon, bits, 2);
  AppendLittleEndian(icon, image.size(), 4);
  AppendLittleEndian(icon, 6 + 16, 4);  // where the image starts
  icon.insert(icon.end(), image.begin(), image.end());
  return icon;
}

// A 24-bit icon of width x height, pixel(x, y, channel) for channel 0 red,
// 1 green, 2 blue, top row first, with a mask that hides nothing.
template <typename Pixel>
Bytes Icon24(std::uint32_t width, std::uint32_t height, Pixel pixel) {
  Bytes image;
  AppendLittleEndian(image, 40, 4);  // info header size
  AppendLittleEndian(image, width, 4);
  AppendLittleEndian(image, 2 * height, 4);  // colours and mask
  AppendLittleEndian(image, 1, 2);  // planes
  AppendLittleEndian(image, 24, 2);
  image.resize(image.size() + 24, 0);  // no compression, sizes and colour counts left to the reader
  const std::size_t colourRow = (width * 24 + 31) / 32 * 4;
  const std::size_t maskRow = (width + 31) / 32 * 4;
  for (std::uint32_t row = 0; row < height; ++row) {  // bottom row first
    const std::uint32_t y = height - 1 - row;
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int channel = 2; channel >= 0; --channel) image.push_back(pixel(x, y, channel));
    }
    image.resize(image.size() + colourRow - width * 3, 0);
  }
  image.resize(image.size() + maskRow * height, 0);
  return IconHolding(image, width, height, 24);
}

}  // namespace craftedfiles
