/*
 * Checks a non-local means filter that converts RGB to three opponent planes, reduces each to
 * 8-bit levels, smooths them and converts back. QuantisationRoundTrip rebuilds that path without
 * the smoothing, and wherever the filter has nothing to average its output must equal it exactly.
 * Other tests measure how much added noise disappears. A new filter has strength zero, so
 * SetParameters has to run before Apply if any smoothing is wanted. The noisy crops come from one
 * photograph that is decoded once and shared.
 */
#include "filters/nlmeansfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/colorspace.h"
#include "support/testsupport.h"

using testsupport::RgbImage;

namespace {

// The image after the 8-bit round trip of its opponent planes alone, built
// from the colour-space conversions and the public level mapping.
RgbImage QuantisationRoundTrip(const RgbImage& image) {
  const std::size_t count = PixelCount(image.width, image.height);
  std::vector<float> o[3] = {std::vector<float>(count), std::vector<float>(count),
                             std::vector<float>(count)};
  RgbToOpponent(image.data(), o[0].data(), o[1].data(), o[2].data(), image.width, image.height);
  for (int p = 0; p < 3; ++p) {
    // The plane index matters in both directions, as each plane has its own range. Using one
    // plane's mapping for another would shift and scale its values.
    for (float& value : o[p]) value = DequantiseOpponent(p, QuantiseOpponent(p, value));
  }
  // Copied for its size and pixel storage; the conversion below overwrites the pixels.
  RgbImage result = image;
  OpponentToRgb(result.data(), o[0].data(), o[1].data(), o[2].data(), image.width, image.height);
  return result;
}

RgbImage Filter(const NLMeansFilter& filter, const RgbImage& image,
                ProgressReporter* reporter = nullptr) {
  RgbBuffer out = filter.Apply(image.data(), static_cast<int>(image.width),
                               static_cast<int>(image.height), reporter);
  // A fatal assertion can't be used in a function that returns a value. The failure is recorded
  // and an empty image returned, so the caller's comparison fails without reading through a null
  // buffer.
  EXPECT_TRUE(out);
  if (!out) return RgbImage{};
  return testsupport::FromBuffer(out.get(), image.width, image.height);
}

NLMeansFilter MakeFilter(unsigned amount, int searchWindow) {
  NLMeansFilter filter;
  filter.SetParameters(amount, searchWindow);
  return filter;
}

// Loaded once: decoding the photograph costs more than filtering a crop.
const RgbImage& FlowerPhoto() {
  // Initialised on the first call and kept until the program ends, so the returned reference stays
  // valid. A failed load is kept as well, which is why users check the width.
  static const RgbImage photo = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return photo;
}

RgbImage NoisyFlowerCrop(unsigned size, double sigma) {
  const RgbImage& photo = FlowerPhoto();
  // Reports a missing photograph here and hands back an empty image; callers assert that the
  // pixels aren't empty before they go on.
  EXPECT_GT(photo.width, 0u);
  if (photo.width == 0) return RgbImage{};
  return testsupport::AddGaussianNoise(testsupport::Crop(photo, 1000, 600, size, size), sigma);
}

}  // namespace

TEST(NLMeansFilter, StartsWithItsFixedPatchAndDefaultSearchWindowAndNoStrength) {
  const NLMeansFilter filter;
  EXPECT_EQ(filter.TemplateWindowSize(), 7);
  EXPECT_EQ(filter.SearchWindowSize(), 31);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(filter.ChannelStrength(p), 0.0f);
}

