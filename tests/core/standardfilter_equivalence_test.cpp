// The fast engine of the Standard Filter against the plain reference engine:
// the same bits on planes of every awkward size, on a real photograph, with
// random settings, and whatever the number of threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "filters/colorspace.h"
#include "filters/fastplanefilter.h"
#include "filters/multiscaleplanefilter.h"
#include "filters/parallelism.h"
#include "filters/planekernels.h"
#include "filters/progress.h"
#include "filters/standardfilter.h"
#include "support/testsupport.h"

namespace {

using testsupport::RgbImage;

// The list is {1, 2} plus the processor count when that is above 2. On a machine with one or two
// processors nothing is added, so no count is tested twice.
std::vector<int> ThreadCounts() {
  std::vector<int> counts = {1, 2};
  if (omp_get_num_procs() > 2) counts.push_back(omp_get_num_procs());
  return counts;
}

// Restores the OpenMP thread count that a test changed.
class ThreadCountGuard {
 public:
  // omp_get_max_threads reads back the value that omp_set_num_threads sets. omp_get_num_threads
  // would not do here, as it gives 1 outside a parallel region.
  ThreadCountGuard() : saved_(omp_get_max_threads()) {}
  ~ThreadCountGuard() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

// Spreads even the smallest planes over the threads for the guard's
// lifetime, so that every awkward shape also runs on several threads.
class SmallPlanesOnEveryThread {
 public:
  // The destructor sets the flag to true without remembering an earlier state. These guards must
  // therefore not be nested: the end of the inner one would put small planes back on one thread
  // while the outer one still lives.
  SmallPlanesOnEveryThread() { SetSmallImagesStayOnOneThread(false); }
  ~SmallPlanesOnEveryThread() { SetSmallImagesStayOnOneThread(true); }
};

// The threads that a plane of this height can keep busy: one row each.
int ExpectedTeam(int threads, unsigned height) { return std::min<int>(threads, int(height)); }

// The fields are drawn in a fixed order from the caller's generator, so a fixed seed repeats a
// case. One more or one fewer draw here shifts every plane and parameter drawn after it.
PlaneFilterParameters RandomParameters(std::mt19937& generator, bool luma) {
  std::uniform_int_distribution<int> value(0, 100);
  PlaneFilterParameters p;
  p.noiseLow = value(generator);
  p.noiseMid = value(generator);
  p.noiseHigh = value(generator);
  p.reductionLow = value(generator);
  p.reductionMid = value(generator);
  p.reductionHigh = value(generator);
  // The two flags are set as opposites, so a plane is either luma or chroma and not both or
  // neither.
  p.isLuma = luma;
  p.isChroma = !luma;
  return p;
}

FilterSettings RandomSettings(std::mt19937& generator) {
  std::uniform_int_distribution<int> value(0, 100);
  FilterSettings s;
  // The loop goes over pointers to the twelve sliders of s, so each gets a draw of its own. A
  // slider missing from this list would keep its default and go untested with other values.
  for (int* field : {&s.noiseLevelHigh, &s.noiseLevelMid, &s.noiseLevelLow, &s.noiseLevelY,
                     &s.noiseLevelCr, &s.noiseLevelCb, &s.reductionAmountHigh,
                     &s.reductionAmountMid, &s.reductionAmountLow, &s.reductionAmountY,
                     &s.reductionAmountCr, &s.reductionAmountCb}) {
    *field = value(generator);
  }
  return s;
}

// A plane on the 0..255 scale with whole values, so that the medians meet
// many ties, and dark areas down to 0, where pixels lie in no band.
std::vector<float> RandomPlane(std::mt19937& generator, unsigned width, unsigned height) {
  std::uniform_int_distribution<int> value(0, 255);
  std::uniform_int_distribution<int> dark(0, 3);
  // The cast comes before the product, so that it is formed in size_t and not in 32-bit unsigned.
  std::vector<float> plane(std::size_t(width) * height);
  for (std::size_t i = 0; i < plane.size(); ++i) {
    // Of each 35 samples in memory order the first 7 are dark: i = 0..6 give 0..3, i = 7..34 give
    // 0..255, and i = 35 starts the next dark run. The runs ignore the row ends, so they drift
    // from row to row unless the width is a multiple of 35.
    plane[i] = (i / 7) % 5 == 0 ? float(dark(generator)) : float(value(generator));
  }
  return plane;
}

// memcmp is stricter than comparing floats: it tells -0.0 from 0.0, and it accepts a NaN only
// against the same NaN bits. A == loop would do the opposite in both cases.
bool SameBits(const float* a, const float* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(float)) == 0;
}

// Equal buffers give count itself, so callers expect the result to be the byte count. When that
// fails, the message shows the index of the first wrong byte; divided by 3 it is the pixel.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (a[i] != b[i]) return i;
  return count;
}

