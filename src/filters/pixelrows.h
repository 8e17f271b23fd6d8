// Rows of 8-bit colour pixels wherever they lie: a buffer of R, G, B bytes
// with the top row first, or the scanlines of an image library's bitmap,
// which may run from the bottom row up, hold blue first and carry a fourth
// byte (alpha) per pixel. A filter that reads and writes pixels through
// these needs no copy of the bitmap in its own layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct PixelRows {
  std::uint8_t* top = nullptr;  // the first byte of the top row
  std::ptrdiff_t rowStep = 0;   // bytes from a row to the one below it
  unsigned pixelStep = 3;       // 3, or 4 with a fourth byte that is never written
  bool blueFirst = false;       // B, G, R instead of R, G, B

  // A buffer of width*height*3 bytes, R, G, B, top row first.
  static PixelRows Rgb(std::uint8_t* rgb, unsigned width) {
    return PixelRows{rgb, static_cast<std::ptrdiff_t>(width) * 3, 3, false};
  }

  std::uint8_t* Row(unsigned y) const { return top + static_cast<std::ptrdiff_t>(y) * rowStep; }
  // Whether a row already is R, G, B bytes, so that it can be used as it is.
  bool IsPackedRgb() const { return pixelStep == 3 && !blueFirst; }
};

// Copies count pixels of row y, from column x on, as R, G, B bytes to rgb.
void ReadRgb(const PixelRows& rows, unsigned y, std::size_t x, std::size_t count, std::uint8_t* rgb);
// Writes count pixels of R, G, B bytes into row y from column x on; a
// fourth byte per pixel keeps its value.
void WriteRgb(const PixelRows& rows, unsigned y, std::size_t x, std::size_t count, const std::uint8_t* rgb);

// Copies width x height pixels from one set of rows to another (any layouts).
void CopyPixels(const PixelRows& from, const PixelRows& to, unsigned width, unsigned height);
