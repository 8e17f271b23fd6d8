// The Standard Filter as its callers see it: parameters, the choice between
// the CPU engine and the GPU path, progress and abort, and what it does to
// real and synthetic images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "filters/colorspace.h"
#include "filters/gpupath.h"
#include "filters/hugepages.h"
#include "filters/planeset.h"
#include "filters/progress.h"
#include "filters/standardfilter.h"
#include "support/testsupport.h"

namespace {

using testsupport::RgbImage;

// With all sliders of a kind equal, the geometric mean of channel and band is that same value:
// Simple(15, 80) gives noise 15 and reduction 80 in each band of each plane.
FilterSettings Simple(int noise, int reduction) {
  FilterSettings settings;
  settings.SetAllNoiseLevels(noise);
  settings.SetAllReductionAmounts(reduction);
  return settings;
}

// The samples are independent, so neighbouring pixels have nothing in common. A fixed seed gives
// the same image again, which lets tests be repeated.
RgbImage RandomImage(unsigned width, unsigned height, unsigned seed) {
  // The black image only supplies the size; all its samples are overwritten below.
  RgbImage image = testsupport::Uniform(width, height, 0, 0, 0);
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> sample(0, 255);
  for (auto& v : image.pixels) v = static_cast<std::uint8_t>(sample(generator));
  return image;
}

// The image taken to Y, Cr, Cb and straight back: what the filter gives
// when it changes no detail.
RgbImage RoundTrip(const RgbImage& image) {
  // The planes stay in floating point between the two conversions, but the way back to bytes can
  // still alter a sample. That is why tests compare with this result and not with the input.
  const std::size_t count = PixelCount(image.width, image.height);
  std::vector<float> y(count), cr(count), cb(count);
  RgbToYCrCb(image.data(), y.data(), cr.data(), cb.data(), image.width, image.height);
  // The copy brings the right size along; its pixels are then replaced.
  RgbImage back = image;
  YCrCbToRgb(back.data(), y.data(), cr.data(), cb.data(), image.width, image.height);
  return back;
}

// The actual buffer must hold at least as many bytes as expected has samples. An empty expected
// image gives 0 and would pass as equal, so callers make sure that a photo crop is not empty.
int LargestDifference(const RgbImage& expected, const std::uint8_t* actual) {
  int largest = 0;
  for (std::size_t i = 0; i < expected.pixels.size(); ++i)
    largest = std::max(largest, std::abs(int(expected.pixels[i]) - int(actual[i])));
  return largest;
}

// ASSERT macros need a void function, so a photograph that is too small is recorded with EXPECT
// and answered with an empty image. Callers have to check for that before they use the pixels. A
// crop of 512x512 needs at least 1212x912.
RgbImage PhotoCrop(unsigned width, unsigned height) {
  static const RgbImage photo = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  EXPECT_GE(photo.width, 700u + width);
  EXPECT_GE(photo.height, 400u + height);
  if (photo.width < 700 + width || photo.height < 400 + height) return RgbImage{};
  return testsupport::Crop(photo, 700, 400, width, height);
}

// ---------------------------------------------------------------- parameters

TEST(MakePlaneParameters, TruncatedGeometricMeanOfChannelAndBand) {
  // Worked cases: 30 and 40 give the root of 1200, 34.6, cut to 34; 99 and 100 give 99.5, cut to
  // 99. Rounding would make these 35 and 99 or 100. Out of range, 150 with 100 must give 100 and
  // not 122, and -5 must give 0.
  const struct {
    int channel, band, expected;
  } cases[] = {{100, 100, 100}, {100, 25, 50}, {30, 40, 34}, {0, 100, 0}, {100, 0, 0},
               {1, 1, 1},       {99, 100, 99}, {15, 15, 15}, {2, 3, 2},   {150, 100, 100},
               {-5, 100, 0}};
  for (const auto& k : cases) {
    FilterSettings settings;
    // The same pair goes into a noise and a reduction slider, for different channels and bands, so
    // one table checks both kinds.
    settings.noiseLevelY = k.channel;
    settings.noiseLevelHigh = k.band;
    settings.reductionAmountCb = k.channel;
    settings.reductionAmountLow = k.band;
    EXPECT_EQ(MakePlaneParameters(settings, YCrCbChannel::Y).noiseHigh, k.expected)
        << k.channel << " & " << k.band;
    EXPECT_EQ(MakePlaneParameters(settings, YCrCbChannel::Cb).reductionLow, k.expected)
        << k.channel << " & " << k.band;
  }
}

// The roots are 2, 3, 4 for the noise bands high, mid, low and 1, 2, 3 for Y, Cr, Cb; for the
// reduction they are 5, 6, 7 and 8, 9, 10. Within a channel the six products differ, so a swapped
// band shows.
FilterSettings DistinctSliders() {
  // Squares, so each parameter is an exact product of two roots.
  FilterSettings s;
  s.noiseLevelHigh = 4;
  s.noiseLevelMid = 9;
  s.noiseLevelLow = 16;
  s.noiseLevelY = 1;
  s.noiseLevelCr = 4;
  s.noiseLevelCb = 9;
  s.reductionAmountHigh = 25;
  s.reductionAmountMid = 36;
  s.reductionAmountLow = 49;
  s.reductionAmountY = 64;
  s.reductionAmountCr = 81;
  s.reductionAmountCb = 100;
  return s;
}

// The expected values are products of roots: Cr noiseHigh is the root of 4 * 4, so 2 * 2 = 4, and
// Cb reductionLow the root of 100 * 49, so 10 * 7 = 70.
TEST(MakePlaneParameters, EachFieldComesFromItsChannelAndBand) {
  const FilterSettings s = DistinctSliders();
  const struct {
    YCrCbChannel channel;
    int root;
    int reductionRoot;
  } channels[] = {{YCrCbChannel::Y, 1, 8}, {YCrCbChannel::Cr, 2, 9}, {YCrCbChannel::Cb, 3, 10}};
  for (const auto& c : channels) {
    const PlaneFilterParameters p = MakePlaneParameters(s, c.channel);
    EXPECT_EQ(p.noiseHigh, c.root * 2);
    EXPECT_EQ(p.noiseMid, c.root * 3);
    EXPECT_EQ(p.noiseLow, c.root * 4);
    EXPECT_EQ(p.reductionHigh, c.reductionRoot * 5);
    EXPECT_EQ(p.reductionMid, c.reductionRoot * 6);
    EXPECT_EQ(p.reductionLow, c.reductionRoot * 7);
    EXPECT_EQ(p.isLuma, c.channel == YCrCbChannel::Y);
    EXPECT_EQ(p.isChroma, c.channel != YCrCbChannel::Y);
  }
}

// A value sits at channel * 6, plus 3 for reduction, plus 0, 1 or 2 for low, mid or high. The Cb
// reduction for mid is at 12 + 3 + 1 = 16 and must be 60.
TEST(MakeGpuParameters, ChannelsYCrCbEachNoiseLowMidHighThenReductionLowMidHigh) {
  const GpuFilterParameters gpu = MakeGpuParameters(DistinctSliders());
  const int expected[18] = {4,  3,  2,  56, 48, 40,   // Y
                            8,  6,  4,  63, 54, 45,   // Cr
                            12, 9,  6,  70, 60, 50};  // Cb
  for (int i = 0; i < 18; ++i) EXPECT_EQ(gpu.values[i], expected[i]) << i;
}

// ---------------------------------------------------------------- GPU choice

class FakeGpuPath : public StandardFilterGpuPath {
 public:
  explicit FakeGpuPath(bool fails) : fails_(fails) {}
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  const GpuFilterParameters& parameters, ProgressReporter* reporter) override {
    // The call is recorded before the failure is decided, so a failing run is counted as well.
    ++calls;
    lastRgb = rgb;
    // The reporter is only remembered and not called. Any report that a test then finds in its
    // sink was made by StandardFilter::Apply itself.
    lastReporter = reporter;
    lastParameters = parameters;
    if (fails_) return nullptr;
    RgbBuffer out = AllocateRgb(width, height);
    // A constant 7 marks the result as the fake's own, so a test can tell it from filtered pixels.
    std::fill(out.get(), out.get() + PixelCount(width, height) * 3, std::uint8_t{7});
    return out;
  }
  // The fields below describe the latest call. The two pointers are kept for comparison and own
  // nothing.
  int calls = 0;
  const std::uint8_t* lastRgb = nullptr;
  ProgressReporter* lastReporter = nullptr;
  GpuFilterParameters lastParameters;