// Each instruction set's kernels in turn (those the processor has), so that
// the baseline build is checked on a machine that picks AVX2.
class OnEachInstructionSet : public ::testing::TestWithParam<planekernels::InstructionSet> {
 protected:
  // GTEST_SKIP returns from SetUp and the test body is then not run. GoogleTest still calls
  // TearDown, so the choice of kernels is reset after a skip too.
  void SetUp() override {
    // Only AVX2 can be missing: the baseline runs on every x86-64 processor.
    if (!planekernels::UseInstructionSet(GetParam())) GTEST_SKIP() << "this processor has no AVX2";
  }
  // The choice of kernels outlives the fixture object. Without this reset, the tests further down
  // that do not use this fixture would run on whichever set came last.
  void TearDown() override { planekernels::UseBestInstructionSet(); }
  // As members, the two guards are built before SetUp and destroyed after TearDown, for each test
  // anew. The tests of this fixture can thus change the thread count freely, even when an ASSERT
  // leaves them early.
  ThreadCountGuard threadCountGuard_;
  SmallPlanesOnEveryThread smallPlanesOnEveryThread_;
};

// A further instruction set needs its own case here. Through the default it would also be called
// Baseline, and GoogleTest does not accept two parameters of the same name in one suite.
std::string InstructionSetName(const ::testing::TestParamInfo<planekernels::InstructionSet>& info) {
  switch (info.param) {
    case planekernels::InstructionSet::Avx2:
      return "Avx2";
    default:
      return "Baseline";
  }
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, OnEachInstructionSet,
                         ::testing::Values(planekernels::InstructionSet::Baseline,
                                           planekernels::InstructionSet::Avx2),
                         InstructionSetName);

