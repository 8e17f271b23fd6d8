/*
 * Converts spans of pixels between the row layouts and plain R, G, B bytes. ReadRgb and WriteRgb
 * choose a memcpy or a span loop once per call, so the loops test no layout per pixel. CopyPixels
 * works row by row through these two, with R, G, B as the common form between layouts.
 */
#include "filters/pixelrows.h"

#include <cstring>

namespace {

template <unsigned kStep, bool kBlueFirst>
void ReadSpan(const std::uint8_t* from, std::size_t count, std::uint8_t* rgb) {
  for (std::size_t i = 0; i < count; ++i, from += kStep, rgb += 3) {
    rgb[0] = from[kBlueFirst ? 2 : 0];
    rgb[1] = from[1];
    rgb[2] = from[kBlueFirst ? 0 : 2];
  }
}

template <unsigned kStep, bool kBlueFirst>
void WriteSpan(const std::uint8_t* rgb, std::size_t count, std::uint8_t* to) {
  for (std::size_t i = 0; i < count; ++i, to += kStep, rgb += 3) {
    to[kBlueFirst ? 2 : 0] = rgb[0];
    to[1] = rgb[1];
    to[kBlueFirst ? 0 : 2] = rgb[2];
  }
}

}  // namespace

void ReadRgb(const PixelRows& rows, unsigned y, std::size_t x, std::size_t count, std::uint8_t* rgb) {
  const std::uint8_t* from = rows.Row(y) + x * rows.pixelStep;
  if (rows.IsPackedRgb()) {
    // memcpy needs rgb to lie clear of the row, so a packed row cannot be read onto itself.
    std::memcpy(rgb, from, count * 3);
  } else if (rows.pixelStep == 3) {
    ReadSpan<3, true>(from, count, rgb);
  } else if (rows.blueFirst) {
    ReadSpan<4, true>(from, count, rgb);
  } else {
    ReadSpan<4, false>(from, count, rgb);
  }
}

void WriteRgb(const PixelRows& rows, unsigned y, std::size_t x, std::size_t count, const std::uint8_t* rgb) {
  std::uint8_t* to = rows.Row(y) + x * rows.pixelStep;
  if (rows.IsPackedRgb()) {
    std::memcpy(to, rgb, count * 3);
  } else if (rows.pixelStep == 3) {
    WriteSpan<3, true>(rgb, count, to);
  } else if (rows.blueFirst) {
    WriteSpan<4, true>(rgb, count, to);
  } else {
    WriteSpan<4, false>(rgb, count, to);
  }
}

void CopyPixels(const PixelRows& from, const PixelRows& to, unsigned width, unsigned height) {
  constexpr std::size_t kChunk = 512;
  const long rows = static_cast<long>(height);
  // A large image is copied by several threads: one alone cannot keep up
  // with the memory.
  const bool parallel = std::size_t(width) * height >= (std::size_t(1) << 20);
#pragma omp parallel for schedule(static) if (parallel)
  for (long row = 0; row < rows; ++row) {
    const unsigned y = static_cast<unsigned>(row);
    // When one side is packed, its own row serves as the R, G, B buffer and the pixels are moved
    // only once.
    if (from.IsPackedRgb()) {
      WriteRgb(to, y, 0, width, from.Row(y));
    } else if (to.IsPackedRgb()) {
      ReadRgb(from, y, 0, width, to.Row(y));
    } else {
      // Declared inside the loop body, so each thread fills a buffer of its own.
      std::uint8_t rgb[kChunk * 3];
      for (std::size_t x = 0; x < width; x += kChunk) {
        // The last chunk takes what is left: a width of 1200 gives 512, 512 and 176.
        const std::size_t count = width - x < kChunk ? width - x : kChunk;
        ReadRgb(from, y, x, count, rgb);
        WriteRgb(to, y, x, count, rgb);
      }
    }
  }
}
