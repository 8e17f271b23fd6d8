/*
 * Runs FilterAndAdjust and DeliverInto on small images and compares the resulting bytes. The
 * expected pictures are not stored: they come from the same functions run with other settings or
 * without a reporter, so the tests pin down relations between runs. Cancelling goes through a
 * RecordingSink wrapped in a ProgressReporter, where the sink's number is the report at which it
 * asks to stop. Failure shows as an empty RgbBuffer, which is why the tests check a buffer before
 * they read its bytes.
 */
#include "filters/filterjobs.h"

#include <gtest/gtest.h>

#include <vector>

#include "filters/coloradjustments.h"
#include "support/testsupport.h"

using testsupport::RgbImage;

namespace {

// The photograph is loaded on the first call and kept for later ones; the crop and its noise are
// made anew each time.
RgbImage NoisyCrop(unsigned width = 48, unsigned height = 32) {
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return testsupport::AddGaussianNoise(testsupport::Crop(flower, 900, 600, width, height), 12.0, 7);
}

// Sharpening and brightness are not touched here, so a test that needs them must enable them
// itself.
FilterSettings ModestSettings() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(40);
  settings.SetAllReductionAmounts(70);
  settings.iterativeMaxIterations = 4;
  settings.iterativeSmoothing = 0.5f;
  settings.nlMeansAmount = 30;
  settings.nlMeansSpeed = 7;
  return settings;
}

// The length comes from the image, not the buffer: the buffer must be non-empty and hold as many
// bytes as the image.
std::vector<std::uint8_t> AsVector(const RgbBuffer& buffer, const RgbImage& image) {
  return std::vector<std::uint8_t>(buffer.get(), buffer.get() + image.pixels.size());
}

class CountingPreview : public IterativePreviewSink {
 public:
  void ShowIntermediate(const std::uint8_t*, unsigned width, unsigned height) override {
    ++count;
    lastSize = {width, height};
  }
  int count = 0;
  // Value-initialised to {0, 0}, so a preview that was never called cannot match a real image
  // size.
  std::pair<unsigned, unsigned> lastSize;
};

}  // namespace

