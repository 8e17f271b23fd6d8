// Filtering the pixels of a FreeImage bitmap where they lie: the same bytes
// as the filters give on an R, G, B copy, whatever the bitmap's layout
// (rows from the bottom, blue first, padded rows, a fourth byte), with the
// alpha left alone and the pixels untouched by a run that gives no image.
#include "filters/bitmapfilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/imagefixtures.h"
#include "filters/filterjobs.h"
#include "filters/planeset.h"
#include "filters/standardfilter.h"
#include "support/testsupport.h"

namespace {

using imagefixtures::BitmapPtr;
using testsupport::RgbImage;

RgbImage NoisyCrop(unsigned width, unsigned height) {
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return testsupport::AddGaussianNoise(testsupport::Crop(flower, 700, 500, width, height), 14.0, 3);
}

// A standard bitmap of bpp bits with the image's pixels; alpha x ^ y.
BitmapPtr BitmapOf(const RgbImage& image, unsigned bpp) {
  BitmapPtr bitmap(FreeImage_Allocate(image.width, image.height, bpp, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                      FI_RGBA_BLUE_MASK));
  const unsigned step = bpp / 8;
  for (unsigned y = 0; y < image.height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), image.height - 1 - y);
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.data() + (std::size_t(y) * image.width + x) * 3;
      line[x * step + FI_RGBA_RED] = p[0];
      line[x * step + FI_RGBA_GREEN] = p[1];
      line[x * step + FI_RGBA_BLUE] = p[2];
      if (step == 4) line[x * step + FI_RGBA_ALPHA] = static_cast<BYTE>(x ^ y);
    }
  }
  return bitmap;
}

// The bitmap's colours, top row first, and whether every alpha is x ^ y.
RgbImage ColoursOf(FIBITMAP* bitmap, bool* alphaKept) {
  RgbImage image;
  image.width = FreeImage_GetWidth(bitmap);
  image.height = FreeImage_GetHeight(bitmap);
  const unsigned step = FreeImage_GetBPP(bitmap) / 8;
  *alphaKept = true;
  for (unsigned y = 0; y < image.height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, image.height - 1 - y);
    for (unsigned x = 0; x < image.width; ++x) {
      image.pixels.push_back(line[x * step + FI_RGBA_RED]);
      image.pixels.push_back(line[x * step + FI_RGBA_GREEN]);
      image.pixels.push_back(line[x * step + FI_RGBA_BLUE]);
      if (step == 4 && line[x * step + FI_RGBA_ALPHA] != static_cast<BYTE>(x ^ y)) *alphaKept = false;
    }
  }
  return image;
}

FilterSettings Typical() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(15);
  settings.SetAllReductionAmounts(80);
  settings.iterativeMaxIterations = 3;
  settings.nlMeansAmount = 40;
  return settings;
}

struct Case {
  const char* name;
  FilterType type;
  bool adjust;  // sharpen and brightness after the filter
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

const Case kCases[] = {
    {"Standard", FilterType::Standard, false},
    {"StandardAdjusted", FilterType::Standard, true},
    {"Iterative", FilterType::Iterative, false},
    {"VellicAveragingAdjusted", FilterType::NLMeans, true},
};

class BitmapFilterTest : public ::testing::TestWithParam<Case> {};

// 101 pixels wide: a 24-bit row then is 303 bytes padded to 304, so a
// filter that ignores the pitch shows.
TEST_P(BitmapFilterTest, GivesTheBytesOfTheFilterOnAnRgbCopy) {
  const RgbImage image = NoisyCrop(101, 67);
  FilterSettings settings = Typical();
  if (GetParam().adjust) {
    settings.sharpenEnabled = true;
    settings.sharpenAmount = 40;
    settings.brightnessEnabled = true;
    settings.brightnessAmount = 115;
  }
  const RgbBuffer expected =
      FilterAndAdjust(GetParam().type, image.data(), image.width, image.height, settings, nullptr);
  ASSERT_TRUE(expected);
  const std::vector<std::uint8_t> want(expected.get(), expected.get() + image.pixels.size());
  ASSERT_NE(want, image.pixels);
  for (unsigned bpp : {24u, 32u}) {
    SCOPED_TRACE(bpp);
    BitmapPtr bitmap = BitmapOf(image, bpp);
    ASSERT_TRUE(FilterBitmapPixels(bitmap.get(), GetParam().type, settings, nullptr, nullptr));
    bool alphaKept = false;
    EXPECT_EQ(ColoursOf(bitmap.get(), &alphaKept).pixels, want);
    EXPECT_TRUE(alphaKept);
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, BitmapFilterTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Working planes from the caller, mapped in advance, big enough or too
// small (the run then takes its own), give the same bytes.
TEST(BitmapFilterMemory, PlanesFromTheCallerGiveTheSameBytes) {
  const RgbImage image = NoisyCrop(160, 120);
  const FilterSettings settings = Typical();
  const RgbBuffer expected = StandardFilter::Apply(image.data(), image.width, image.height, true, nullptr, settings);
  ASSERT_TRUE(expected);
  const std::vector<std::uint8_t> want(expected.get(), expected.get() + image.pixels.size());

  PlanesInAdvance inAdvance;
  inAdvance.Start(PixelCount(image.width, image.height));
  const std::unique_ptr<PlaneSet> ready = inAdvance.Take();
  ASSERT_TRUE(ready);
  EXPECT_GE(ready->count(), PixelCount(image.width, image.height));
  const std::unique_ptr<PlaneSet> tooSmall = PlaneSet::Allocate(100);
  for (PlaneSet* planes : {ready.get(), tooSmall.get(), ready.get()}) {
    BitmapPtr bitmap = BitmapOf(image, 24);
    ASSERT_TRUE(FilterBitmapPixels(bitmap.get(), FilterType::Standard, settings, nullptr, planes));
    bool alphaKept = false;
    EXPECT_EQ(ColoursOf(bitmap.get(), &alphaKept).pixels, want);
  }
  // Nothing started: nothing to take.
  PlanesInAdvance idle;
  EXPECT_FALSE(idle.Take());
}

// A run that gives no image leaves the bitmap as it was: a cancel, and the
// Stack type, which has no single-image filter.
TEST(BitmapFilterFailure, LeavesThePixelsAsTheyWere) {
  const RgbImage image = NoisyCrop(64, 48);
  for (bool adjust : {false, true}) {
    SCOPED_TRACE(adjust);
    FilterSettings settings = Typical();
    settings.contrastEnabled = adjust;
    settings.contrastAmount = 130;
    BitmapPtr bitmap = BitmapOf(image, 32);
    testsupport::RecordingSink cancelsAtOnce(1);
    ProgressReporter reporter(&cancelsAtOnce);
    EXPECT_FALSE(FilterBitmapPixels(bitmap.get(), FilterType::Standard, settings, &reporter, nullptr));
    EXPECT_FALSE(FilterBitmapPixels(bitmap.get(), FilterType::Stack, settings, nullptr, nullptr));
    bool alphaKept = false;
    EXPECT_EQ(ColoursOf(bitmap.get(), &alphaKept).pixels, image.pixels);
    EXPECT_TRUE(alphaKept);
  }
}

}  // namespace