TEST(NLMeansFilter, SetParametersComputesStrengthInSinglePrecisionAndAnOddWindow) {
  struct Case {
    unsigned amount;
    int searchWindow;
    float strength;
    int window;
  };
  // Strength is amount times 0.14999999f and is compared exactly, so a calculation that yields 15
  // for amount 100 fails. Even windows go up to the next odd number, 8 to 9 and 38 to 39, so that
  // the window has a centre pixel. The result is held between 1 and 255.
  const Case cases[] = {
      {100, 7, 14.999999f, 7},  // 100 * 0.14999999f, just below 15
      {0, 8, 0.0f, 9},
      {1, 38, 0.14999999f, 39},
      {20, 39, 2.9999998f, 39},
      // Windows that would crash or overflow the routine are kept in range.
      {10, 0, 1.4999999f, 1},
      {10, -4, 1.4999999f, 1},
      {10, 100000, 1.4999999f, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "amount " << c.amount << ", window " << c.searchWindow);
    const NLMeansFilter filter = MakeFilter(c.amount, c.searchWindow);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(filter.ChannelStrength(p), c.strength);
    EXPECT_EQ(filter.SearchWindowSize(), c.window);
    EXPECT_EQ(filter.TemplateWindowSize(), 7);
  }
}

TEST(NLMeansFilter, QuantisesEachOpponentPlaneOntoItsOwnRange) {
  struct Case {
    std::uint8_t rgb[3];
    int levels[3];
  };
  // The grey cases lose a step to truncation: g/sqrt3 * (1/sqrt3) evaluates
  // just below g in single precision.
  const Case cases[] = {
      {{0, 0, 0}, {0, 127, 127}},       {{255, 255, 255}, {255, 127, 127}},
      {{255, 0, 0}, {85, 254, 191}},    {{0, 255, 0}, {85, 127, 0}},
      {{0, 0, 255}, {85, 0, 191}},      {{128, 128, 128}, {127, 127, 127}},
      {{1, 1, 1}, {0, 127, 127}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << ","
                                      << int(c.rgb[2]));
    float o[3];
    RgbToOpponent(c.rgb, &o[0], &o[1], &o[2], 1, 1);
    // Levels are truncated, not rounded. A grey has no colour part, and zero lies halfway in the
    // symmetric ranges of planes 1 and 2, at 127.5, so it becomes 127. Pure red has 255 / sqrt(3)
    // = 147.2 in plane 0, whose range ends at 441.7, and lands on level 85.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(QuantiseOpponent(p, o[p]), c.levels[p]) << "plane " << p;
  }
}

TEST(NLMeansFilter, LevelsOutsideAPlanesRangeAreClampedAndTheWayBackAddsNoHalfStep) {
  // The inputs lie beyond what RGB colours can produce. They must stop at the end levels and not
  // wrap around in 8 bits.
  EXPECT_EQ(QuantiseOpponent(0, -3.0f), 0);
  EXPECT_EQ(QuantiseOpponent(0, 1000.0f), 255);
  EXPECT_EQ(QuantiseOpponent(1, -500.0f), 0);
  EXPECT_EQ(QuantiseOpponent(2, 500.0f), 255);
  EXPECT_EQ(DequantiseOpponent(0, 0), 0.0f);
  // One level of plane 0 is sqrt(3) wide, and level 1 maps to exactly one such step, not to the
  // middle of its interval.
  EXPECT_EQ(DequantiseOpponent(0, 1), 1.7320508f);
  EXPECT_FLOAT_EQ(DequantiseOpponent(1, 0), -180.31223f);
  EXPECT_FLOAT_EQ(DequantiseOpponent(2, 255), 208.20663f);
}

TEST(NLMeansFilter, AmountZeroChangesKnownColoursOnlyByTheQuantisation) {
  struct Case {
    std::uint8_t in[3];
    std::uint8_t out[3];
  };
  // White shows where the loss comes from. Its colour planes fall to level 127, half a step below
  // zero, and come back as about -0.707 and -0.816. The first channel becomes 255 - 0.5 - 0.33 =
  // 254.17, cut to 254, while the other two end slightly above 255 and are held there.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{255, 255, 255}, {254, 255, 255}},
      {{255, 0, 0}, {253, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},
      {{0, 0, 255}, {0, 0, 254}},     {{128, 128, 128}, {126, 127, 127}},
      {{200, 100, 50}, {198, 99, 49}}, {{12, 240, 130}, {11, 239, 130}},
  };
  // One row of all colours: each pixel must come back on its own.
  RgbImage row;
  row.width = std::size(cases);
  row.height = 1;
  for (const Case& c : cases) row.pixels.insert(row.pixels.end(), c.in, c.in + 3);
  const RgbImage out = Filter(MakeFilter(0, 7), row);
  ASSERT_EQ(out.pixels.size(), row.pixels.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "pixel " << i);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out.pixels[3 * i + c], cases[i].out[c]);
  }
}

