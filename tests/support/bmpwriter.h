// BMP files written byte by byte, in the layouts other programs write and
// FreeImage does not read: the V4 and V5 info headers (108 and 124 bytes)
// that image editors write by default, with direct colour, bit fields,
// palettes and run-length encoding. The tests and the fuzz seeds make their
// files with it at run time, from pixels they know.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace bmpwriter {

using Bytes = std::vector<std::uint8_t>;

// Interleaved R, G, B bytes, top row first.
struct Picture {
  unsigned width = 0;
  unsigned height = 0;
  Bytes rgb;
};

enum class InfoHeader { V3 = 40, V4 = 108, V5 = 124 };

enum class Encoding {
  Rgb24,           // BI_RGB, 3 bytes per pixel
  Bgra32Fields,    // BI_BITFIELDS, 8 bits each of B, G, R and alpha (opaque)
  Rgb565Fields,    // BI_BITFIELDS, 16 bits: 5 red, 6 green, 5 blue
  Palette8,        // BI_RGB with a colour table, 1 byte per pixel
  Palette4,        // BI_RGB with a colour table, 2 pixels per byte
  Palette1,        // BI_RGB with a two-colour table, 8 pixels per byte
  Rle8,            // BI_RLE8: runs and literal stretches of 8-bit indices
  Rle4,            // BI_RLE4: runs and literal stretches of 4-bit indices
};

struct Layout {
  InfoHeader header = InfoHeader::V5;
  Encoding encoding = Encoding::Rgb24;
  bool topDown = false;  // negative height; not allowed with run lengths
};