 private:
  bool fails_;
};

// Installs a fake OpenCL object and restores the process-wide GPU state.
class StandardFilterDispatch : public ::testing::Test {
 protected:
  // The test body has ended by now and its fake is gone, so the global pointer must be cleared
  // before another test filters with the GPU enabled. The pointer is only overwritten here, not
  // followed.
  void TearDown() override {
    openClFilter.store(nullptr);
    gpuEnabled.store(false);
    gpuDeviceReady.store(false);
  }
  // The fake stays the caller's and must outlive each filter call made while it is installed. Null
  // is allowed and stands for a missing OpenCL object.
  void Install(FakeGpuPath* fake, bool enabled, bool ready) {
    openClFilter.store(fake);
    gpuEnabled.store(enabled);
    gpuDeviceReady.store(ready);
  }
};

TEST_F(StandardFilterDispatch, GpuRunsOnlyWhenEnabledReadyAndNotForcedToCpu) {
  const RgbImage image = RandomImage(48, 48, 1);
  const FilterSettings settings = Simple(15, 80);
  const struct {
    bool enabled, ready, forceCpu, gpu;
  } cases[] = {{true, true, false, true},   {true, true, true, false},
               {true, false, false, false}, {false, true, false, false},
               {false, false, false, false}};
  for (const auto& k : cases) {
    // Each case has a new fake, so its call count starts at 0. The global pointer is replaced by
    // Install before the next filter call.
    FakeGpuPath fake(false);
    Install(&fake, k.enabled, k.ready);
    testsupport::RecordingSink sink;
    ProgressReporter reporter(&sink);
    const RgbBuffer out =
        StandardFilter::Apply(image.data(), 48, 48, k.forceCpu, &reporter, settings);
    ASSERT_TRUE(out);
    EXPECT_EQ(fake.calls, k.gpu ? 1 : 0);
    if (k.gpu) {
      EXPECT_EQ(out[0], 7);  // the fake's result, handed back unchanged
      EXPECT_EQ(fake.lastRgb, image.data());
      EXPECT_EQ(fake.lastReporter, &reporter);
      const GpuFilterParameters expected = MakeGpuParameters(settings);
      // The parameters are compared as all 18 integers, so the GPU path gets exactly what
      // MakeGpuParameters yields for these settings.
      EXPECT_TRUE(std::equal(expected.values, expected.values + 18, fake.lastParameters.values));
      EXPECT_TRUE(sink.reports().empty());  // no final 100 of its own
    } else {
      // Sixteen reports are the mark of a full CPU run; a call count of 0 alone would not show
      // that the CPU engine did the work.
      EXPECT_EQ(sink.reports().size(), 16u);
    }
  }
}