// The reference gets the ready detail, while the kernel gets source and smooth and has to take the
// difference itself. Counts and sums of each band must then agree exactly.
TEST_P(OnEachInstructionSet, RowNoiseSumsAreTheReferenceSumsToTheLastBit) {
  // The plane results rarely reveal the order of the additions (sigma is
  // rounded to single precision), so the sums themselves are compared.
  // Smooth values over many magnitudes, so that the squares have fine
  // quanta and the double sums round: a different order would show.
  std::mt19937 generator(5);
  // exp2 of this range runs from about 6e-8 to 1.23, so large and tiny squares meet in one sum.
  std::uniform_real_distribution<float> exponent(-24.0f, 0.3f);
  std::normal_distribution<float> relativeDetail(0.0f, 0.5f);
  // An AVX2 register holds eight floats: 7 stays below one register, 16 fills two exactly, and 33
  // leaves a single value over.
  for (std::size_t n : {1u, 7u, 16u, 33u, 1000u, 4240u}) {
    std::vector<float> smooth(n), source(n), detail(n);
    for (std::size_t i = 0; i < n; ++i) {
      // exp2 cannot give 0 in this range, so the zeros are put in by hand at i = 0, 13, 26 and so
      // on.
      smooth[i] = i % 13 == 0 ? 0.0f : std::exp2(exponent(generator));
      // The 1e-6 keeps some detail where smooth is 0; a purely relative detail would vanish there.
      source[i] = smooth[i] + (smooth[i] + 1e-6f) * relativeDetail(generator);
      // The detail is taken back from the rounded source and not from the random draw. Only this
      // subtraction gives the same float that a kernel gets from source and smooth.
      detail[i] = source[i] - smooth[i];
    }
    // The threshold belongs to level 1, the same level that MeasureNoise is given. The two must be
    // changed together.
    const float threshold = LevelThreshold(1);
    const BandStatistics expected =
        MultiScalePlaneFilter::MeasureNoise(detail.data(), smooth.data(), n, 1, threshold);
    // Both arrays are handed over uninitialised, so the kernel has to set the bands and may not
    // add to what it finds.
    std::uint32_t counts[4];
    double sums[4];
    planekernels::MeasureRowNoise(source.data(), smooth.data(), threshold, n, sums, counts);
    for (int g = 0; g < kBandCount; ++g) {
      EXPECT_EQ(counts[g], expected.count[g]) << n << " band " << g;
      // EXPECT_EQ compares the doubles exactly. EXPECT_DOUBLE_EQ would let through a few units in
      // the last place, which is just what a changed order of additions produces.
      EXPECT_EQ(sums[g], expected.sum[g]) << n << " band " << g;
    }
  }
}

