// The building blocks of the multi-scale engine, each on a small plane whose
// answer can be worked out by hand, and the engine on special planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "filters/multiscaleplanefilter.h"
#include "filters/progress.h"
#include "support/testsupport.h"

namespace {

// Gives all three bands the same noise and reduction, and sets exactly one of the two channel
// switches. Tests that need unequal bands or no switch change the fields afterwards.
PlaneFilterParameters Parameters(int noise, int reduction, bool luma) {
  PlaneFilterParameters p;
  p.noiseLow = p.noiseMid = p.noiseHigh = noise;
  p.reductionLow = p.reductionMid = p.reductionHigh = reduction;
  p.isLuma = luma;
  p.isChroma = !luma;
  return p;
}

std::vector<float> RandomPlane(unsigned width, unsigned height, unsigned seed, float low = 0,
                               float high = 255) {
  // A fixed seed gives the same plane on every run of a build, so a failure can be repeated.
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(low, high);
  // Widened before the multiplication, so the product isn't formed in 32 bits where size_t is
  // larger.
  std::vector<float> plane(std::size_t(width) * height);
  for (float& v : plane) v = value(generator);
  return plane;
}

// One pixel on one axis: c is its coordinate, n the axis length and step the sample distance. The
// rest is the expected answer: three positions in ascending order and the index among them that
// holds c.
struct AxisCase {
  std::size_t c, n, step;
  std::size_t p0, p1, p2;
  int own;
};

class SampleAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(SampleAxisTest, ShiftsTheWindowInwardAndNeverLeavesTheAxis) {
  const AxisCase& k = GetParam();
  const AxisSamples samples = SampleAxis(k.c, k.n, k.step);
  EXPECT_EQ(samples.position[0], k.p0);
  EXPECT_EQ(samples.position[1], k.p1);
  EXPECT_EQ(samples.position[2], k.p2);
  EXPECT_EQ(samples.own, k.own);
  // Holds even where clamping makes positions coincide. A caller can rely on own to find the pixel
  // itself among its samples.
  EXPECT_EQ(samples.position[samples.own], k.c);
}

// The window is shifted as soon as one neighbour would leave the axis: for c = 32, n = 48, step
// 16, the right neighbour would be 48, so 0, 16, 32 is used. If both neighbours fall outside, the
// leading rule wins: c = 5, n = 20, step 16 gives 5, 21, 37, clamped to 5, 19, 19. With c = 17
// only the right one is outside, so -15, 1, 17 becomes 0, 1, 17.
INSTANTIATE_TEST_SUITE_P(
    Positions, SampleAxisTest,
    ::testing::Values(
        // Interior: centred on c.
        AxisCase{20, 48, 1, 19, 20, 21, 1}, AxisCase{24, 48, 16, 8, 24, 40, 1},
        // Leading border: c, c+s, c+2s (left border of level 4: x, x+16, x+32).
        AxisCase{0, 48, 16, 0, 16, 32, 0}, AxisCase{15, 48, 16, 15, 31, 47, 0},
        AxisCase{0, 10, 1, 0, 1, 2, 0},
        // Trailing border: c-2s, c-s, c.
        AxisCase{47, 48, 16, 15, 31, 47, 2}, AxisCase{32, 48, 16, 0, 16, 32, 2},
        AxisCase{9, 10, 1, 7, 8, 9, 2},
        // Axes shorter than 3*step: clamped into the axis.
        AxisCase{0, 1, 1, 0, 0, 0, 0}, AxisCase{0, 2, 1, 0, 1, 1, 0},
        AxisCase{1, 2, 1, 0, 0, 1, 2}, AxisCase{46, 47, 16, 14, 30, 46, 2},
        AxisCase{5, 20, 16, 5, 19, 19, 0}, AxisCase{17, 20, 16, 0, 1, 17, 2}));

TEST(LevelThreshold, MatchesTheFiveLevelValues) {
  const float expected[5] = {0.06251562f, 0.02129477f, 0.009319275f, 0.004643259f,
                             0.002513409f};
  for (int level = 0; level < 5; ++level) {
    // The tolerance scales with the value, because the last threshold is about 25 times smaller
    // than the first. It leaves room for a few units in the last place of a float.
    EXPECT_NEAR(LevelThreshold(level), expected[level], expected[level] * 2e-7f) << level;
  }
}

TEST(BrightnessBand, FirstBandWhoseLowerBoundTheValueExceeds) {
  const struct {
    float smooth;
    int band;
  } cases[] = {{1.0f, 0},   {0.7500001f, 0}, {0.75f, 1}, {0.5000001f, 1}, {0.5f, 2},
               {0.26f, 2},  {0.25f, 3},      {1e-7f, 3}, {0.0f, kNoBand}, {-0.2f, kNoBand}};
  // The comparison is strict, so a value equal to a bound drops into the next darker band: 0.75 is
  // in band 1, while 0.7500001 is in band 0. Zero and negative values exceed no bound and get
  // kNoBand.
  for (const auto& k : cases) EXPECT_EQ(BrightnessBand(k.smooth), k.band) << k.smooth;
}

TEST(LevelProgress, SpreadsFiveLevelsOverTheEngineRange) {
  // Each level reports start + level * (end - start) / 5, rounded down: level 3 of 33 to 67 is 33
  // + 20.4, so 53. The end of a range isn't reached by its own levels; it's the first report of
  // the next plane.
  const int y[5] = {0, 6, 13, 19, 26}, cr[5] = {33, 39, 46, 53, 60}, cb[5] = {67, 73, 79, 86, 92};
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(LevelProgress(0, 33, level), y[level]);
    EXPECT_EQ(LevelProgress(33, 67, level), cr[level]);
    EXPECT_EQ(LevelProgress(67, 99, level), cb[level]);
  }
}