// A null from the GPU path goes straight to the caller. The empty report list shows that no CPU
// run followed, since that would have reported at least its first 0.
TEST_F(StandardFilterDispatch, FailedGpuRunGivesNullWithoutCpuRetry) {
  FakeGpuPath fake(true);
  Install(&fake, true, true);
  const RgbImage image = RandomImage(48, 48, 1);
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  EXPECT_FALSE(StandardFilter::Apply(image.data(), 48, 48, false, &reporter, Simple(15, 80)));
  EXPECT_EQ(fake.calls, 1);
  EXPECT_TRUE(sink.reports().empty());
}

// Both flags are set but there is nothing to call, so Apply has to test the pointer as well and
// fall back to the CPU.
TEST_F(StandardFilterDispatch, EnabledAndReadyWithoutAnOpenClObjectRunsOnTheCpu) {
  Install(nullptr, true, true);
  const RgbImage image = RandomImage(48, 48, 1);
  EXPECT_TRUE(StandardFilter::Apply(image.data(), 48, 48, false, nullptr, Simple(15, 80)));
}

// ---------------------------------------------------------- progress, abort

TEST(StandardFilterProgress, ReportsSixteenValuesInOrder) {
  const RgbImage image = RandomImage(64, 48, 2);
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  ASSERT_TRUE(StandardFilter::Apply(image.data(), 64, 48, true, &reporter, Simple(15, 80)));
  // Three planes make five reports each, and a single 100 ends the run. The numbers are cut, not
  // rounded: a plane spanning 0 to 33 moves in steps of 6.6 and gives 0, 6, 13, 19, 26, and the
  // next one begins at 33.
  EXPECT_EQ(sink.reports(), (std::vector<int>{0, 6, 13, 19, 26, 33, 39, 46, 53, 60, 67, 73, 79,
                                              86, 92, 100}));
}