// Each row goes through both conversions twice: forward to the unit scale, then back from values
// pushed out of range. The whole-image functions, called with height 1, give the expected result.
TEST_P(OnEachInstructionSet, RowConversionsGiveTheBitsOfTheColourConversions) {
  // Every colour, as 256 rows of 65536 pixels (odd lengths for the tails).
  const unsigned width = 65536;
  std::vector<std::uint8_t> rgb(std::size_t(width) * 3), back(rgb.size()), expectedBack(rgb.size());
  std::vector<float> y(width), cr(width), cb(width), uy(width), ucr(width), ucb(width);
  const float toUnit = 1.0f / 255.0f;
  for (unsigned red = 0; red < 256; ++red) {
    for (unsigned i = 0; i < width; ++i) {
      rgb[3 * i] = std::uint8_t(red);
      // The column number holds green in its upper and blue in its lower eight bits: i = 4660
      // (0x1234) gives green 18 and blue 52. The cast in the next line drops the upper bits.
      rgb[3 * i + 1] = std::uint8_t(i >> 8);
      rgb[3 * i + 2] = std::uint8_t(i);
    }
    // The lengths run from 65536 down to 65520 and start again every 17 rows, so the remainder
    // after whole vectors takes many values.
    const unsigned n = width - red % 17;
    RgbToYCrCb(rgb.data(), y.data(), cr.data(), cb.data(), n, 1);
    planekernels::RgbRowToUnitYCrCb(rgb.data(), uy.data(), ucr.data(), ucb.data(), n);
    for (unsigned i = 0; i < n; ++i) {
      // The expected value is a product with 1/255 and not a division by 255, as the two can
      // differ in the last bit. ASSERT stops at the first mismatch, which keeps a broken kernel
      // from printing millions of lines.
      ASSERT_EQ(uy[i], y[i] * toUnit) << red << " " << i;
      ASSERT_EQ(ucr[i], cr[i] * toUnit) << red << " " << i;
      ASSERT_EQ(ucb[i], cb[i] * toUnit) << red << " " << i;
    }
    // Back, from values that a filter may leave anywhere around the range.
    for (unsigned i = 0; i < n; ++i) {
      // A y of 0 becomes -40 and one of 255 becomes 291.5, so both ends need clamping.
      y[i] = y[i] * 1.3f - 40.0f;
      // The shift runs from -14.6 to 14.6. The column is made an int before 20 is taken off, since
      // in unsigned arithmetic 0 - 20 would wrap to a huge number.
      cr[i] = cr[i] + float(int(i % 41) - 20) * 0.73f;
    }
    YCrCbToRgb(expectedBack.data(), y.data(), cr.data(), cb.data(), n, 1);
    planekernels::YCrCbRowToRgb(back.data(), y.data(), cr.data(), cb.data(), n);
    // Only 3 * n bytes are compared: in a shortened row the bytes behind them are left from
    // earlier rows.
    ASSERT_TRUE(std::equal(back.begin(), back.begin() + 3 * n, expectedBack.begin())) << red;
  }
  // Values beyond the range and not numbers at all.
  const float special[] = {-1e30f, -0.0f, 0.0f, 254.999f, 255.0f, 255.5f, 1e30f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
  const std::size_t k = sizeof special / sizeof special[0];
  std::vector<float> sy, scr, scb;
  // Nine values in three channels give 729 triples, so each special value meets each other one
  // within a pixel. They are converted as one row of 729 pixels.
  for (float a : special)
    for (float b : special)
      for (float c : special) {
        sy.push_back(a);
        scr.push_back(b);
        scb.push_back(c);
      }
  std::vector<std::uint8_t> got(3 * k * k * k), want(got.size());
  YCrCbToRgb(want.data(), sy.data(), scr.data(), scb.data(), unsigned(sy.size()), 1);
  planekernels::YCrCbRowToRgb(got.data(), sy.data(), scr.data(), scb.data(), sy.size());
  EXPECT_EQ(got, want);
}

// All 21 x 21 pairs of sizes are run once each, with a fresh plane and fresh parameters, the
// reference result first and the fast one against it.
TEST_P(OnEachInstructionSet, SameBitsAsTheReferenceOnEdgeAndOddSizes) {
  const unsigned sizes[] = {1, 2, 3, 4, 5, 7, 8, 11, 12, 13, 16, 17, 24, 25, 31, 32, 33, 47, 48,
                            49, 50};
  std::mt19937 generator(2024);
  for (unsigned width : sizes) {
    for (unsigned height : sizes) {
      // An even sum of the sides makes a luma plane, so squares are luma and a step of one in
      // either side changes the kind.
      const bool luma = (width + height) % 2 == 0;
      const std::vector<float> plane = RandomPlane(generator, width, height);
      const PlaneFilterParameters p = RandomParameters(generator, luma);
      const FloatPlane expected =
          MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), width, height, p);
      ASSERT_TRUE(expected);
      // Each size on a different thread count, so all three meet every
      // shape; small teams, since waking a large one for each of these
      // tiny planes would cost most of the test's time.
      const int threads[] = {1, 2, 3};
      // Neighbouring sizes get different counts: 48x48 gives 384 % 3 = 0 and one thread, 49x48
      // gives 391 % 3 = 1 and two.
      const int count = threads[(width * 7 + height) % 3];
      omp_set_num_threads(count);
      // Clears the size left by the plane before, which could otherwise satisfy the check below. 0
      // cannot pass for a real team, as counts and heights start at 1.
      RecordTeamSize(0);
      const FloatPlane actual = FastPlaneFilter(nullptr, 0, 33).Apply(plane.data(), width, height, p);
      ASSERT_TRUE(actual);
      // Equal bits alone would not show that several threads took part. A plane of 2 rows on 3
      // threads is expected to use 2.
      ASSERT_EQ(LastTeamSize(), ExpectedTeam(count, height)) << width << "x" << height;
      ASSERT_TRUE(SameBits(expected.get(), actual.get(), plane.size()))
          << width << "x" << height << (luma ? " luma" : " chroma");
    }
  }
}