namespace detail {

inline void Put(Bytes& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::uint32_t Colour(const Picture& picture, unsigned x, unsigned y) {
  const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

inline unsigned BitsPerPixel(Encoding encoding) {
  switch (encoding) {
    case Encoding::Rgb24: return 24;
    case Encoding::Bgra32Fields: return 32;
    case Encoding::Rgb565Fields: return 16;
    case Encoding::Palette8:
    case Encoding::Rle8: return 8;
    case Encoding::Palette4:
    case Encoding::Rle4: return 4;
    case Encoding::Palette1: return 1;
  }
  return 0;
}

inline bool IsPalettised(Encoding encoding) { return BitsPerPixel(encoding) <= 8; }

// A run of equal indices starting at x, at most 255 long.
inline unsigned RunLength(const std::vector<std::uint8_t>& row, unsigned x) {
  unsigned n = 1;
  while (x + n < row.size() && n < 255 && row[x + n] == row[x]) ++n;
  return n;
}

// One row of RLE8 or RLE4: runs of two or more as encoded runs, stretches of
// three or more single pixels in absolute mode (padded to 16 bits), other
// single pixels as runs of one; then the end-of-line escape.
inline void EncodeRleRow(Bytes& out, const std::vector<std::uint8_t>& row, bool fourBits) {
  unsigned x = 0;
  while (x < row.size()) {
    const unsigned run = RunLength(row, x);
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(fourBits ? static_cast<std::uint8_t>(row[x] << 4 | row[x]) : row[x]);
      x += run;
      continue;
    }
    unsigned literal = 0;  // pixels up to the next run of two
    while (x + literal < row.size() && literal < 255 && RunLength(row, x + literal) < 2) ++literal;
    if (literal < 3) {
      out.push_back(1);
      out.push_back(fourBits ? static_cast<std::uint8_t>(row[x] << 4) : row[x]);
      ++x;
      continue;
    }
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(literal));
    const std::size_t start = out.size();
    if (fourBits) {
      for (unsigned i = 0; i < literal; i += 2) {
        const std::uint8_t low = i + 1 < literal ? row[x + i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>(row[x + i] << 4 | low));
      }
    } else {
      out.insert(out.end(), row.begin() + x, row.begin() + x + literal);
    }
    if ((out.size() - start) % 2 != 0) out.push_back(0);
    x += literal;
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace detail

// The BMP file of picture in the given layout; nothing when a palettised
// encoding cannot hold the picture's colours, or run lengths were asked for
// top-down.
inline std::optional<Bytes> Write(const Picture& picture, const Layout& layout) {
  using detail::Put;
  const unsigned bits = detail::BitsPerPixel(layout.encoding);
  const bool palettised = detail::IsPalettised(layout.encoding);
  const bool rle = layout.encoding == Encoding::Rle8 || layout.encoding == Encoding::Rle4;
  if (rle && layout.topDown) return std::nullopt;

  // The colour table: the picture's colours in order of first appearance.
  std::map<std::uint32_t, std::uint8_t> indexOf;
  std::vector<std::uint32_t> table;
  if (palettised) {
    for (unsigned y = 0; y < picture.height; ++y) {
      for (unsigned x = 0; x < picture.width; ++x) {
        const std::uint32_t colour = detail::Colour(picture, x, y);
        if (indexOf.count(colour) != 0) continue;
        if (table.size() == (std::size_t{1} << bits)) return std::nullopt;
        indexOf[colour] = static_cast<std::uint8_t>(table.size());
        table.push_back(colour);
      }
    }
  }

  // Pixel data, bottom row first unless top-down.
  Bytes pixels;
  for (unsigned i = 0; i < picture.height; ++i) {
    const unsigned y = layout.topDown ? i : picture.height - 1 - i;
    std::vector<std::uint8_t> indices;
    Bytes row;
    for (unsigned x = 0; x < picture.width; ++x) {
      const std::uint32_t colour = detail::Colour(picture, x, y);
      const unsigned r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
      switch (layout.encoding) {
        case Encoding::Rgb24: row.insert(row.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)}); break;
        case Encoding::Bgra32Fields: row.insert(row.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}); break;
        case Encoding::Rgb565Fields: Put(row, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3, 2); break;
        default: indices.push_back(indexOf[colour]); break;
      }
    }
    if (rle) {
      detail::EncodeRleRow(pixels, indices, layout.encoding == Encoding::Rle4);
      continue;
    }
    if (palettised) {
      const unsigned perByte = 8 / bits;
      for (unsigned x = 0; x < indices.size(); x += perByte) {
        std::uint8_t packed = 0;
        for (unsigned k = 0; k < perByte; ++k) {
          const std::uint8_t index = x + k < indices.size() ? indices[x + k] : 0;
          packed = static_cast<std::uint8_t>(packed | index << (8 - bits * (k + 1)));
        }
        row.push_back(packed);
      }
    }
    while (row.size() % 4 != 0) row.push_back(0);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  if (rle) {
    pixels.push_back(0);  // end of bitmap
    pixels.push_back(1);
  }

  const unsigned headerSize = static_cast<unsigned>(layout.header);
  const bool fields = layout.encoding == Encoding::Bgra32Fields || layout.encoding == Encoding::Rgb565Fields;
  // A V3 header keeps the masks of bit fields after itself.
  const unsigned maskBytes = fields && layout.header == InfoHeader::V3 ? 12 : 0;
  const std::size_t offset = 14 + headerSize + maskBytes + 4 * table.size();
  const std::uint32_t compression = layout.encoding == Encoding::Rle8   ? 1
                                    : layout.encoding == Encoding::Rle4 ? 2
                                    : fields                            ? 3
                                                                        : 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  if (layout.encoding == Encoding::Bgra32Fields) {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
  } else if (layout.encoding == Encoding::Rgb565Fields) {
    masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
  }

  Bytes file{'B', 'M'};
  Put(file, offset + pixels.size(), 4);
  Put(file, 0, 4);  // two reserved words
  Put(file, offset, 4);
  Put(file, headerSize, 4);
  Put(file, picture.width, 4);
  const std::int64_t height = layout.topDown ? -std::int64_t{picture.height} : picture.height;
  Put(file, static_cast<std::uint32_t>(height), 4);
  Put(file, 1, 2);  // planes
  Put(file, bits, 2);
  Put(file, compression, 4);
  Put(file, pixels.size(), 4);
  Put(file, 2835, 4);  // 72 dots per inch, both ways
  Put(file, 2835, 4);
  Put(file, table.size(), 4);  // colours used
  Put(file, 0, 4);             // colours important: all
  if (layout.header != InfoHeader::V3) {
    for (std::uint32_t mask : masks) Put(file, mask, 4);
    Put(file, 0x73524742, 4);  // colour space "sRGB"
    for (int i = 0; i < 9 + 3; ++i) Put(file, 0, 4);  // end points and gamma: unused for sRGB
  }
  if (layout.header == InfoHeader::V5) {
    Put(file, 4, 4);  // rendering intent: perceptual (LCS_GM_IMAGES)
    Put(file, 0, 4);  // no profile: offset, size, reserved
    Put(file, 0, 4);
    Put(file, 0, 4);
  }
  if (maskBytes != 0) {
    for (int i = 0; i < 3; ++i) Put(file, masks[i], 4);
  }
  for (std::uint32_t colour : table) Put(file, colour, 4);  // B, G, R, 0
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

}  // namespace bmpwriter