TEST(FilterAndAdjust, SharpensOnceAfterTheStandardFilterAndTwiceAfterTheOthers) {
  const RgbImage image = NoisyCrop();
  const struct {
    FilterType type;
    int sharpenings;
  } cases[] = {{FilterType::Standard, 1}, {FilterType::Iterative, 2}, {FilterType::NLMeans, 2}};
  for (const auto& c : cases) {
    FilterSettings plain = ModestSettings();
    FilterSettings sharpened = plain;
    sharpened.sharpenEnabled = true;
    sharpened.sharpenAmount = 60;

    RgbBuffer expected = FilterAndAdjust(c.type, image.data(), image.width, image.height, plain, nullptr);
    ASSERT_TRUE(expected);
    // Copied now because the loop below replaces the buffer.
    const std::vector<std::uint8_t> unsharpened = AsVector(expected, image);
    // Each pass sharpens the output of the one before: one pass for Standard, two for Iterative
    // and NLMeans.
    for (int i = 0; i < c.sharpenings; ++i) {
      // The 60 repeats sharpenAmount above; the two must change together.
      expected = SharpenFilter().Apply(expected.get(), image.width, image.height, 60, 7);
      ASSERT_TRUE(expected);
    }
    const RgbBuffer result =
        FilterAndAdjust(c.type, image.data(), image.width, image.height, sharpened, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(AsVector(result, image), AsVector(expected, image)) << static_cast<int>(c.type);
    // Without this, a sharpening that did nothing would pass the comparison above.
    EXPECT_NE(AsVector(result, image), unsharpened) << "sharpening changed nothing";
  }
}

TEST(FilterAndAdjust, CancelAtTheFirstReportGivesNoImageAndRunsNoAdjustment) {
  const RgbImage image = NoisyCrop();
  FilterSettings settings = ModestSettings();
  settings.brightnessEnabled = true;
  settings.brightnessAmount = 140;
  settings.sharpenEnabled = true;
  settings.sharpenAmount = 50;
  testsupport::RecordingSink sink(1);
  ProgressReporter reporter(&sink);
  const RgbBuffer result =
      FilterAndAdjust(FilterType::Standard, image.data(), image.width, image.height, settings, &reporter);
  EXPECT_FALSE(result);
  // The cancelled report is also the last: nothing later in the job reports again.
  EXPECT_EQ(sink.reports().size(), 1u);
}

TEST(FilterAndAdjust, ACancelledIterativeRunKeepsTheImageReachedAndIsStillAdjusted) {
  const RgbImage image = NoisyCrop();
  FilterSettings settings = ModestSettings();
  settings.iterativeMaxIterations = 10;
  settings.brightnessEnabled = true;
  settings.brightnessAmount = 130;
  // The third report comes before iteration 2: two iterations are done.
  testsupport::RecordingSink sink(3);
  ProgressReporter reporter(&sink);
  const RgbBuffer cancelled =
      FilterAndAdjust(FilterType::Iterative, image.data(), image.width, image.height, settings, &reporter);
  ASSERT_TRUE(cancelled);

  FilterSettings twoIterations = settings;
  // Brightness stays enabled in the copy, so the images match only if the cancelled run was
  // brightened too. Its iterations 0 and 1 equal a full run with a maximum of 2.
  twoIterations.iterativeMaxIterations = 2;
  const RgbBuffer expected =
      FilterAndAdjust(FilterType::Iterative, image.data(), image.width, image.height, twoIterations, nullptr);
  ASSERT_TRUE(expected);
  EXPECT_EQ(AsVector(cancelled, image), AsVector(expected, image));
}

TEST(FilterAndAdjust, TheVellicAveragingFilterRunsToItsEndDespiteACancel) {
  const RgbImage image = NoisyCrop();
  const FilterSettings settings = ModestSettings();
  testsupport::RecordingSink sink(1);
  ProgressReporter reporter(&sink);
  const RgbBuffer cancelled =
      FilterAndAdjust(FilterType::NLMeans, image.data(), image.width, image.height, settings, &reporter);
  const RgbBuffer full =
      FilterAndAdjust(FilterType::NLMeans, image.data(), image.width, image.height, settings, nullptr);
  ASSERT_TRUE(cancelled);
  ASSERT_TRUE(full);
  EXPECT_EQ(AsVector(cancelled, image), AsVector(full, image));
  // The sink asks to stop at 5, yet the later reports still arrive.
  EXPECT_EQ(sink.reports(), (std::vector<int>{5, 33, 66, 100}));
}

TEST(FilterAndAdjust, HandsIterativeIntermediateImagesToThePreview) {
  const RgbImage image = NoisyCrop();
  FilterSettings settings = ModestSettings();
  settings.iterativeMaxIterations = 7;  // iterations 0, 3 and 6
  CountingPreview preview;
  ASSERT_TRUE(FilterAndAdjust(FilterType::Iterative, image.data(), image.width, image.height, settings,
                              nullptr, &preview));
  EXPECT_EQ(preview.count, 3);
  EXPECT_EQ(preview.lastSize, std::make_pair(image.width, image.height));
}

TEST(FilterAndAdjust, TheStackTypeAndEmptyInputGiveNoImage) {
  const RgbImage image = NoisyCrop();
  const FilterSettings settings = ModestSettings();
  // Each call has one unusable argument and otherwise valid ones, so each refusal has a single
  // cause.
  EXPECT_FALSE(FilterAndAdjust(FilterType::Stack, image.data(), image.width, image.height, settings, nullptr));
  EXPECT_FALSE(FilterAndAdjust(FilterType::Standard, nullptr, image.width, image.height, settings, nullptr));
  EXPECT_FALSE(FilterAndAdjust(FilterType::Standard, image.data(), 0, image.height, settings, nullptr));
}

TEST(DeliverInto, WritesExactlyTheImageOrZeroesAndNothingBeyond) {
  const unsigned width = 5;
  const unsigned height = 3;
  const std::size_t bytes = width * height * 3;
  RgbBuffer result = AllocateRgb(width, height);
  // The 45 bytes get the values 1 to 45, never 0 or 0xAB, so copied, zeroed and untouched bytes
  // can be told apart.
  for (std::size_t i = 0; i < bytes; ++i) result[i] = static_cast<std::uint8_t>(i + 1);

  for (const bool withResult : {true, false}) {
    // The 16 extra bytes keep 0xAB unless something writes past the image.
    std::vector<std::uint8_t> destination(bytes + 16, 0xAB);
    const RgbBuffer none;
    // Both arms are lvalues, so the conditional passes a reference and copies no buffer. The
    // return value tells whether there was an image; without one the 45 bytes must be zeroed.
    EXPECT_EQ(DeliverInto(withResult ? result : none, destination.data(), width, height), withResult);
    for (std::size_t i = 0; i < bytes; ++i) {
      ASSERT_EQ(destination[i], withResult ? result[i] : 0) << i;
    }
    for (std::size_t i = bytes; i < destination.size(); ++i) ASSERT_EQ(destination[i], 0xAB) << i;
  }
}