TEST_P(OnEachInstructionSet, SameBitsAsTheReferenceOnWidePlanesAndEveryThreadCount) {
  // Besides ordinary shapes there is a single column of 300 rows and a plane of two rows, which
  // has less than one row per thread on three threads or more.
  const struct {
    unsigned width, height;
  } sizes[] = {{203, 61}, {64, 97}, {130, 49}, {1, 300}, {300, 2}};
  std::mt19937 generator(77);
  for (const auto& size : sizes) {
    for (bool luma : {true, false}) {
      const std::vector<float> plane = RandomPlane(generator, size.width, size.height);
      const PlaneFilterParameters p = RandomParameters(generator, luma);
      const FloatPlane expected =
          MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), size.width, size.height, p);
      ASSERT_TRUE(expected);
      // The reference result is computed once per plane and serves all thread counts. EXPECT lets
      // the loop go on, so a failure shows which counts are affected.
      for (int threads : ThreadCounts()) {
        omp_set_num_threads(threads);
        const FloatPlane actual =
            FastPlaneFilter(nullptr, 0, 33).Apply(plane.data(), size.width, size.height, p);
        ASSERT_TRUE(actual);
        EXPECT_TRUE(SameBits(expected.get(), actual.get(), plane.size()))
            << size.width << "x" << size.height << " on " << threads << " threads";
      }
    }
  }
}

// The photograph is loaded at the first call and kept until the program ends, so references to it
// stay valid across tests.
const RgbImage& Photo() {
  static const RgbImage photo = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return photo;
}

TEST_P(OnEachInstructionSet, SameBitsAsTheReferenceOnThePlanesOfAPhotograph) {
  const RgbImage& photo = Photo();
  ASSERT_GE(photo.width, 1000u);
  const unsigned width = 301, height = 203;
  const RgbImage noisy =
      testsupport::AddGaussianNoise(testsupport::Crop(photo, 900, 600, width, height), 14.0);
  const std::size_t count = PixelCount(width, height);
  std::vector<float> y(count), cr(count), cb(count);
  RgbToYCrCb(noisy.data(), y.data(), cr.data(), cb.data(), width, height);
  std::mt19937 generator(3);
  // The order matters: index 0 must stay Y, because c == 0 below picks the luma parameters.
  const std::vector<float>* planes[] = {&y, &cr, &cb};
  for (int c = 0; c < 3; ++c) {
    const PlaneFilterParameters p = RandomParameters(generator, c == 0);
    const FloatPlane expected =
        MultiScalePlaneFilter(nullptr, 0, 33).Apply(planes[c]->data(), width, height, p);
    const FloatPlane actual =
        FastPlaneFilter(nullptr, 0, 33).Apply(planes[c]->data(), width, height, p);
    ASSERT_TRUE(expected && actual);
    EXPECT_TRUE(SameBits(expected.get(), actual.get(), count)) << "plane " << c;
  }
}

// Each engine gets its own sink that asks to stop at report number abortAt, where 0 means not at
// all. Values 1 to 5 must all end in a null result, so one plane has to make at least five
// reports.
TEST(FastPlaneFilter, ReportsAndAbortsLikeTheReference) {
  const std::vector<float> plane(60 * 50, 100.0f);
  for (bool luma : {true, false}) {
    PlaneFilterParameters p;
    p.isLuma = luma;
    p.isChroma = !luma;
    for (int abortAt = 0; abortAt <= 5; ++abortAt) {
      testsupport::RecordingSink referenceSink(abortAt), fastSink(abortAt);
      ProgressReporter referenceReporter(&referenceSink), fastReporter(&fastSink);
      const bool referenceDone = static_cast<bool>(
          MultiScalePlaneFilter(&referenceReporter, 67, 99).Apply(plane.data(), 60, 50, p));
      const bool fastDone =
          static_cast<bool>(FastPlaneFilter(&fastReporter, 67, 99).Apply(plane.data(), 60, 50, p));
      EXPECT_EQ(fastDone, referenceDone) << abortAt;
      // Without this line two engines that both failed in each round would count as equal.
      EXPECT_EQ(fastDone, abortAt == 0) << abortAt;
      EXPECT_EQ(fastSink.reports(), referenceSink.reports()) << abortAt;
    }
  }
}