TEST(ShrinkDetail, ReductionOfHundredIsSoftThresholding) {
  // r = 0: inside [-t, t] a detail vanishes, outside it moves towards 0 by t.
  const float t = 0.25f;
  const struct {
    float d, expected;
  } cases[] = {{0.0f, 0.0f},   {0.1f, 0.0f},    {-0.25f, 0.0f},  {0.25f, 0.0f},
               {0.75f, 0.5f},  {-0.75f, -0.5f}, {0.3125f, 0.0625f}};
  // Exact comparison works because the results are zero or exact binary fractions. A negative zero
  // from a negative detail also compares equal to 0.
  for (const auto& k : cases) EXPECT_EQ(ShrinkDetail(k.d, t, 0.0f), k.expected) << k.d;
}

TEST(ShrinkDetail, PartialReductionScalesInsideAndShiftsOutside) {
  // r = 0.5, t = 0.5: inside halved; outside moved by 0.25; continuous at t.
  EXPECT_EQ(ShrinkDetail(0.25f, 0.5f, 0.5f), 0.125f);
  // At the threshold both formulas must meet: scaling gives 0.5 * 0.5 = 0.25, shifting gives 0.5 -
  // 0.5 * (1 - 0.5) = 0.25. A gap here would put a jump between nearly equal details.
  EXPECT_EQ(ShrinkDetail(0.5f, 0.5f, 0.5f), 0.25f);
  EXPECT_EQ(ShrinkDetail(1.0f, 0.5f, 0.5f), 0.75f);
  EXPECT_EQ(ShrinkDetail(-1.0f, 0.5f, 0.5f), -0.75f);
  // r = 1 keeps every detail.
  EXPECT_EQ(ShrinkDetail(0.3f, 0.5f, 1.0f), 0.3f);
  // The shift is t * (1 - r), which is zero at r = 1, so details beyond the threshold stay exact
  // as well.
  EXPECT_EQ(ShrinkDetail(-0.9f, 0.5f, 1.0f), -0.9f);
}

