// A colour image saved under a PGM or PBM name holds what the name asks
// for: grey (P5) or black and white (P4), never colour P6 data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/imagefixtures.h"
#include "imagefiles/bitmapfiles.h"

namespace {

using namespace imagefixtures;

// Colours with their BT.601 luma (rounded), and whether that is black at
// the threshold of half the grey scale.
struct Shade {
  Rgb colour;
  unsigned char grey;
  bool black;
};
const Shade kShades[] = {
    {{255, 0, 0}, 76, true},       {{0, 255, 0}, 150, false},     {{0, 0, 255}, 29, true},
    {{255, 255, 255}, 255, false}, {{0, 0, 0}, 0, true},          {{127, 127, 127}, 127, true},
    {{128, 128, 128}, 128, false}, {{60, 160, 250}, 140, false},  {{255, 255, 0}, 226, false},
    {{130, 120, 140}, 125, true},
};
constexpr unsigned kWidth = sizeof kShades / sizeof kShades[0];
constexpr unsigned kHeight = 2;

// Row 0 holds the shades in order, row 1 in reverse, so a flip shows.
const Shade& ShadeAt(unsigned x, unsigned y) { return kShades[y == 0 ? x : kWidth - 1 - x]; }

class AnymapOutputTest : public ::testing::TestWithParam<unsigned> {
 protected:
  std::vector<char> Saved(const char* name) {
    BitmapPtr colour =
        MakeBitmap(kWidth, kHeight, GetParam(), [](unsigned x, unsigned y) { return ShadeAt(x, y).colour; });
    const std::string path = dir_.File(name);
    EXPECT_TRUE(SaveStandardBitmap(colour.get(), path.c_str(), 90, QualityScope::JpegOnly, nullptr));
    EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{name});
    return ReadBytes(path);
  }

  testsupport::TempDir dir_;
};

TEST_P(AnymapOutputTest, PgmHoldsTheGreyOfEachPixel) {
  std::string expected = "P5\n10 2\n255\n";
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) expected += static_cast<char>(ShadeAt(x, y).grey);
  }
  const std::vector<char> bytes = Saved("grey.pgm");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

// A row is packed into bytes, the first pixel in the highest bit, a set
// bit black; the bits past the row's end are padding.
TEST_P(AnymapOutputTest, PbmHoldsBlackBelowHalfTheGreyScale) {
  const std::string header = "P4\n10 2\n";
  const std::vector<char> bytes = Saved("bilevel.pbm");
  constexpr unsigned kBytesPerRow = (kWidth + 7) / 8;
  ASSERT_EQ(bytes.size(), header.size() + kBytesPerRow * kHeight);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      const unsigned char packed = bytes[header.size() + y * kBytesPerRow + x / 8];
      EXPECT_EQ((packed >> (7 - x % 8)) & 1, ShadeAt(x, y).black ? 1 : 0) << "pixel " << x << "," << y;
    }
  }
}

// The alpha of a 32-bit bitmap plays no part.
INSTANTIATE_TEST_SUITE_P(Depths, AnymapOutputTest, ::testing::Values(24u, 32u),
                         [](const auto& info) { return std::to_string(info.param) + "Bits"; });

}  // namespace