TEST(StandardFilterProgress, AbortAtAnyLevelGivesNullAndStopsThere) {
  // The answer to the final 100 is not looked at: the image is finished.
  const RgbImage image = RandomImage(64, 48, 2);
  // With call = 7 the run stops at the value 39, within the second plane, and gives null. Seven
  // recorded reports show that nothing was reported after the stop.
  for (int call = 1; call <= 16; ++call) {
    testsupport::RecordingSink sink(call);
    ProgressReporter reporter(&sink);
    const RgbBuffer out =
        StandardFilter::Apply(image.data(), 64, 48, true, &reporter, Simple(15, 80));
    EXPECT_EQ(static_cast<bool>(out), call == 16) << call;
    EXPECT_EQ(sink.reports().size(), static_cast<std::size_t>(call)) << call;
  }
}

// A null reporter is a valid argument and means that nobody can stop the run, so a result is
// expected.
TEST(StandardFilterProgress, WithoutReporterRunsToTheEnd) {
  const RgbImage image = RandomImage(64, 48, 2);
  EXPECT_TRUE(StandardFilter::Apply(image.data(), 64, 48, true, nullptr, Simple(15, 80)));
}

// ------------------------------------------------------------------- images

TEST(StandardFilterImage, NeutralSettingsGiveThePlainRoundTrip) {
  const RgbImage photo = PhotoCrop(96, 80);
  ASSERT_FALSE(photo.pixels.empty());
  const RgbImage noisy = testsupport::AddGaussianNoise(photo, 12.0);
  const RgbImage expected = RoundTrip(noisy);
  // A 0 in either kind is enough: the geometric mean of zeros is 0 in each band, and with no noise
  // level or no reduction no detail may change, however high the other value is.
  for (const FilterSettings& settings : {Simple(0, 80), Simple(0, 100), Simple(15, 0),
                                         Simple(100, 0), Simple(0, 0)}) {
    const RgbBuffer out = StandardFilter::Apply(noisy.data(), 96, 80, true, nullptr, settings);
    ASSERT_TRUE(out);
    // One step is allowed because the filter works in floating point, and a tiny rounding error
    // can push a sample across the boundary between two byte values.
    EXPECT_LE(LargestDifference(expected, out.get()), 1);
  }
}