TEST(ShrinkForLevel, HighForLevelsZeroAndOneMidForTwoAndThreeLowForFour) {
  PlaneFilterParameters p;
  p.noiseHigh = 20;
  p.noiseMid = 40;
  p.noiseLow = 60;
  p.reductionHigh = 10;
  p.reductionMid = 50;
  p.reductionLow = 100;
  // k grows linearly with the noise setting, 0.15 per unit: 20 gives 3 and 60 gives 9. r is the
  // share of a detail that is kept, 1 - reduction / 100, so 10 gives 0.9 and 100 gives 0. Three
  // different settings make a level that reads the wrong band visible.
  const float k[5] = {3.0f, 3.0f, 6.0f, 6.0f, 9.0f};
  const float r[5] = {0.9f, 0.9f, 0.5f, 0.5f, 0.0f};
  for (int level = 0; level < 5; ++level) {
    const LevelShrink shrink = ShrinkForLevel(p, level);
    EXPECT_FLOAT_EQ(shrink.k, k[level]) << level;
    EXPECT_NEAR(shrink.r, r[level], 1e-6f) << level;
  }
}

TEST(MeasureNoise, CountsOnlyDetailsStrictlyInsideTheThresholdPerBand) {
  // One row per situation; threshold 0.5.
  const unsigned width = 4, height = 3;
  const float smooth[] = {0.9f, 0.6f, 0.3f, 0.1f,    // bands 0, 1, 2, 3
                          0.9f, 0.9f, 0.0f, -0.1f,   // band 0 twice, no band twice
                          0.1f, 0.1f, 0.1f, 0.1f};   // band 3
  const float detail[] = {0.25f, -0.25f, 0.125f, 0.375f,
                          0.5f, -0.5f, 0.25f, 0.25f,  // on the bounds: not counted
                          -0.125f, 0.49f, 7.0f, 0.0f};
  // The smooth plane picks the band of a pixel and the detail plane supplies the value. A pixel
  // counts only if it has a band and its detail is below the threshold in magnitude, so the two
  // 0.25 details over smooth values 0 and -0.1 are left out.
  const BandStatistics stats = MultiScalePlaneFilter::MeasureNoise(detail, smooth, width, height,
                                                                   0.5f);
  EXPECT_EQ(stats.count[0], 1u);
  EXPECT_EQ(stats.count[1], 1u);
  EXPECT_EQ(stats.count[2], 1u);
  // A zero detail raises the count but adds nothing to the sum, which lowers the resulting sigma.
  // The 7.0 in the same row is too large to count.
  EXPECT_EQ(stats.count[3], 4u);  // 0.375, -0.125, 0.49 and 0
  EXPECT_DOUBLE_EQ(stats.sum[0], 0.0625);
  EXPECT_DOUBLE_EQ(stats.sum[1], 0.0625);
  EXPECT_DOUBLE_EQ(stats.sum[2], 0.015625);
  // 0.49 has no exact binary form, so its square is taken in single precision and only then
  // widened for the sum.
  EXPECT_DOUBLE_EQ(stats.sum[3], 0.140625 + 0.015625 + double(0.49f * 0.49f));

  float sigma[kBandCount];
  stats.Sigmas(sigma);
  // The divisor is the count plus one: band 0 has one sample and divides by 2, band 3 has four and
  // divides by 5.
  EXPECT_FLOAT_EQ(sigma[0], std::sqrt(0.0625f / 2));
  EXPECT_FLOAT_EQ(sigma[3], float(std::sqrt(stats.sum[3] / 5)));

  // Pixels in no band share the darkest band's threshold.
  const BandThresholds thresholds = ThresholdsFor(sigma, 2.0f);
  EXPECT_FLOAT_EQ(thresholds.t[0], 2.0f * sigma[0]);
  // kNoBand is itself an index into t, so a threshold can be looked up for every pixel without a
  // special case.
  EXPECT_EQ(thresholds.t[kNoBand], thresholds.t[3]);
}

