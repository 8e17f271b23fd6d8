/*
 * Checks the colour adjustments, the unsharp mask and the chain that runs them one after another,
 * on images built in memory. Factory functions wrap each filter as one callable type that takes
 * RGB bytes and a size, so tables, loops and chain tests can treat them alike. The single filters
 * are held to written values or to plain colour conversions; the chain is then held to the same
 * filters run one by one. The failure tests steer a replaced allocation function through two
 * shared counters, armed by a scoped object whose end brings normal allocation back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "filters/coloradjustments.h"
#include "filters/colorspace.h"
#include "filters/postfilterchain.h"

// ---------------------------------------------------------------------------
// Allocation failure on demand. The filters allocate every plane and buffer
// with nothrow array new; replacing that one allocation function lets a test
// make the n-th allocation (or every one) fail.
namespace {
// Counted up before it is compared, so the first allocation after a reset has number 1 and a
// setting of 0 can match none. Atomic, so that allocations on several threads would each get a
// number of their own.
std::atomic<long> nothrowCalls{0};
std::atomic<long> failNothrowAt{0};  // 0: never, -1: always, n: the n-th call
}  // namespace

// Replaces the function for the whole test program, not just for this file's tests, so it has to
// behave like ordinary allocation while nothing is armed. Throwing new is left alone: vectors,
// strings and ToBuffer are neither counted nor made to fail.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  const long call = ++nothrowCalls;
  const long failAt = failNothrowAt.load();
  if (failAt < 0 || call == failAt) return nullptr;
  try {
    // Hands on to the throwing form, so the memory goes back through the ordinary delete[] that
    // matches it.
    return ::operator new[](size);
  } catch (...) {
    // An exception must not leave a noexcept function, which would end the program; null is how
    // nothrow new reports failure.
    return nullptr;
  }
}

namespace {

// Arms the failure for the length of a scope. Both counters are global and the destructor sets 0
// instead of an earlier value, so two of these must not overlap: the inner one would restart the
// count and disarm the outer.
class FailingAllocations {
 public:
  explicit FailingAllocations(long failAt) {
    nothrowCalls = 0;
    failNothrowAt = failAt;
  }
  // Runs on an early return from a failed ASSERT as well, so one test's failure setting cannot
  // leak into the next.
  ~FailingAllocations() { failNothrowAt = 0; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  // Counts the failed calls as well as the successful ones. Read it inside the scope: the counter
  // runs on after the object is gone.
  long Calls() const { return nothrowCalls.load(); }
};

// ---------------------------------------------------------------------------

using Rgb = std::array<std::uint8_t, 3>;
using Image = std::vector<std::uint8_t>;

// to_string takes the bytes as integers, so a failed comparison shows "255,25,25" and not three
// raw characters.
std::string Show(const Rgb& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

Image Uniform(unsigned width, unsigned height, const Rgb& colour) {
  Image image(std::size_t(width) * height * 3);
  for (std::size_t i = 0; i < image.size(); i += 3) std::memcpy(&image[i], colour.data(), 3);
  return image;
}

// A smooth colour gradient with noise, so that every adjustment has work.
Image Textured(unsigned width, unsigned height, unsigned seed = 1) {
  // A fixed seed repeats the same image within a build. The exact noise may differ between
  // standard libraries, so tests on these images compute what they expect and write down no pixel
  // values.
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 18.0f);
  Image image(std::size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Red rises from 40 towards 210 from left to right, green from 60 towards 180 downwards, and
      // blue falls from 200 towards 50 along the diagonal, so hue and saturation vary across the
      // image.
      const float base[3] = {40.0f + 170.0f * x / width, 60.0f + 120.0f * y / height,
                             200.0f - 150.0f * (x + y) / (width + height)};
      for (int c = 0; c < 3; ++c) {
        const float v = base[c] + noise(random);
        // Clamped before the cast, because converting a float outside 0 to 255 to a byte is
        // undefined; the noise can push a value past either end.
        image[(std::size_t(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
  return image;
}

// Uses throwing new on purpose of the counters: a buffer made while a failure is armed takes no
// number, so the first counted allocation belongs to the code under test.
RgbBuffer ToBuffer(const Image& image) {
  RgbBuffer buffer(new std::uint8_t[image.size()]);
  std::memcpy(buffer.get(), image.data(), image.size());
  return buffer;
}

// The buffer doesn't know its length, so the caller gives it. The buffer must not be null; callers
// check that first.
Image FromBuffer(const RgbBuffer& buffer, std::size_t bytes) {
  return Image(buffer.get(), buffer.get() + bytes);
}

using Adjustment = std::function<RgbBuffer(const std::uint8_t*, unsigned, unsigned)>;

// The amount is captured by value, so the callable may outlive this call, and each use makes a
// fresh filter that carries nothing over. The fixed 7 is the value that the direct UnsharpMask
// tests pass too; the chain's sharpening is compared byte for byte with this one.
Adjustment Sharpen(unsigned amount) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return SharpenFilter().Apply(rgb, w, h, amount, 7);
  };
}
Adjustment Brightness(int percent) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return BrightnessFilter().Apply(rgb, w, h, percent);
  };
}
Adjustment Contrast(unsigned percent) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return ContrastFilter().Apply(rgb, w, h, percent);
  };
}
Adjustment Gamma(unsigned percent) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return GammaFilter().Apply(rgb, w, h, percent);
  };
}
Adjustment Hue(unsigned percent) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return HueFilter().Apply(rgb, w, h, percent);
  };
}
Adjustment Saturation(unsigned percent) {
  return [=](const std::uint8_t* rgb, unsigned w, unsigned h) {
    return SaturationFilter().Apply(rgb, w, h, percent);
  };
}

// Runs an adjustment on a 1x1 image, where the mean luma is the pixel's own. ASSERT cannot be used
// in a function that returns a value, so a null result is recorded as a failure and black is
// returned to let the table go on.
Rgb OnePixel(const Adjustment& adjust, const Rgb& in) {
  const RgbBuffer out = adjust(in.data(), 1, 1);
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  return {out[0], out[1], out[2]};
}

// The input must hold width * height * 3 bytes. A null result is recorded as a failure and comes
// back as an empty image, which is why tests that index the result check its size first.
Image Adjusted(const Adjustment& adjust, const Image& in, unsigned width, unsigned height) {
  const RgbBuffer out = adjust(in.data(), width, height);
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  return FromBuffer(out, in.size());
}

// Converts to float planes and back with nothing in between. This is the reference for neutral
// amounts: the loss of the conversion itself, which no luma adjustment can avoid.
Image YCrCbRoundTrip(const Image& in, unsigned width, unsigned height) {
  const std::size_t count = std::size_t(width) * height;
  std::vector<float> y(count), cr(count), cb(count);
  RgbToYCrCb(in.data(), y.data(), cr.data(), cb.data(), width, height);
  Image out(in.size());
  YCrCbToRgb(out.data(), y.data(), cr.data(), cb.data(), width, height);
  return out;
}

// The same reference for adjustments that work in HSV. Its losses differ from those of the luma
// conversion, so the two are not interchangeable.
Image HsvRoundTrip(const Image& in, unsigned width, unsigned height) {
  const std::size_t count = std::size_t(width) * height;
  std::vector<float> h(count), s(count), v(count);
  RgbToHsv(in.data(), h.data(), s.data(), v.data(), width, height);
  Image out(in.size());
  HsvToRgb(out.data(), h.data(), s.data(), v.data(), width, height);
  return out;
}

}  // namespace

// ------------------------------------------------------- single-pixel tables

TEST(ColourAdjustments, SinglePixelTable) {
  struct Case {
    const char* what;
    Adjustment adjust;
    Rgb in, expected;
  };
  // Results are truncated, not rounded. Red at S 0.9 leaves 255 * 0.1 = 25.5, so 25. Contrast 0 on
  // 200,100,50 removes the luma of 124.2: 75.8 gives 75 and the negative channels give 0. Gamma 0
  // on 128 gives 128 * 128 / 255 = 64.25, so 64. A hue percent p turns by (p - 100) * 1.8 degrees;
  // at 180 the tiny excess over 3 takes green just under 255, so 254.
  const Case cases[] = {
      // Saturation limits apply at 100 too: S 1 becomes 0.9.
      {"saturation 100 caps red at 0.9", Saturation(100), {255, 0, 0}, {255, 25, 25}},
      {"saturation 100 turns nearly grey into grey", Saturation(100), {100, 100, 101},
       {101, 101, 101}},
      {"saturation 0 gives the grey of V", Saturation(0), {200, 100, 50}, {200, 200, 200}},
      // Amounts other than 0, 100 and 200 take effect (real division).
      {"saturation 50", Saturation(50), {255, 0, 0}, {255, 40, 40}},
      {"saturation 150", Saturation(150), {200, 100, 50}, {200, 85, 28}},
      // Hue 0 and 200 both turn by 180 degrees; 180/60 lands just above 3.
      {"hue 0 turns red to cyan", Hue(0), {255, 0, 0}, {0, 254, 255}},
      {"hue 200 turns red to cyan", Hue(200), {255, 0, 0}, {0, 254, 255}},
      {"hue 50 turns by -90 degrees", Hue(50), {255, 0, 0}, {127, 0, 255}},
      {"hue 150 turns by +90 degrees", Hue(150), {255, 0, 0}, {127, 255, 0}},
      {"hue 100 keeps red", Hue(100), {255, 0, 0}, {255, 0, 0}},
      {"contrast 50 halves luma", Contrast(50), {200, 200, 200}, {100, 100, 100}},
      {"contrast 150 clamps luma", Contrast(150), {200, 200, 200}, {255, 255, 255}},
      {"contrast 0 keeps colour differences", Contrast(0), {200, 100, 50}, {75, 0, 0}},
      {"gamma 0 squares luma", Gamma(0), {128, 128, 128}, {64, 64, 64}},
      {"gamma 200 makes black white", Gamma(200), {0, 0, 0}, {255, 255, 255}},
      {"brightness 150 adds half the mean", Brightness(150), {100, 100, 100}, {150, 150, 150}},
      {"brightness 0 subtracts the mean", Brightness(0), {100, 100, 100}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Compared as text, so that a mismatch prints both colours beside the row's name.
    EXPECT_EQ(Show(OnePixel(c.adjust, c.in)), Show(c.expected)) << c.what;
  }
}

// A hue turned to just below 360 must come out red, not magenta.
TEST(ColourAdjustments, HueLandingJustBelow360IsRed) {
  // Hue 176.4 turned by -176.4 degrees ends at -3e-5, then 359.99997.
  const Rgb out = OnePixel(Hue(2), {142, 192, 189});
  // The input's largest channel, 192, is V and must move to red. The other two fall to its
  // smallest, about 142; a hue put into the wrong sector would leave blue near 192, which is
  // magenta.
  EXPECT_EQ(out[0], 192);
  EXPECT_EQ(out[1], out[2]) << Show(out);
  EXPECT_LT(out[2], 150) << Show(out);
}

TEST(ColourAdjustments, GreysStayUnderHueAndSaturationAtEveryAmount) {
  Image greys;
  // One row with each of the 256 greys. The counter is an int because a byte would wrap from 255
  // to 0 and the loop would not end.
  for (int g = 0; g <= 255; ++g) greys.insert(greys.end(), 3, static_cast<std::uint8_t>(g));
  // Grey has S 0, so its hue has no effect and scaling its saturation leaves 0. The values next to
  // 0, 100 and 200 are there to catch special cases at the ends and the middle.
  for (unsigned amount : {0u, 1u, 37u, 50u, 99u, 100u, 101u, 150u, 199u, 200u}) {
    EXPECT_EQ(Adjusted(Hue(amount), greys, 256, 1), greys) << "hue " << amount;
    EXPECT_EQ(Adjusted(Saturation(amount), greys, 256, 1), greys) << "saturation " << amount;
  }
}

TEST(ColourAdjustments, GammaAt200MakesEveryLuma255) {
  const unsigned width = 32, height = 24;
  const Image in = Textured(width, height);
  // Luma 255 everywhere, colour differences kept (the channels then clamp).
  const std::size_t count = std::size_t(width) * height;
  std::vector<float> y(count), cr(count), cb(count);
  RgbToYCrCb(in.data(), y.data(), cr.data(), cb.data(), width, height);
  // Only luma is replaced, so the comparison also fails if gamma touches cr or cb.
  std::fill(y.begin(), y.end(), 255.0f);
  Image expected(in.size());
  YCrCbToRgb(expected.data(), y.data(), cr.data(), cb.data(), width, height);
  EXPECT_EQ(Adjusted(Gamma(200), in, width, height), expected);
  // Includes 0, the one luma that a plain power curve with a positive exponent would leave black.
  for (int g : {0, 1, 60, 128, 254, 255}) {
    const std::uint8_t v = static_cast<std::uint8_t>(g);
    EXPECT_EQ(Show(OnePixel(Gamma(200), {v, v, v})), "255,255,255") << g;
  }
}

// Neutral amounts change nothing beyond the truncation of the conversions.
TEST(ColourAdjustments, NeutralAmountsEqualThePlainRoundTrip) {
  const unsigned width = 40, height = 30;
  const Image in = Textured(width, height, 4);
  const Image yRoundTrip = YCrCbRoundTrip(in, width, height);
  EXPECT_EQ(Adjusted(Brightness(100), in, width, height), yRoundTrip);
  EXPECT_EQ(Adjusted(Contrast(100), in, width, height), yRoundTrip);
  EXPECT_EQ(Adjusted(Sharpen(0), in, width, height), yRoundTrip);
  // Saturation is left out of this test because its limits still change colours at 100, as the
  // single-pixel table shows.
  EXPECT_EQ(Adjusted(Hue(100), in, width, height), HsvRoundTrip(in, width, height));
  const Image gamma = Adjusted(Gamma(100), in, width, height);
  ASSERT_EQ(gamma.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Gamma's own arithmetic can land a hair below a whole number, and truncation turns that into
    // a full step; hence a tolerance of 1 where the others must match exactly.
    ASSERT_LE(std::abs(int(gamma[i]) - int(yRoundTrip[i])), 1) << i;
  }
}

TEST(ColourAdjustments, InputIsLeftUnchanged) {
  const unsigned width = 20, height = 16;
  const Image in = Textured(width, height, 8);
  const Image copy = in;
  for (const Adjustment& adjust : {Sharpen(100), Brightness(150), Contrast(40), Gamma(30),
                                   Hue(70), Saturation(160)}) {
    // The result is dropped; the call matters because it hands the filter the image's own memory,
    // not a copy.
    Adjusted(adjust, in, width, height);
    ASSERT_EQ(in, copy);
  }
}

// ------------------------------------------------------------- brightness

// The mean luma is taken over the whole image: on a half-dark, half-bright
// image at 0 % it is subtracted from both halves.
TEST(Brightness, OffsetIsTheWholeImageMean) {
  const unsigned width = 8, height = 4;
  Image in = Uniform(width, height, {50, 50, 50});
  // The image has 8 * 4 * 3 = 96 bytes, so bytes from 48 on, the lower two rows, become 150. The
  // mean is then 100, while a mean taken by row would be 50 or 150.
  for (std::size_t i = in.size() / 2; i < in.size(); ++i) in[i] = 150;
  const Image out = Adjusted(Brightness(0), in, width, height);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[0], 0);                // 50 - 100 clamps to 0
  EXPECT_EQ(out[in.size() - 1], 50);  // 150 - 100
}

// A single-precision running sum drifts by a few per cent at two megapixels;
// the result on a uniform image must not depend on its size.
TEST(Brightness, LargeUniformImageMatchesOnePixel) {
  // Two million pixels of 100 sum to 200 million. Floats of that size are 16 apart, so a
  // single-precision sum would grow by 96 instead of 100 at each step.
  const unsigned width = 1600, height = 1250;
  const Rgb grey{100, 100, 100};
  const Image in = Uniform(width, height, grey);
  for (int percent : {0, 150}) {
    const Rgb expected = OnePixel(Brightness(percent), grey);
    const Image out = Adjusted(Brightness(percent), in, width, height);
    ASSERT_EQ(out.size(), in.size());
    // Counts the wrong pixels instead of asserting on each, so that a failure prints one line and
    // not up to two million.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < out.size(); i += 3) {
      if (out[i] != expected[0] || out[i + 1] != expected[1] || out[i + 2] != expected[2])
        ++differing;
    }
    EXPECT_EQ(differing, 0u) << "percent " << percent << ", expected " << Show(expected)
                             << ", first pixel " << Show({out[0], out[1], out[2]});
  }
}

// ---------------------------------------------------------------- sharpen

TEST(Sharpen, UnsharpMaskOfAStepEdge) {
  // Columns 0..19 hold 100, columns 20..39 hold 200; three rows, so every
  // window covers all rows and only the columns matter.
  const unsigned width = 40, height = 3;
  std::vector<float> plane(width * height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) plane[y * width + x] = x < 20 ? 100.0f : 200.0f;

  struct Case {
    unsigned amount, x;
    double expected;
  };
  // The mean spans 13 columns, six on each side. For column 19 that is 13 to 25: seven of 100 and
  // six of 200, so 1900 / 13 = 146.15 and the result is 100 + 2.5 * (100 - 146.15) = -15.4.
  // Nothing is clamped at this stage. Columns 0 and 39 must keep their value, so pixels beyond the
  // border may not count as zero.
  const Case cases[] = {
      {100, 0, 100.0},   // window entirely in the flat part
      {100, 12, 100.0},  // last column whose window does not reach the edge
      {100, 19, 100.0 + 2.5 * (100.0 - 1900.0 / 13.0)},
      {100, 20, 200.0 + 2.5 * (200.0 - 2000.0 / 13.0)},
      {40, 19, 100.0 + 2.5 * 0.4 * (100.0 - 1900.0 / 13.0)},
      {40, 16, 100.0 + 2.5 * 0.4 * (100.0 - 1600.0 / 13.0)},
      {0, 19, 100.0},
      {100, 39, 200.0},
  };
  for (const Case& c : cases) {
    const FloatPlane result = SharpenFilter().UnsharpMask(plane.data(), width, height, c.amount, 7);
    ASSERT_NE(result, nullptr);
    for (unsigned y = 0; y < height; ++y) {
      // The expected values are computed in double precision and the plane holds floats, so they
      // are compared with a small tolerance.
      EXPECT_NEAR(result[y * width + c.x], c.expected, 1e-3)
          << "amount " << c.amount << " column " << c.x;
    }
  }
}

TEST(Sharpen, RaisesEdgeContrastOfLumaOnly) {
  const unsigned width = 40, height = 20;
  Image in(std::size_t(width) * height * 3);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      std::memset(&in[(std::size_t(y) * width + x) * 3], x < 20 ? 100 : 200, 3);
  const Image out = Adjusted(Sharpen(100), in, width, height);
  ASSERT_EQ(out.size(), in.size());
  // Row 10 lies clear of the top and bottom. At the edge the luma of about -15 and 315 now clamps
  // to 0 and 255, while column 5 sees flat ground only.
  const std::size_t row = 10 * width * 3;
  EXPECT_EQ(Show({out[row + 19 * 3], out[row + 19 * 3 + 1], out[row + 19 * 3 + 2]}), "0,0,0");
  EXPECT_EQ(Show({out[row + 20 * 3], out[row + 20 * 3 + 1], out[row + 20 * 3 + 2]}),
            "255,255,255");
  EXPECT_EQ(Show({out[row + 5 * 3], out[row + 5 * 3 + 1], out[row + 5 * 3 + 2]}),
            "100,100,100");
  // Between those, the dark side darkens and the bright side brightens
  // monotonically toward the edge.
  for (unsigned x = 13; x < 19; ++x) EXPECT_GE(out[row + x * 3], out[row + (x + 1) * 3]) << x;
  for (unsigned x = 20; x < 26; ++x) EXPECT_GE(out[row + x * 3], out[row + (x + 1) * 3]) << x;
}

// ------------------------------------------------------ allocation failure

// Every allocation of every adjustment may fail: the result is then null,
// never a crash, an exception or a half-filled buffer.
TEST(ColourAdjustments, EachFailedAllocationGivesNull) {
  const unsigned width = 24, height = 18;
  const Image in = Textured(width, height, 2);
  struct Case {
    const char* what;
    Adjustment adjust;
  };
  const Case cases[] = {
      {"sharpen", Sharpen(60)},        {"brightness", Brightness(130)},
      {"contrast", Contrast(80)},      {"gamma", Gamma(150)},
      {"hue", Hue(120)},               {"saturation", Saturation(140)},
  };
  for (const Case& c : cases) {
    long failures = 0;
    // Fails allocation 1, then 2, and so on, until a run makes fewer calls than the number to
    // fail. A filter with four allocations fails for 1 to 4; at 5 it counts 4 calls, must succeed,
    // and ends the loop.
    for (long failAt = 1;; ++failAt) {
      RgbBuffer out;
      long calls;
      {
        FailingAllocations failing(failAt);
        out = c.adjust(in.data(), width, height);
        // Read before the scope closes; the checks below run with allocation back to normal.
        calls = failing.Calls();
      }
      if (calls < failAt) {  // ran past its last allocation
        EXPECT_NE(out, nullptr) << c.what;
        break;
      }
      EXPECT_EQ(out, nullptr) << c.what << ": allocation " << failAt;
      ++failures;
      // Stops the loop if the call count keeps growing with the number to fail, which would
      // otherwise run without end.
      ASSERT_LT(failAt, 20) << c.what;
    }
    EXPECT_GE(failures, 4) << c.what << " allocates three planes and a buffer";
  }
}

TEST(SharpenUnsharpMask, FailedAllocationGivesNull) {
  const std::vector<float> plane(30 * 20, 5.0f);
  // The plane is built before this and with throwing new, so just the mask's own allocations fail.
  FailingAllocations failing(-1);
  EXPECT_EQ(SharpenFilter().UnsharpMask(plane.data(), 30, 20, 50, 7), nullptr);
}

// ------------------------------------------------------------------ chain

namespace {

// Each amount is away from its neutral value, so a skipped or repeated step shows in the pixels.
// The chain tests repeat these numbers in their lists of steps; change them together.
FilterSettings AllAdjustmentsOn() {
  FilterSettings settings;
  settings.sharpenEnabled = true;
  settings.sharpenAmount = 70;
  settings.brightnessEnabled = true;
  settings.brightnessAmount = 120;
  settings.contrastEnabled = true;
  settings.contrastAmount = 90;
  settings.gammaEnabled = true;
  settings.gammaAmount = 130;
  settings.hueEnabled = true;
  settings.hueAmount = 110;
  settings.saturationEnabled = true;
  settings.saturationAmount = 140;
  return settings;
}

// Each step starts from the finished 8-bit image of the one before, so the truncation between
// steps is part of the expected result.
Image ApplyInOrder(const Image& in, unsigned width, unsigned height,
                   const std::vector<Adjustment>& steps) {
  Image current = in;
  for (const Adjustment& step : steps) current = Adjusted(step, current, width, height);
  return current;
}

}  // namespace

TEST(PostFilterChain, ModesSharpenOnceTwiceOrNever) {
  const unsigned width = 48, height = 36;
  const Image in = Textured(width, height, 3);
  const FilterSettings settings = AllAdjustmentsOn();
  const std::vector<Adjustment> middle = {Brightness(120), Contrast(90), Gamma(130), Hue(110),
                                          Saturation(140)};
  // Builds the expected image with the sharpening at the start, at the end, at both or at neither;
  // the steps between stay the same.
  auto with = [&](bool first, bool last) {
    std::vector<Adjustment> steps;
    if (first) steps.push_back(Sharpen(70));
    steps.insert(steps.end(), middle.begin(), middle.end());
    if (last) steps.push_back(Sharpen(70));
    return ApplyInOrder(in, width, height, steps);
  };
  struct Case {
    PostFilterChainMode mode;
    bool first, last;
    const char* what;
  };
  const Case cases[] = {
      {PostFilterChainMode::SharpenFirst, true, false, "SharpenFirst"},
      {PostFilterChainMode::SharpenFirstAndLast, true, true, "SharpenFirstAndLast"},
      {PostFilterChainMode::NoSharpen, false, false, "NoSharpen"},
  };
  for (const Case& c : cases) {
    const RgbBuffer out = ApplyPostFilterChain(ToBuffer(in), width, height, c.mode, settings);
    ASSERT_NE(out, nullptr) << c.what;
    const Image result = FromBuffer(out, in.size());
    EXPECT_EQ(result, with(c.first, c.last)) << c.what;
    // The fixture tells the sharpening counts apart.
    EXPECT_NE(result, with(!c.first, c.last || !c.first)) << c.what;
  }
}

TEST(PostFilterChain, RunsTheStepsInTheirFixedOrder) {
  const unsigned width = 32, height = 24;
  const Image in = Textured(width, height, 6);
  FilterSettings settings = AllAdjustmentsOn();
  // Without sharpening, the mode should make no difference and the order of the other five steps
  // is tested alone.
  settings.sharpenEnabled = false;
  const RgbBuffer out =
      ApplyPostFilterChain(ToBuffer(in), width, height, PostFilterChainMode::SharpenFirstAndLast,
                           settings);
  ASSERT_NE(out, nullptr);
  const Image result = FromBuffer(out, in.size());
  EXPECT_EQ(result, ApplyInOrder(in, width, height,
                                 {Brightness(120), Contrast(90), Gamma(130), Hue(110),
                                  Saturation(140)}));
  // Reversed order gives another image, so the comparison above has teeth.
  EXPECT_NE(result, ApplyInOrder(in, width, height,
                                 {Saturation(140), Hue(110), Gamma(130), Contrast(90),
                                  Brightness(120)}));
}

TEST(PostFilterChain, EachSwitchSelectsItsStepAlone) {
  const unsigned width = 30, height = 20;
  const Image in = Textured(width, height, 7);
  struct Case {
    const char* what;
    std::function<void(FilterSettings&)> enable;
    Adjustment expected;
  };
  const Case cases[] = {
      {"brightness", [](FilterSettings& s) { s.brightnessEnabled = true; s.brightnessAmount = 60; },
       Brightness(60)},
      {"contrast", [](FilterSettings& s) { s.contrastEnabled = true; s.contrastAmount = 140; },
       Contrast(140)},
      {"gamma", [](FilterSettings& s) { s.gammaEnabled = true; s.gammaAmount = 40; }, Gamma(40)},
      {"hue", [](FilterSettings& s) { s.hueEnabled = true; s.hueAmount = 170; }, Hue(170)},
      {"saturation", [](FilterSettings& s) { s.saturationEnabled = true; s.saturationAmount = 30; },
       Saturation(30)},
      {"sharpen", [](FilterSettings& s) { s.sharpenEnabled = true; s.sharpenAmount = 90; },
       Sharpen(90)},
  };
  for (const Case& c : cases) {
    FilterSettings settings;
    // Amounts of switched-off steps must not matter.
    settings.brightnessAmount = settings.contrastAmount = 10;
    // Values far from neutral: a chain that looked at amounts instead of switches would change the
    // image visibly. The case then overwrites the one amount it tests.
    settings.gammaAmount = settings.hueAmount = settings.saturationAmount = 10;
    settings.sharpenAmount = 100;
    c.enable(settings);
    const RgbBuffer out = ApplyPostFilterChain(ToBuffer(in), width, height,
                                               PostFilterChainMode::SharpenFirst, settings);
    ASSERT_NE(out, nullptr) << c.what;
    EXPECT_EQ(FromBuffer(out, in.size()), Adjusted(c.expected, in, width, height)) << c.what;
  }
}

TEST(PostFilterChain, WithNoStepReturnsItsInputBufferItself) {
  const unsigned width = 10, height = 8;
  const Image in = Textured(width, height, 9);
  FilterSettings onlySharpen;
  onlySharpen.sharpenEnabled = true;
  onlySharpen.sharpenAmount = 100;
  FilterSettings sharpenAmountWithoutSwitch;
  sharpenAmountWithoutSwitch.sharpenAmount = 100;
  struct Case {
    const char* what;
    FilterSettings settings;
    PostFilterChainMode mode;
  };
  const Case cases[] = {
      {"nothing switched on", FilterSettings{}, PostFilterChainMode::SharpenFirstAndLast},
      {"sharpen in preview mode", onlySharpen, PostFilterChainMode::NoSharpen},
      {"sharpen amount without its switch", sharpenAmountWithoutSwitch,
       PostFilterChainMode::SharpenFirst},
  };
  for (const Case& c : cases) {
    RgbBuffer buffer = ToBuffer(in);
    // Noted before the move, which empties the local buffer. Equal bytes alone would not show that
    // the chain handed back the same memory without copying.
    const std::uint8_t* const original = buffer.get();
    const RgbBuffer out = ApplyPostFilterChain(std::move(buffer), width, height, c.mode, c.settings);
    EXPECT_EQ(out.get(), original) << c.what;
    EXPECT_EQ(FromBuffer(out, in.size()), in) << c.what;
  }
}

TEST(PostFilterChain, NullInputGivesNull) {
  // With all steps switched on and a size of 10 by 10, the chain must notice the null before a
  // step reads pixels that don't exist.
  EXPECT_EQ(ApplyPostFilterChain(nullptr, 10, 10, PostFilterChainMode::SharpenFirstAndLast,
                                 AllAdjustmentsOn()),
            nullptr);
}

// A step that cannot allocate is skipped; the chain goes on with the image
// as it was before that step.
TEST(PostFilterChain, FailedStepKeepsTheImage) {
  const unsigned width = 16, height = 12;
  const Image in = Textured(width, height, 10);
  FilterSettings settings;
  settings.brightnessEnabled = true;
  settings.brightnessAmount = 130;
  settings.contrastEnabled = true;
  settings.contrastAmount = 70;

  {  // every step fails: the input comes back untouched
    RgbBuffer buffer = ToBuffer(in);
    // Remembered to show that the failed steps left the caller's buffer in place instead of
    // replacing it with their null results.
    const std::uint8_t* const original = buffer.get();
    RgbBuffer out;
    {
      FailingAllocations failing(-1);
      out = ApplyPostFilterChain(std::move(buffer), width, height,
                                 PostFilterChainMode::SharpenFirst, settings);
    }
    EXPECT_EQ(out.get(), original);
    EXPECT_EQ(FromBuffer(out, in.size()), in);
  }
  {  // brightness fails at its first allocation, contrast still runs
    RgbBuffer out;
    {
      // Brightness comes before contrast in the chain, so counted allocation 1 is its own; later
      // ones succeed. The expected image is therefore contrast applied to the unbrightened input.
      FailingAllocations failing(1);
      out = ApplyPostFilterChain(ToBuffer(in), width, height, PostFilterChainMode::SharpenFirst,
                                 settings);
    }
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(FromBuffer(out, in.size()), Adjusted(Contrast(70), in, width, height));
  }
}