// A uniform plane has no detail to reduce, so even strong settings must give the round trip
// exactly, with no tolerance. The last two colours are not grey and so carry chroma too.
TEST(StandardFilterImage, UniformImageEqualsItsRoundTrip) {
  const struct {
    std::uint8_t r, g, b;
  } colours[] = {{128, 128, 128}, {0, 0, 0}, {255, 255, 255}, {37, 37, 37},
                 {200, 30, 90},   {12, 250, 3}};
  for (const auto& c : colours) {
    const RgbImage image = testsupport::Uniform(60, 52, c.r, c.g, c.b);
    const RgbBuffer out = StandardFilter::Apply(image.data(), 60, 52, true, nullptr,
                                                Simple(60, 100));
    ASSERT_TRUE(out);
    EXPECT_EQ(LargestDifference(RoundTrip(image), out.get()), 0)
        << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // A grey that survives the round trip comes back unchanged.
  const RgbImage grey = testsupport::Uniform(60, 52, 128, 128, 128);
  const RgbBuffer out = StandardFilter::Apply(grey.data(), 60, 52, true, nullptr, Simple(60, 100));
  ASSERT_TRUE(out);
  // The comparison is with the grey itself and not with its round trip, so here the two
  // conversions also have to cancel out.
  EXPECT_EQ(LargestDifference(grey, out.get()), 0);
}

// Each shape is run three ways: flat, noisy with neutral settings, and noisy with strong settings.
// For the last there is no simple expected image, so two runs are compared with each other.
TEST(StandardFilterImage, SmallImagesStayInsideAndGiveSaneResults) {
  const struct {
    unsigned width, height;
  } sizes[] = {{1, 1}, {2, 2}, {47, 47}, {1, 100}, {100, 1}, {5, 3}, {47, 60}};
  for (const auto& size : sizes) {
    const RgbImage flat = testsupport::Uniform(size.width, size.height, 90, 140, 200);
    const RgbBuffer flatOut = StandardFilter::Apply(flat.data(), size.width, size.height, true,
                                                    nullptr, Simple(40, 100));
    ASSERT_TRUE(flatOut);
    EXPECT_EQ(LargestDifference(RoundTrip(flat), flatOut.get()), 0)
        << size.width << "x" << size.height;

    // The seed is the sum of the sides, so a failing shape can be repeated by itself with the same
    // pixels.
    const RgbImage noisy = RandomImage(size.width, size.height, size.width + size.height);
    const RgbBuffer neutral = StandardFilter::Apply(noisy.data(), size.width, size.height, true,
                                                    nullptr, Simple(0, 100));
    ASSERT_TRUE(neutral);
    EXPECT_LE(LargestDifference(RoundTrip(noisy), neutral.get()), 1)
        << size.width << "x" << size.height;

    const RgbBuffer first = StandardFilter::Apply(noisy.data(), size.width, size.height, true,
                                                  nullptr, Simple(40, 100));
    const RgbBuffer second = StandardFilter::Apply(noisy.data(), size.width, size.height, true,
                                                   nullptr, Simple(40, 100));
    ASSERT_TRUE(first && second);
    // Both runs have the same input, so a difference points to something else that got into the
    // result, such as working memory that was read before it was written.
    EXPECT_TRUE(std::equal(first.get(), first.get() + noisy.pixels.size(), second.get()));
  }
}

TEST(StandardFilterImage, InputIsLeftUnchanged) {
  const RgbImage image = RandomImage(50, 50, 4);
  // The copy has its own pixels, so a write through image.data() would not change it as well.
  const RgbImage copy = image;
  ASSERT_TRUE(StandardFilter::Apply(image.data(), 50, 50, true, nullptr, Simple(30, 90)));
  EXPECT_EQ(image.pixels, copy.pixels);
}

// ------------------------------------------------- working planes in memory

RgbBuffer Filtered(const RgbImage& image, const FilterSettings& settings) {
  // Runs on the CPU whatever the GPU flags say and without a reporter. It keeps no state of its
  // own, which lets two threads call it at once below.
  return StandardFilter::Apply(image.data(), image.width, image.height, true, nullptr, settings);
}

// A null on either side counts as different, so two failed runs do not pass as equal. The buffers
// do not know their length; it comes from the image.
bool Same(const RgbBuffer& a, const RgbBuffer& b, const RgbImage& image) {
  return a && b && std::equal(a.get(), a.get() + image.pixels.size(), b.get());
}

TEST(StandardFilterMemory, WorkingPlanesStartOnHugePagesAndNeverOverlap) {
  // 3 << 19 floats are exactly 6 MiB, which 2 MiB pages divide without a rest. One float more
  // spills into a further page, and a count of 1 takes a tiny part of one.
  for (std::size_t count : {std::size_t(1), std::size_t(3) << 19, (std::size_t(3) << 19) + 1}) {
    const std::unique_ptr<PlaneSet> set = PlaneSet::Allocate(count);
    ASSERT_TRUE(set) << count;
    for (int i = 0; i < PlaneSet::kPlanes; ++i) {
      const auto at = reinterpret_cast<std::uintptr_t>(set->plane(i));
      EXPECT_EQ(at % kHugePageBytes, 0u) << count << " plane " << i;
      if (i > 0) {
        // The starts of neighbouring planes must lie at least count floats apart; rounding up to
        // whole pages may make the distance larger.
        EXPECT_GE(at - reinterpret_cast<std::uintptr_t>(set->plane(i - 1)), count * sizeof(float));
      }
    }
    // Every byte of every plane can be written.
    for (int i = 0; i < PlaneSet::kPlanes; ++i) std::fill(set->plane(i), set->plane(i) + count, float(i));
    // The planes are read back only after all of them were filled with their own number. Had a
    // later plane reached into an earlier one, the last float there could hold the wrong number.
    for (int i = 0; i < PlaneSet::kPlanes; ++i) EXPECT_EQ(set->plane(i)[count - 1], float(i));
  }
  // A size whose bytes cannot be counted gives no set rather than a short one.
  EXPECT_FALSE(PlaneSet::Allocate(std::numeric_limits<std::size_t>::max() / 8));
}

// Each image is first filtered alone to get its expected result. The two runs then overlap with
// different images and settings, so any working memory they shared would mix their pixels.
TEST(StandardFilterMemory, ConcurrentRunsDoNotDisturbEachOther) {
  // The preview and a worker may filter at the same time.
  const RgbImage a = RandomImage(1024, 1024, 31);
  const RgbImage b = RandomImage(1024, 1024, 32);
  const RgbBuffer expectedA = Filtered(a, Simple(15, 80));
  const RgbBuffer expectedB = Filtered(b, Simple(30, 60));
  // How the two runs interleave is up to the scheduler, so several rounds give a clash more
  // chances to show.
  for (int round = 0; round < 3; ++round) {
    RgbBuffer gotA, gotB;
    // The lambda writes gotB by reference. The main thread may not read gotB before the join, and
    // the join must come before the end of the round, where gotB goes and a running std::thread
    // would end the program.
    std::thread other([&] { gotB = Filtered(b, Simple(30, 60)); });
    gotA = Filtered(a, Simple(15, 80));
    other.join();
    EXPECT_TRUE(Same(gotA, expectedA, a)) << round;
    EXPECT_TRUE(Same(gotB, expectedB, b)) << round;
  }
}

TEST(StandardFilterImage, RemovesGaussianNoiseFromAPhotograph) {
  const RgbImage clean = PhotoCrop(512, 512);
  ASSERT_FALSE(clean.pixels.empty());
  // The noise has a standard deviation of 15, a mean squared error of about 225 or roughly 24.6
  // dB. The filter below is set to the same noise level.
  const RgbImage noisy = testsupport::AddGaussianNoise(clean, 15.0);
  const RgbBuffer out = StandardFilter::Apply(noisy.data(), 512, 512, true, nullptr,
                                              Simple(15, 80));
  ASSERT_TRUE(out);
  const double before = testsupport::Psnr(clean, noisy);
  const double after = testsupport::Psnr(clean, out.get());
  // The two figures go into GoogleTest's report file even when the test passes, so a slow loss of
  // quality can be followed there.
  RecordProperty("psnr_noisy", std::to_string(before));
  RecordProperty("psnr_filtered", std::to_string(after));
  // A gain of 5 dB means that the mean squared error falls to less than a third, since 10^0.5 is
  // about 3.16.
  EXPECT_GT(after - before, 5.0) << before << " dB -> " << after << " dB";
}

}  // namespace