TEST(MeasureNoise, BandWithoutSamplesHasSigmaZero) {
  const float smooth[] = {0.9f, 0.9f};
  const float detail[] = {0.7f, -0.9f};
  // Both details lie outside the threshold, so even band 0 stays empty. The extra one in the
  // divisor then gives sqrt(0 / 1) = 0 and not a division of zero by zero.
  const BandStatistics stats = MultiScalePlaneFilter::MeasureNoise(detail, smooth, 2, 1, 0.5f);
  float sigma[kBandCount];
  stats.Sigmas(sigma);
  for (int g = 0; g < kBandCount; ++g) EXPECT_EQ(sigma[g], 0.0f) << g;
}

TEST(SmoothLevel, MedianOfNineOnAThreeByThreePlaneIsTheMiddleValueEverywhere) {
  // Every pixel of a 3x3 plane sees all nine pixels through the shifted
  // window, so every output is the median.
  const float plane[9] = {0.9f, 0.1f, 0.4f, 0.7f, 0.3f, 0.8f, 0.2f, 0.6f, 0.5f};
  // Levels 0 and 1 take the median. The level selects the method and the step before it sets the
  // sample distance, so a 3x3 plane with step 1 is enough here.
  for (int level = 0; level < 2; ++level) {
    float out[9];
    MultiScalePlaneFilter::SmoothLevel(plane, out, 3, 3, 1, level, true, false);
    for (float v : out) EXPECT_EQ(v, 0.5f) << level;
  }
}

TEST(SmoothLevel, EdgeWeightedMeanFavoursSamplesCloseToThePixel) {
  // All 0.5 but the centre 0.7. A 0.5 pixel: seven weights 1 and one 0.8,
  // (0.5 + 7*0.5 + 0.8*0.7) / 8.8. The centre: eight weights 0.8,
  // (0.7 + 8*0.8*0.5) / 7.4.
  float plane[9];
  for (float& v : plane) v = 0.5f;
  plane[4] = 0.7f;
  // Luma and chroma planes must give the same weighted mean at this level.
  for (bool luma : {true, false}) {
    float out[9];
    MultiScalePlaneFilter::SmoothLevel(plane, out, 3, 3, 1, 2, luma, !luma);
    // The pixel itself weighs 1 and the centre, 0.2 away, weighs 0.8: 0.5 + 3.5 + 0.56 = 4.56 over
    // 1 + 7 + 0.8 = 8.8, about 0.518. A median would give 0.5 here, so the test also tells the two
    // methods apart.
    EXPECT_NEAR(out[0], 4.56f / 8.8f, 1e-6f);
    EXPECT_NEAR(out[8], 4.56f / 8.8f, 1e-6f);
    // Seen from the centre all eight neighbours are 0.2 away: 0.7 + 3.2 = 3.9 over 1 + 6.4 = 7.4.
    EXPECT_NEAR(out[4], 3.9f / 7.4f, 1e-6f);
  }
}

TEST(SmoothLevel, LeftBorderAtLevelFourReadsColumnsZeroSixteenAndThirtyTwo) {
  const unsigned size = 48;
  // The narrowed range keeps a sample between 0 and 1 after the 0.05 added below.
  std::vector<float> plane = RandomPlane(size, size, 3, 0.2f, 0.8f);
  std::vector<float> out(plane.size()), changed(plane.size());
  const std::size_t probe = 24 * size + 0;  // rows 8, 24, 40; columns 0, 16, 32
  MultiScalePlaneFilter::SmoothLevel(plane.data(), out.data(), size, size, 16, 4, true, false);

  // Changing every other column leaves the probe unchanged.
  std::vector<float> other = plane;
  for (unsigned y = 0; y < size; ++y)
    for (unsigned x = 0; x < size; ++x)
      if (x != 0 && x != 16 && x != 32) other[y * size + x] = 0.5f;
  MultiScalePlaneFilter::SmoothLevel(other.data(), changed.data(), size, size, 16, 4, true, false);
  // Compared bit for bit: with the nine samples untouched, the same arithmetic runs on the same
  // inputs.
  EXPECT_EQ(changed[probe], out[probe]);

  // Changing any of the nine samples changes it.
  for (unsigned column : {0u, 16u, 32u}) {
    for (unsigned row : {8u, 24u, 40u}) {
      // A fresh copy each time, so exactly one sample differs from the original plane and each of
      // the nine is shown to matter by itself.
      std::vector<float> moved = plane;
      moved[row * size + column] += 0.05f;
      MultiScalePlaneFilter::SmoothLevel(moved.data(), changed.data(), size, size, 16, 4, true,
                                         false);
      EXPECT_NE(changed[probe], out[probe]) << column << "," << row;
    }
  }
}

