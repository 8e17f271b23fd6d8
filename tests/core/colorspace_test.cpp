/*
 * Checks the conversions between interleaved 8-bit RGB and three separate float planes (YCrCb, HSV
 * and opponent colours), and the LocalMean window average. Small helpers push a single pixel
 * through a conversion as a 1x1 image, so the tables can state inputs and results directly.
 * Hand-computed tables pin ranges, clamping and truncation, while random pixels from fixed seeds
 * bound the round-trip error. LocalMean is compared with a slow direct average and with planes
 * whose means are known in advance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "filters/colorspace.h"

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Three planes of equal size, zero-filled by the vector constructor. Their order a, b, c follows
// the argument order of the conversion in use: Y, Cr, Cb or H, S, V or o1, o2, o3.
struct Planes {
  explicit Planes(std::size_t count) : a(count), b(count), c(count) {}
  std::vector<float> a, b, c;
};

// Forward calls take the RGB source first and back calls take the RGB destination first; the
// planes follow in the same order in both. The float planes are passed on unrounded, so any loss
// comes from float arithmetic and the final conversion to bytes.
Rgb YCrCbRoundTrip(const Rgb& in) {
  Planes planes(1);
  RgbToYCrCb(in.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
  Rgb out{};
  YCrCbToRgb(out.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
  return out;
}

Rgb HsvRoundTrip(const Rgb& in) {
  Planes planes(1);
  RgbToHsv(in.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
  Rgb out{};
  HsvToRgb(out.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
  return out;
}

// The by-value parameters serve as one-element planes through their addresses. This allows inputs
// that no RGB pixel would produce, such as a hue of 400 or a negative saturation.
Rgb FromHsv(float h, float s, float v) {
  Rgb out{};
  HsvToRgb(out.data(), &h, &s, &v, 1, 1);
  return out;
}

Rgb FromYCrCb(float y, float cr, float cb) {
  Rgb out{};
  YCrCbToRgb(out.data(), &y, &cr, &cb, 1, 1);
  return out;
}

Rgb FromOpponent(float o1, float o2, float o3) {
  Rgb out{};
  OpponentToRgb(out.data(), &o1, &o2, &o3, 1, 1);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- Y, Cr, Cb

TEST(YCrCb, ForwardValuesOfPrimariesAndBlack) {
  struct Case {
    Rgb rgb;
    float y, cr, cb;
  };
  // Y of pure red is 0.299 * 255 = 76.245. Cr and Cb are centred on 128 and reach 255.5 for red
  // and blue, so the planes must hold values above 255 without clamping or rounding.
  const Case cases[] = {
      {{0, 0, 0}, 0.0f, 128.0f, 128.0f},
      {{255, 0, 0}, 76.245f, 255.5f, 84.972f},
      {{0, 255, 0}, 149.685f, 21.235f, 43.528f},
      {{0, 0, 255}, 29.07f, 107.265f, 255.5f},
      {{255, 255, 255}, 255.0f, 128.0f, 128.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << ","
                                    << int(c.rgb[2]));
    float y, cr, cb;
    RgbToYCrCb(c.rgb.data(), &y, &cr, &cb, 1, 1);
    EXPECT_NEAR(y, c.y, 2e-3);
    EXPECT_NEAR(cr, c.cr, 2e-3);
    EXPECT_NEAR(cb, c.cb, 2e-3);
  }
}

// Pins the float-to-byte step. C++ leaves the cast of a float outside the target's range
// undefined, so the 1e30 rows hold reliably only if clamping comes before the cast.
TEST(YCrCb, BackConversionTruncatesTowardZeroAndClamps) {
  struct Case {
    float y, cr, cb;
    Rgb expected;
  };
  const Case cases[] = {
      {100.9f, 128.0f, 128.0f, {100, 100, 100}},  // truncated, not rounded
      {254.99f, 128.0f, 128.0f, {254, 254, 254}},
      {-0.9f, 128.0f, 128.0f, {0, 0, 0}},         // truncates to 0, not -1
      {-40.0f, 128.0f, 128.0f, {0, 0, 0}},
      {300.0f, 128.0f, 128.0f, {255, 255, 255}},
      {1e30f, 128.0f, 128.0f, {255, 255, 255}},
      {-1e30f, 128.0f, 128.0f, {0, 0, 0}},
      // R = 100 + 1.402*100 = 240.2, G = 100 - 71.414 = 28.586, B = 100.
      {100.0f, 228.0f, 128.0f, {240, 28, 100}},
      // R = 100, G = 100 + 34.414 = 134.414, B = 100 - 177.2 -> 0.
      {100.0f, 128.0f, 28.0f, {100, 134, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.cr << " " << c.cb);
    EXPECT_EQ(FromYCrCb(c.y, c.cr, c.cb), c.expected);
  }
}

// Single-precision arithmetic makes a few greys come back one lower: the
// formula is kept, and this pins exactly which.
TEST(YCrCb, GreysRoundTripToThemselvesOrOneLower) {
  // These greys have a recomputed value just under the integer, which truncation drops by one: 37
  // comes back as 36. The set depends on the exact single-precision operations, so changing
  // coefficients or evaluation order can change it. Grey 0 is not listed, so g - 1 below cannot
  // wrap to 255.
  const std::set<int> oneLower = {37, 61, 74, 93, 111, 122, 148, 186, 215, 222, 233, 244, 253};
  for (int g = 0; g <= 255; ++g) {
    const std::uint8_t v = static_cast<std::uint8_t>(g);
    const Rgb back = YCrCbRoundTrip({v, v, v});
    const std::uint8_t expected = oneLower.count(g) ? static_cast<std::uint8_t>(g - 1) : v;
    EXPECT_EQ(back, (Rgb{expected, expected, expected})) << "grey " << g;
  }
}

TEST(YCrCb, RoundTripOfEdgeColours) {
  EXPECT_EQ(YCrCbRoundTrip({0, 0, 0}), (Rgb{0, 0, 0}));
  EXPECT_EQ(YCrCbRoundTrip({255, 255, 255}), (Rgb{255, 255, 255}));
  // Red works out as 76.245 + 1.402 * 127.5 = 255 on paper, but the float result falls just short
  // and truncates to 254.
  EXPECT_EQ(YCrCbRoundTrip({255, 0, 0}), (Rgb{254, 0, 0}));
}

TEST(YCrCb, RoundTripLosesAtMostOneUnitPerChannel) {
  // The fixed seed makes the generator repeat its sequence on each run. The mapping to 0..255 is
  // left to the standard library, so the sampled colours may differ between library
  // implementations.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    const Rgb in{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                 static_cast<std::uint8_t>(byte(random))};
    const Rgb out = YCrCbRoundTrip(in);
    for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int(in[k]) - int(out[k])), 1);
  }
}

// Large enough for the conversions to split rows across threads; every
// pixel must match its one-pixel conversion.
TEST(YCrCb, LargeImageMatchesPixelByPixelConversion) {
  const unsigned width = 331, height = 257;
  // Widening before the multiplication keeps the pixel count in size_t arithmetic.
  const std::size_t count = std::size_t(width) * height;
  std::vector<std::uint8_t> rgb(count * 3);
  std::mt19937 random(3);
  // The cast keeps the low 8 bits of each 32-bit random number, which covers the whole byte range.
  for (auto& b : rgb) b = static_cast<std::uint8_t>(random());
  Planes planes(count);
  RgbToYCrCb(rgb.data(), planes.a.data(), planes.b.data(), planes.c.data(), width, height);
  std::vector<std::uint8_t> back(count * 3);
  YCrCbToRgb(back.data(), planes.a.data(), planes.b.data(), planes.c.data(), width, height);
  // A step of 97 compares 877 of the 85067 pixels. As 97 shares no factor with the width 331, the
  // samples move through the columns instead of staying in a few.
  for (std::size_t i = 0; i < count; i += 97) {
    const Rgb in{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    float y, cr, cb;
    RgbToYCrCb(in.data(), &y, &cr, &cb, 1, 1);
    // Equality is exact, with no tolerance: the result for a pixel may not depend on its position
    // in the image or on how rows are divided.
    ASSERT_EQ(planes.a[i], y);
    ASSERT_EQ(planes.b[i], cr);
    ASSERT_EQ(planes.c[i], cb);
    ASSERT_EQ((Rgb{back[3 * i], back[3 * i + 1], back[3 * i + 2]}), YCrCbRoundTrip(in));
  }
}

// ------------------------------------------------------------------ H, S, V

TEST(Hsv, HueSaturationValueOfPureColours) {
  struct Case {
    Rgb rgb;
    float h, s, v;
  };
  // The mixed colour exercises the general formula: with maximum 200 and minimum 50, hue is 60 *
  // (100 - 50) / 150 = 20, saturation is 150 / 200 = 0.75 and value is 200 / 255. Hue is in
  // degrees, while the other two run from 0 to 1.
  const Case cases[] = {
      {{255, 0, 0}, 0.0f, 1.0f, 1.0f},      {{0, 255, 0}, 120.0f, 1.0f, 1.0f},
      {{0, 0, 255}, 240.0f, 1.0f, 1.0f},    {{255, 255, 0}, 60.0f, 1.0f, 1.0f},
      {{0, 255, 255}, 180.0f, 1.0f, 1.0f},  {{255, 0, 255}, 300.0f, 1.0f, 1.0f},
      {{200, 100, 50}, 20.0f, 0.75f, 200.0f / 255.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << "," << int(c.rgb[1]) << ","
                                    << int(c.rgb[2]));
    float h, s, v;
    RgbToHsv(c.rgb.data(), &h, &s, &v, 1, 1);
    EXPECT_NEAR(h, c.h, 1e-3);
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
  }
}

// Primaries come back unchanged. Hues 180 and 300 times 1/60 land slightly
// above 3 and 5 in single precision, so cyan and magenta lose one unit in
// the channel that the fraction scales.
TEST(Hsv, RoundTripOfPrimariesAndSecondaries) {
  struct Case {
    Rgb in, out;
  };
  const Case cases[] = {
      {{255, 0, 0}, {255, 0, 0}},     {{0, 255, 0}, {0, 255, 0}},
      {{0, 0, 255}, {0, 0, 255}},     {{255, 255, 0}, {255, 255, 0}},
      {{128, 0, 0}, {128, 0, 0}},     {{0, 255, 255}, {0, 254, 255}},
      {{255, 0, 255}, {255, 0, 254}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsvRoundTrip(c.in), c.out) << int(c.in[0]) << "," << int(c.in[1]) << ","
                                         << int(c.in[2]);
  }
}

// Greys have equal maximum and minimum, so hue is undefined and must be exactly NoHueMarker. Black
// also has a maximum of 0, where saturation must still be 0 and not the result of 0 / 0.
TEST(Hsv, EveryGreyHasNoHueAndRoundTripsUnchanged) {
  for (int g = 0; g <= 255; ++g) {
    const std::uint8_t v = static_cast<std::uint8_t>(g);
    const Rgb grey{v, v, v};
    float h, s, value;
    RgbToHsv(grey.data(), &h, &s, &value, 1, 1);
    EXPECT_EQ(h, NoHueMarker) << g;
    EXPECT_EQ(s, 0.0f) << g;
    EXPECT_EQ(HsvRoundTrip(grey), grey) << g;
  }
}

TEST(Hsv, BackConversionTable) {
  struct Case {
    float h, s, v;
    Rgb expected;
    const char* what;
  };
  // The largest float below 360. Multiplied by a single-precision 1/60 it rounds up to 6.0, one
  // past the last sector, number 5, so the check for a full turn on the hue alone does not catch
  // it.
  const float justBelow360 = std::nextafter(360.0f, 0.0f);
  // Each sector spans 60 degrees and is probed at its middle, where the fraction is 0.5 and the
  // sloping channel is 0.5 * 255 = 127.5, truncated to 127. The NoHueMarker row has saturation 1,
  // so the marker must take priority over saturation.
  const Case cases[] = {
      {360.0f, 1.0f, 1.0f, {255, 0, 0}, "hue 360 is hue 0"},
      {400.0f, 1.0f, 1.0f, {255, 0, 0}, "hue above 360 is hue 0"},
      {justBelow360, 1.0f, 1.0f, {255, 0, 0}, "hue just below 360 is red, not magenta"},
      {NoHueMarker, 1.0f, 0.5f, {127, 127, 127}, "no hue gives grey of V"},
      {90.0f, 0.0f, 0.5f, {127, 127, 127}, "zero saturation gives grey"},
      {90.0f, -0.5f, 0.5f, {127, 127, 127}, "negative saturation gives grey"},
      {30.0f, 1.0f, 1.0f, {255, 127, 0}, "sector 0"},
      {90.0f, 1.0f, 1.0f, {127, 255, 0}, "sector 1"},
      {150.0f, 1.0f, 1.0f, {0, 255, 127}, "sector 2"},
      {210.0f, 1.0f, 1.0f, {0, 127, 255}, "sector 3"},
      {270.0f, 1.0f, 1.0f, {127, 0, 255}, "sector 4"},
      {330.0f, 1.0f, 1.0f, {255, 0, 127}, "sector 5"},
      {0.0f, 1.0f, 2.0f, {255, 0, 0}, "value above 1 clamps"},
      {0.0f, 2.0f, 1.0f, {255, 0, 0}, "saturation above 1 clamps p to 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromHsv(c.h, c.s, c.v), c.expected) << c.what;
  }
}

TEST(Hsv, RoundTripStaysWithinOneUnit) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    const Rgb in{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                 static_cast<std::uint8_t>(byte(random))};
    const Rgb out = HsvRoundTrip(in);
    for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int(in[k]) - int(out[k])), 1);
  }
}

// --------------------------------------------------------------- opponent

TEST(Opponent, ForwardValuesSpanTheDocumentedRanges) {
  struct Case {
    Rgb rgb;
    float o1, o2, o3;
  };
  // The values follow o1 = (R + G + B) / sqrt(3), o2 = (R - B) / sqrt(2) and o3 = (R - 2G + B) /
  // sqrt(6). White gives 765 / 1.732 = 441.673, and green gives -510 / 2.449 = -208.207. The rows
  // reach both ends of o2 and o3, so those planes must be signed.
  const Case cases[] = {
      {{255, 255, 255}, 441.673f, 0.0f, 0.0f},
      {{255, 0, 0}, 147.224f, 180.312f, 104.103f},
      {{0, 0, 255}, 147.224f, -180.312f, 104.103f},
      {{0, 255, 0}, 147.224f, 0.0f, -208.207f},
      {{255, 0, 255}, 294.449f, 0.0f, 208.207f},
  };
  for (const Case& c : cases) {
    float o1, o2, o3;
    RgbToOpponent(c.rgb.data(), &o1, &o2, &o3, 1, 1);
    EXPECT_NEAR(o1, c.o1, 2e-3);
    EXPECT_NEAR(o2, c.o2, 2e-3);
    EXPECT_NEAR(o3, c.o3, 2e-3);
  }
}

TEST(Opponent, BackConversionClampsAndTruncates) {
  struct Case {
    float o1, o2, o3;
    Rgb expected;
  };
  // In the back direction green is o1 / sqrt(3) - 2 * o3 / sqrt(6), so o3 = -100 alone gives
  // 81.65, truncated to 81.
  const Case cases[] = {
      {0.0f, 100.0f, 0.0f, {70, 0, 0}},         // B = -70.7 clamps to 0
      {600.0f, 0.0f, 0.0f, {255, 255, 255}},    // 346.4 clamps to 255
      {0.0f, 0.0f, -100.0f, {0, 81, 0}},        // R, B = -40.8 clamp to 0
      {173.205f, 0.0f, 0.0f, {99, 99, 99}},     // 99.9999 truncates to 99
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromOpponent(c.o1, c.o2, c.o3), c.expected) << c.o1 << " " << c.o2 << " " << c.o3;
  }
}

TEST(Opponent, RoundTripStaysWithinOneUnit) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20000; ++i) {
    const Rgb in{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                 static_cast<std::uint8_t>(byte(random))};
    Planes planes(1);
    RgbToOpponent(in.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
    Rgb out{};
    OpponentToRgb(out.data(), planes.a.data(), planes.b.data(), planes.c.data(), 1, 1);
    for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int(in[k]) - int(out[k])), 1);
  }
}

// --------------------------------------------------------------- LocalMean

namespace {

// Reference for LocalMean: visits the whole window of each pixel, which reaches n - 1 pixels to
// each side and is therefore 2n - 1 wide, or 13 for n = 7. Pixels outside the plane are skipped
// and not counted. The sum is kept in double so that its rounding stays far below the test
// tolerance.
std::vector<float> BruteForceMean(const std::vector<float>& plane, int width, int height, int n) {
  std::vector<float> result(plane.size(), 0.0f);
  // For n <= 0 the window loops would not run, and count would stay 0 in the division. For n >= 1
  // the centre pixel is inside the plane, so count is at least 1.
  if (n <= 0) return result;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0.0;
      int count = 0;
      for (int wy = y - (n - 1); wy <= y + (n - 1); ++wy) {
        for (int wx = x - (n - 1); wx <= x + (n - 1); ++wx) {
          if (wx < 0 || wy < 0 || wx >= width || wy >= height) continue;
          sum += plane[std::size_t(wy) * width + wx];
          ++count;
        }
      }
      result[std::size_t(y) * width + x] = static_cast<float>(sum / count);
    }
  }
  return result;
}

// The range includes negative values and values above 255, so an average that assumed byte-like
// input would fail.
std::vector<float> RandomPlane(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-20.0f, 280.0f);
  std::vector<float> plane(std::size_t(width) * height);
  for (float& v : plane) v = value(random);
  return plane;
}

}  // namespace

TEST(LocalMean, MatchesBruteForceWindowAverage) {
  struct Case {
    int width, height, n;
  };
  // Covers planes smaller than the window, a plane of exactly 13x13, single rows and columns, and
  // several radii.
  const Case cases[] = {
      {1, 1, 7},   {5, 3, 7},   {13, 13, 7}, {14, 1, 7}, {1, 30, 7},
      {40, 33, 7}, {40, 33, 1}, {40, 33, 2}, {9, 50, 4}, {331, 257, 7},  // threaded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " n=" << c.n);
    // The seed depends only on the size, so the three 40x33 cases average the same plane with
    // different n.
    const std::vector<float> plane = RandomPlane(c.width, c.height, c.width * 131 + c.height);
    const FloatPlane mean = LocalMean(plane.data(), c.width, c.height, c.n);
    // A fatal assertion leaves the test here, before a null result is indexed below.
    ASSERT_NE(mean, nullptr);
    const std::vector<float> expected = BruteForceMean(plane, c.width, c.height, c.n);
    for (std::size_t i = 0; i < plane.size(); ++i) {
      ASSERT_NEAR(mean[i], expected[i], 1e-4) << "pixel " << i;
    }
  }
}

TEST(LocalMean, WindowOfOneIsThePlaneItself) {
  const std::vector<float> plane = RandomPlane(17, 11, 2);
  const FloatPlane mean = LocalMean(plane.data(), 17, 11, 1);
  ASSERT_NE(mean, nullptr);
  // Exact equality holds because a 1x1 window sums one value and divides by 1, so no rounding may
  // creep in from neighbouring pixels.
  for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_EQ(mean[i], plane[i]);
}

TEST(LocalMean, ConstantPlaneStaysConstantIncludingCorners) {
  const int width = 30, height = 20;
  // 77.25 is exactly representable in binary, and so is its sum over a full window, 169 * 77.25 =
  // 13055.25. This is what allows an exact comparison.
  const std::vector<float> plane(std::size_t(width) * height, 77.25f);
  const FloatPlane mean = LocalMean(plane.data(), width, height, 7);
  ASSERT_NE(mean, nullptr);
  for (std::size_t i = 0; i < plane.size(); ++i) ASSERT_EQ(mean[i], 77.25f) << i;
}

// In a corner only n*n pixels of the window lie inside: the mean must divide
// by that count, not by the full window.
TEST(LocalMean, CornerAveragesOnlyThePixelsInside) {
  const int width = 20, height = 20, n = 7;
  std::vector<float> plane(std::size_t(width) * height, 0.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) plane[std::size_t(y) * width + x] = 49.0f;
  const FloatPlane mean = LocalMean(plane.data(), width, height, n);
  ASSERT_NE(mean, nullptr);
  // The window of pixel (0, 0) is clipped to the 7x7 block of 49s. Dividing by the full 169 would
  // give about 14.2 instead.
  EXPECT_EQ(mean[0], 49.0f);
  // The pixel at (6, 6) sees a 13x13 window of which its 7x7 quadrant holds 49.
  EXPECT_NEAR(mean[6 * width + 6], 49.0f * 49.0f / 169.0f, 1e-4);
  // The last pixel's window covers rows and columns 13 to 19, clear of the block at 0 to 6, so
  // nothing of the block may remain in its sum.
  EXPECT_EQ(mean[std::size_t(height - 1) * width + width - 1], 0.0f);
}

// With n = 7 the window reaches 6 pixels each way, more than the 4 needed to cross this 5x4 plane,
// so clipping leaves all 20 pixels for each position.
TEST(LocalMean, PlaneSmallerThanWindowAveragesWholePlaneEverywhere) {
  const int width = 5, height = 4;
  const std::vector<float> plane = RandomPlane(width, height, 9);
  double sum = 0.0;
  for (float v : plane) sum += v;
  const float whole = static_cast<float>(sum / plane.size());
  const FloatPlane mean = LocalMean(plane.data(), width, height, 7);
  ASSERT_NE(mean, nullptr);
  for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_NEAR(mean[i], whole, 1e-4) << i;
}

// A radius of zero or less must still return a usable plane, filled with zeros, and not null.
// BruteForceMean follows the same rule.
TEST(LocalMean, NonPositiveRadiusGivesZeros) {
  const std::vector<float> plane = RandomPlane(6, 5, 4);
  for (int n : {0, -3}) {
    const FloatPlane mean = LocalMean(plane.data(), 6, 5, n);
    ASSERT_NE(mean, nullptr);
    for (std::size_t i = 0; i < plane.size(); ++i) EXPECT_EQ(mean[i], 0.0f) << "n=" << n;
  }
}