TEST(NLMeansFilter, AmountZeroIsExactlyTheQuantisationRoundTrip) {
  // The routine at strength 0 would still average nearly identical patches,
  // as on the flat field with faint noise; here it must not run at all.
  const RgbImage photo = NoisyFlowerCrop(64, 3.0);
  ASSERT_FALSE(photo.pixels.empty());
  const RgbImage flat = testsupport::AddGaussianNoise(testsupport::Uniform(64, 64, 100, 100, 100), 1.0);
  for (const RgbImage* image : {&photo, &flat}) {
    const RgbImage expected = QuantisationRoundTrip(*image);
    EXPECT_EQ(Filter(MakeFilter(0, 7), *image).pixels, expected.pixels);
    // A filter that never saw SetParameters must behave exactly like amount 0.
    EXPECT_EQ(Filter(NLMeansFilter(), *image).pixels, expected.pixels) << "without parameters";
  }
}

TEST(NLMeansFilter, ImagesOfManyConversionStripsKeepEveryRowInPlace) {
  // The conversions work on strips of rows of about 2^15 pixels: one row at
  // a time for the widest image, uneven strips for the others.
  struct Size {
    unsigned width, height;
  };
  // 2^15 / 1000 is about 32 rows per strip, which doesn't divide 150 evenly, so the last strip is
  // shorter than the others. The same holds for about 98 rows of width 333 in 1001.
  for (const Size size : {Size{(1u << 15) + 3, 5}, Size{1000, 150}, Size{333, 1001}}) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    RgbImage image = testsupport::Uniform(size.width, size.height, 0, 0, 0);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      // i * 37 alone repeats every 256 bytes. The slow i / 1000 term breaks that period, so a row
      // written to the wrong place shows up as a difference.
      image.pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 1000);
    }
    EXPECT_EQ(Filter(MakeFilter(0, 7), image).pixels, QuantisationRoundTrip(image).pixels);
  }
}

TEST(NLMeansFilter, ASearchWindowOfOneComparesNothingButThePixelItself) {
  const RgbImage noisy = NoisyFlowerCrop(32, 10.0);
  ASSERT_FALSE(noisy.pixels.empty());
  // The window of -4 is raised to 1. Although amount 80 is strong, the average then has one
  // member, the pixel itself, and returns it unchanged.
  EXPECT_EQ(Filter(MakeFilter(80, -4), noisy).pixels, QuantisationRoundTrip(noisy).pixels);
}

TEST(NLMeansFilter, ReportsFiveThirtyThreeSixtySixAndHundredAndCannotBeCancelled) {
  const RgbImage noisy = NoisyFlowerCrop(40, 12.0);
  ASSERT_FALSE(noisy.pixels.empty());
  const NLMeansFilter filter = MakeFilter(60, 7);
  const RgbImage silent = Filter(filter, noisy, nullptr);

  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  // Reporting progress must not alter the pixels. One filter object serves all three runs, which
  // works because Apply doesn't change it.
  EXPECT_EQ(Filter(filter, noisy, &reporter).pixels, silent.pixels);
  EXPECT_EQ(sink.reports(), (std::vector<int>{5, 33, 66, 100}));

  testsupport::RecordingSink aborting(1);  // asks to abort at the first report
  ProgressReporter abortingReporter(&aborting);
  // The request to stop is ignored: the image is complete and the remaining reports still follow.
  EXPECT_EQ(Filter(filter, noisy, &abortingReporter).pixels, silent.pixels);
  EXPECT_EQ(aborting.reports(), (std::vector<int>{5, 33, 66, 100}));
}