TEST(MultiScalePlaneFilter, ConstantPlaneComesBackUnchanged) {
  for (float value : {0.0f, 17.0f, 128.0f, 128.5f, 200.25f, 255.0f}) {
    for (bool luma : {true, false}) {
      const std::vector<float> plane(64 * 50, value);
      // A constant plane has no detail at any level, so there is nothing to shrink, even at strong
      // settings. A null reporter is accepted and simply means no progress. Both sides are at
      // least 48, three times the coarsest step of 16, so no window has to be clamped.
      const FloatPlane out =
          MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), 64, 50, Parameters(40, 90, luma));
      ASSERT_TRUE(out);
      for (std::size_t i = 0; i < plane.size(); ++i) ASSERT_NEAR(out[i], value, 1e-4f) << value;
    }
  }
}

TEST(MultiScalePlaneFilter, NeutralParametersGiveTheInputBack) {
  const std::vector<float> plane = RandomPlane(61, 53, 11);
  // Two independent ways to switch the filter off. Noise 0 makes k and with it each threshold
  // zero, so details move by nothing although r is 0. Reduction 0 makes r = 1, which keeps each
  // detail whatever its threshold is.
  for (const PlaneFilterParameters& p : {Parameters(0, 100, true), Parameters(100, 0, true),
                                         Parameters(0, 100, false), Parameters(100, 0, false)}) {
    const FloatPlane out = MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), 61, 53, p);
    ASSERT_TRUE(out);
    // The tolerance covers the rounding of splitting the plane into levels and adding them up
    // again.
    for (std::size_t i = 0; i < plane.size(); ++i) ASSERT_NEAR(out[i], plane[i], 2e-4f) << i;
  }
}

TEST(MultiScalePlaneFilter, StrongSettingsFlattenNoiseOnAFlatArea) {
  // A flat grey with small noise: the filtered plane is much closer to the
  // grey than the noisy one.
  std::mt19937 generator(5);
  std::normal_distribution<float> noise(0.0f, 4.0f);
  std::vector<float> plane(80 * 80);
  for (float& v : plane) v = 120.0f + noise(generator);
  // Noise 30 means k = 4.5 and reduction 100 means r = 0, so details up to 4.5 sigma vanish
  // entirely.
  const FloatPlane out =
      MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), 80, 80, Parameters(30, 100, true));
  ASSERT_TRUE(out);
  double before = 0, after = 0;
  for (std::size_t i = 0; i < plane.size(); ++i) {
    before += (plane[i] - 120.0) * (plane[i] - 120.0);
    after += (out[i] - 120.0) * (out[i] - 120.0);
  }
  // The sums are of squared deviations, so a quarter means the typical deviation is at least
  // halved.
  EXPECT_LT(after, before / 4);
}

TEST(MultiScalePlaneFilter, OnlyTheLumaPlaneUsesTheLowParameters) {
  // Levels 3 and 4 (the low band's) run for Y only.
  const std::vector<float> plane = RandomPlane(64, 64, 9);
  for (bool luma : {true, false}) {
    // The two parameter sets differ in the low fields alone, from no effect at 0 to full effect at
    // 100. The mid and high bands still filter in both, so an equal result can't come from an idle
    // engine.
    PlaneFilterParameters without = Parameters(30, 80, luma);
    without.noiseLow = 0;
    without.reductionLow = 0;
    PlaneFilterParameters with = without;
    with.noiseLow = 100;
    with.reductionLow = 100;
    const MultiScalePlaneFilter engine(nullptr, 0, 33);
    const FloatPlane a = engine.Apply(plane.data(), 64, 64, without);
    const FloatPlane b = engine.Apply(plane.data(), 64, 64, with);
    ASSERT_TRUE(a && b);
    // Chroma planes must match bit for bit, while luma planes must differ somewhere.
    EXPECT_EQ(std::equal(a.get(), a.get() + plane.size(), b.get()), !luma);
  }
}