TEST(StandardFilterEquivalence, SameBytesOnANoisyPhotographAtEveryThreadCount) {
  // This test does not use the fixture, so it needs its own guard for the thread count.
  ThreadCountGuard guard;
  ASSERT_GE(Photo().width, 1000u);
  ASSERT_GE(Photo().height, 800u);
  const struct {
    unsigned x, y, width, height;
    double sigma;
  } crops[] = {{600, 300, 384, 320, 15.0}, {0, 0, 257, 193, 8.0}, {1100, 700, 97, 311, 25.0}};
  std::mt19937 generator(9);
  for (const auto& c : crops) {
    const RgbImage noisy =
        testsupport::AddGaussianNoise(testsupport::Crop(Photo(), c.x, c.y, c.width, c.height),
                                      c.sigma, c.width);
    const FilterSettings settings = RandomSettings(generator);
    testsupport::RecordingSink referenceSink;
    ProgressReporter referenceReporter(&referenceSink);
    const RgbBuffer expected = StandardFilter::ApplyWithReferenceEngine(
        noisy.data(), c.width, c.height, &referenceReporter, settings);
    ASSERT_TRUE(expected);
    // Result and reports of the reference are taken once per crop; each thread count must
    // reproduce both.
    for (int threads : ThreadCounts()) {
      omp_set_num_threads(threads);
      testsupport::RecordingSink sink;
      ProgressReporter reporter(&sink);
      const RgbBuffer actual =
          StandardFilter::Apply(noisy.data(), c.width, c.height, true, &reporter, settings);
      ASSERT_TRUE(actual);
      const std::size_t bytes = noisy.pixels.size();
      // For the 384x320 crop bytes is 368640, and the two results agree only if the search runs
      // through to that number.
      EXPECT_EQ(FirstDifference(expected.get(), actual.get(), bytes), bytes)
          << c.width << "x" << c.height << " on " << threads << " threads";
      EXPECT_EQ(sink.reports(), referenceSink.reports());
    }
  }
}

TEST(StandardFilterEquivalence, SameBytesWithTypicalSettingsOnSmallImages) {
  ThreadCountGuard guard;
  SmallPlanesOnEveryThread spread;
  FilterSettings settings;
  settings.SetAllNoiseLevels(15);
  settings.SetAllReductionAmounts(80);
  std::mt19937 generator(31);
  for (unsigned size : {1u, 2u, 3u, 9u, 16u, 47u, 48u, 49u}) {
    // The second height makes narrow images tall and wide ones flat: 1 gives 101, 9 gives 12, 49
    // gives 3.
    for (unsigned height : {size, 100u / size + 1}) {
      const RgbImage crop = testsupport::Crop(Photo(), 800 + size, 500, size, height);
      const RgbImage noisy = testsupport::AddGaussianNoise(crop, 12.0, size);
      const RgbBuffer expected =
          StandardFilter::ApplyWithReferenceEngine(noisy.data(), size, height, nullptr, settings);
      ASSERT_TRUE(expected);
      // The count is 1 to 3. A 1x1 image gets 1 + 2 % 3 = 3 threads but has one row, so a team of
      // 1 is expected; 49x3 gets 2.
      const int count = 1 + int(size + height) % 3;
      omp_set_num_threads(count);
      RecordTeamSize(0);
      const RgbBuffer actual = StandardFilter::Apply(noisy.data(), size, height, true, nullptr,
                                                     settings);
      ASSERT_TRUE(actual);
      EXPECT_EQ(LastTeamSize(), ExpectedTeam(count, height)) << size << "x" << height;
      const std::size_t bytes = noisy.pixels.size();
      EXPECT_EQ(FirstDifference(expected.get(), actual.get(), bytes), bytes)
          << size << "x" << height;
    }
  }
}

}  // namespace