TEST(NLMeansFilter, RaisesThePsnrOfANoisyPhotograph) {
  const RgbImage& photo = FlowerPhoto();
  ASSERT_GT(photo.width, 0u);
  const RgbImage clean = testsupport::Crop(photo, 1000, 600, 96, 96);
  const RgbImage noisy = testsupport::AddGaussianNoise(clean, 15.0);
  const double before = testsupport::Psnr(clean, noisy);
  const double after = testsupport::Psnr(clean, Filter(MakeFilter(75, 7), noisy));
  // A gain of 8 dB means the mean squared error falls to less than a sixth, as 10^0.8 is about
  // 6.3.
  EXPECT_GT(after - before, 8.0) << "before " << before << " dB, after " << after << " dB";
}

TEST(NLMeansFilter, SmoothsNoiseInEveryOpponentPlane) {
  // Noise on a flat grey field spreads over all three planes; a plane left
  // out of the routine, or filtered with another plane's levels, keeps its
  // noise.
  const RgbImage noisy = testsupport::AddGaussianNoise(testsupport::Uniform(48, 48, 120, 130, 110), 8.0);
  const RgbImage out = Filter(MakeFilter(60, 7), noisy);
  ASSERT_EQ(out.pixels.size(), noisy.pixels.size());
  // Standard deviation of each opponent plane about its own mean. A uniform colour shift from the
  // quantisation therefore doesn't count as remaining noise.
  auto deviations = [](const RgbImage& image) {
    const std::size_t count = PixelCount(image.width, image.height);
    std::vector<float> o[3] = {std::vector<float>(count), std::vector<float>(count),
                               std::vector<float>(count)};
    RgbToOpponent(image.data(), o[0].data(), o[1].data(), o[2].data(), image.width, image.height);
    std::vector<double> result;
    for (const auto& plane : o) {
      double sum = 0, squares = 0;
      for (float v : plane) sum += v;
      const double mean = sum / double(count);
      for (float v : plane) squares += (v - mean) * (v - mean);
      result.push_back(std::sqrt(squares / double(count)));
    }
    return result;
  };
  const std::vector<double> before = deviations(noisy);
  const std::vector<double> after = deviations(out);
  for (int p = 0; p < 3; ++p) {
    // The opponent transform keeps lengths, so noise of 8 per RGB channel is also about 8 in each
    // plane, and the bound asks for less than about 2.8. Checking planes separately keeps one good
    // plane from hiding a bad one.
    EXPECT_LT(after[p], 0.35 * before[p]) << "plane " << p << ": " << before[p] << " -> " << after[p];
  }
}

TEST(NLMeansFilter, TinyImagesAreFilteredAndInvalidOnesGiveNoResult) {
  const NLMeansFilter filter = MakeFilter(75, 21);
  struct Size {
    unsigned width, height;
  };
  // Each size is smaller than the 7 pixel patch in at least one direction, so patches reach past
  // the border everywhere.
  for (const Size size : {Size{1, 1}, Size{1, 37}, Size{37, 1}, Size{3, 2}}) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    const RgbImage image = testsupport::AddGaussianNoise(
        testsupport::Uniform(size.width, size.height, 90, 140, 200), 20.0);
    // Filter has already checked that a result exists; here only its size is compared, as the
    // smoothed values aren't known in advance.
    EXPECT_EQ(Filter(filter, image).pixels.size(), image.pixels.size());
  }
  // A single pixel has no other patch to average with.
  const RgbImage pixel = testsupport::Uniform(1, 1, 17, 201, 99);
  EXPECT_EQ(Filter(filter, pixel).pixels, QuantisationRoundTrip(pixel).pixels);

  const std::uint8_t rgb[3] = {1, 2, 3};
  // Zero width, negative height and missing pixels are tried one at a time with the other
  // arguments valid. Apply is called directly, because the Filter helper would record the null
  // result as a failure.
  EXPECT_FALSE(filter.Apply(rgb, 0, 1, nullptr));
  EXPECT_FALSE(filter.Apply(rgb, 1, -1, nullptr));
  EXPECT_FALSE(filter.Apply(nullptr, 1, 1, nullptr));
}