TEST(MultiScalePlaneFilter, ChromaPlaneReportsAllFiveLevels) {
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  const std::vector<float> plane = RandomPlane(50, 50, 2);
  ASSERT_TRUE(MultiScalePlaneFilter(&reporter, 33, 67).Apply(plane.data(), 50, 50,
                                                             Parameters(20, 50, false)));
  // The low parameters don't affect a chroma plane, yet its progress still steps through all five
  // levels and doesn't stop short of the next plane's range.
  EXPECT_EQ(sink.reports(), (std::vector<int>{33, 39, 46, 53, 60}));
}

TEST(MultiScalePlaneFilter, AbortAtTheFirstReportGivesNull) {
  testsupport::RecordingSink sink(1);
  ProgressReporter reporter(&sink);
  const std::vector<float> plane = RandomPlane(50, 50, 2);
  // The sink asks to stop at its first report. Apply then returns no plane at all, not a partly
  // filtered one, and reports nothing further.
  EXPECT_FALSE(MultiScalePlaneFilter(&reporter, 0, 33).Apply(plane.data(), 50, 50,
                                                             Parameters(20, 50, true)));
  EXPECT_EQ(sink.reports(), (std::vector<int>{0}));
}

TEST(MultiScalePlaneFilter, PlaneWithoutChannelSwitchIsRejected) {
  const std::vector<float> plane(50 * 50, 10.0f);
  PlaneFilterParameters p = Parameters(20, 50, true);
  // Parameters has already left isChroma false, so now neither switch is set. The engine returns
  // null and doesn't fall back to one of the two plane kinds.
  p.isLuma = false;
  EXPECT_FALSE(MultiScalePlaneFilter(nullptr, 0, 33).Apply(plane.data(), 50, 50, p));
}

TEST(MultiScalePlaneFilter, TinyPlanesStayInsideAndKeepConstants) {
  const struct {
    // 47 is one short of the 48 that three samples at step 16 need, so the widest window starts to
    // be clamped there. On a single pixel all nine samples are the same one.
    unsigned width, height;
  } sizes[] = {{1, 1}, {2, 2}, {1, 100}, {100, 1}, {3, 3}, {11, 13}, {47, 47}};
  for (const auto& size : sizes) {
    for (bool luma : {true, false}) {
      const std::vector<float> flat(std::size_t(size.width) * size.height, 77.0f);
      const FloatPlane out = MultiScalePlaneFilter(nullptr, 0, 33).Apply(
          flat.data(), size.width, size.height, Parameters(50, 100, luma));
      ASSERT_TRUE(out);
      for (std::size_t i = 0; i < flat.size(); ++i)
        ASSERT_NEAR(out[i], 77.0f, 1e-4f) << size.width << "x" << size.height;

      const std::vector<float> noisy = RandomPlane(size.width, size.height, size.width);
      const FloatPlane filtered = MultiScalePlaneFilter(nullptr, 0, 33).Apply(
          noisy.data(), size.width, size.height, Parameters(50, 100, luma));
      ASSERT_TRUE(filtered);
      for (std::size_t i = 0; i < noisy.size(); ++i) {
        ASSERT_TRUE(std::isfinite(filtered[i]));
        // Details are shrunk by different amounts per level, so the sum may leave the input range
        // of 0 to 255 slightly; one unit of leeway on each side allows for that.
        ASSERT_GE(filtered[i], -1.0f);
        ASSERT_LE(filtered[i], 256.0f);
      }
    }
  }
}

}  // namespace
