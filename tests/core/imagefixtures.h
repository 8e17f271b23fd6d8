// Small images and file helpers for the image-file tests. Every image is
// made in the test, by FreeImage or the toolkit, so no file is shipped.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagefiles/freeimage.h"

#include "support/testsupport.h"

namespace imagefixtures {

struct Unloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, Unloader>;

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// A colour that differs from its neighbours and from the pixel at the
// mirrored row or column, so that flips and shifts show.
inline Rgb Pattern(unsigned x, unsigned y) {
  return {static_cast<unsigned char>(x * 37 + y * 11), static_cast<unsigned char>(y * 53 + x * 3 + 17),
          static_cast<unsigned char>(x * y * 5 + 101)};
}

// A smooth, asymmetric gradient: lossy formats keep it closely, and a row
// flip moves green by up to 10*(height-1).
inline Rgb Gradient(unsigned x, unsigned y) {
  return {static_cast<unsigned char>(x * 6), static_cast<unsigned char>(y * 10),
          static_cast<unsigned char>(128 + 2 * int(x) - 2 * int(y))};
}

template <typename ColourAt>
wxImage MakeImage(unsigned width, unsigned height, ColourAt colourAt) {
  wxImage image(width, height, false);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const Rgb c = colourAt(x, y);
      image.SetRGB(x, y, c.r, c.g, c.b);
    }
  }
  return image;
}

inline Rgb PixelOf(const wxImage& image, unsigned x, unsigned y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The colour of the top-row-first pixel (x, y) of a standard bitmap.
inline Rgb BitmapPixel(FIBITMAP* bitmap, unsigned x, unsigned y) {
  const unsigned step = FreeImage_GetBPP(bitmap) / 8;
  const BYTE* p = FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - y) + x * step;
  return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

// A standard 24- or 32-bit bitmap whose top row (FreeImage's last) holds
// colourAt(x, 0); alpha, when present, is 200.
template <typename ColourAt>
BitmapPtr MakeBitmap(unsigned width, unsigned height, unsigned bpp, ColourAt colourAt) {
  BitmapPtr bitmap(FreeImage_Allocate(width, height, bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                      FI_RGBA_BLUE_MASK));
  const unsigned step = bpp / 8;
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
    for (unsigned x = 0; x < width; ++x) {
      const Rgb c = colourAt(x, y);
      line[x * step + FI_RGBA_RED] = c.r;
      line[x * step + FI_RGBA_GREEN] = c.g;
      line[x * step + FI_RGBA_BLUE] = c.b;
      if (step == 4) line[x * step + FI_RGBA_ALPHA] = 200;
    }
  }
  return bitmap;
}

// Every pixel of image against colourAt; reports the first difference.
template <typename ColourAt>
::testing::AssertionResult ImageEquals(const wxImage& image, unsigned width, unsigned height,
                                       ColourAt colourAt) {
  if (!image.IsOk()) return ::testing::AssertionFailure() << "image is not valid";
  if (unsigned(image.GetWidth()) != width || unsigned(image.GetHeight()) != height) {
    return ::testing::AssertionFailure() << "size " << image.GetWidth() << "x" << image.GetHeight();
  }
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const Rgb expected = colourAt(x, y);
      if (!(PixelOf(image, x, y) == expected)) {
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << PixelOf(image, x, y)
                                             << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Mean absolute difference per sample against colourAt (lossy formats).
template <typename ColourAt>
double MeanError(const wxImage& image, ColourAt colourAt) {
  double sum = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const Rgb a = PixelOf(image, x, y), b = colourAt(x, y);
      sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  }
  return sum / (3.0 * image.GetWidth() * image.GetHeight());
}

// The text of a metadata tag, or nothing when the bitmap lacks it.
inline std::optional<std::string> TagText(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || tag == nullptr) return std::nullopt;
  const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
  std::string text(value, FreeImage_GetTagLength(tag));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

inline void SetCommentTag(FIBITMAP* bitmap, const char* key, const std::string& text) {
  FITAG* tag = FreeImage_CreateTag();
  FreeImage_SetTagKey(tag, key);
  FreeImage_SetTagLength(tag, text.size() + 1);
  FreeImage_SetTagCount(tag, text.size() + 1);
  FreeImage_SetTagType(tag, FIDT_ASCII);
  FreeImage_SetTagValue(tag, text.c_str());
  FreeImage_SetMetadata(FIMD_COMMENTS, bitmap, key, tag);
  FreeImage_DeleteTag(tag);
}

inline std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names in a folder, without "." and "..": shows left-over temporaries.
using testsupport::FolderEntries;

// Counts the toolkit's assertion failures while it lives.
class AssertCounter {
 public:
  AssertCounter() { previous_ = wxSetAssertHandler(&AssertCounter::Count); count() = 0; }
  ~AssertCounter() { wxSetAssertHandler(previous_); }
  AssertCounter(const AssertCounter&) = delete;
  AssertCounter& operator=(const AssertCounter&) = delete;
  static int& count() {
    static int failures = 0;
    return failures;
  }

 private:
  static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++count(); }
  wxAssertHandler_t previous_;
};

}  // namespace imagefixtures
