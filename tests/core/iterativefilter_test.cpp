#include "filters/iterativefilter.h"
#include "filters/parallelism.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/testsupport.h"

namespace {

using testsupport::RecordingSink;
using testsupport::RgbImage;

// Keeps a copy of every intermediate image it is shown.
class RecordingPreview : public IterativePreviewSink {
 public:
  void ShowIntermediate(const std::uint8_t* rgb, unsigned width, unsigned height) override {
    images.push_back(testsupport::FromBuffer(rgb, width, height));
  }
  std::vector<RgbImage> images;
};

RgbImage Filter(const RgbImage& input, std::uint32_t iterations, float smoothing,
                IterativeEngine engine = IterativeEngine::Fast, ProgressSink* sink = nullptr,
                IterativePreviewSink* preview = nullptr) {
  IterativeFilter filter(preview);
  filter.SetParameters(iterations, smoothing);
  filter.SetEngine(engine);
  ProgressReporter reporter(sink);
  RgbBuffer result =
      filter.Apply(input.data(), input.width, input.height, sink ? &reporter : nullptr);
  EXPECT_TRUE(result) << "no result for " << input.width << "x" << input.height;
  if (!result) return RgbImage();
  return testsupport::FromBuffer(result.get(), input.width, input.height);
}

RgbImage RandomImage(unsigned width, unsigned height, unsigned seed, int low = 0, int high = 255) {
  RgbImage image = testsupport::Uniform(width, height, 0, 0, 0);
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> sample(low, high);
  for (auto& value : image.pixels) value = static_cast<std::uint8_t>(sample(generator));
  return image;
}

// Salt and pepper: a fraction of the pixels turned fully white or black.
RgbImage AddSaltAndPepper(const RgbImage& image, double fraction, unsigned seed) {
  RgbImage noisy = image;
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (std::size_t i = 0; i < noisy.pixels.size(); i += 3) {
    const double draw = chance(generator);
    if (draw >= fraction) continue;
    const std::uint8_t value = draw < fraction / 2 ? 0 : 255;
    noisy.pixels[i] = noisy.pixels[i + 1] = noisy.pixels[i + 2] = value;
  }
  return noisy;
}

RgbImage FlowerCrop(unsigned width, unsigned height) {
  const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  EXPECT_GT(flower.width, 0u) << "the flower photograph could not be loaded";
  if (flower.width == 0) return RgbImage();
  return testsupport::Crop(flower, 1000, 600, width, height);
}

class IterativeFilterEngines : public ::testing::TestWithParam<IterativeEngine> {};

TEST_P(IterativeFilterEngines, ZeroIterationsReturnTheInputAndReportOnlyTheEnd) {
  const RgbImage input = RandomImage(13, 9, 1);
  RecordingSink sink;
  RecordingPreview preview;
  EXPECT_EQ(Filter(input, 0, 0.5f, GetParam(), &sink, &preview).pixels, input.pixels);
  EXPECT_EQ(sink.reports(), std::vector<int>{100});
  EXPECT_TRUE(preview.images.empty());
}

TEST_P(IterativeFilterEngines, CancelAtTheFirstReportReturnsTheInput) {
  const RgbImage input = RandomImage(13, 9, 2);
  RecordingSink sink(1);
  RecordingPreview preview;
  EXPECT_EQ(Filter(input, 50, 0.5f, GetParam(), &sink, &preview).pixels, input.pixels);
  EXPECT_EQ(sink.reports(), (std::vector<int>{0, 100}));
  EXPECT_TRUE(preview.images.empty());
}

// A cancel keeps the iterations completed so far: cancelling at the report
// before iteration 3 gives what a run of exactly 3 iterations gives.
TEST_P(IterativeFilterEngines, CancelKeepsTheImageReachedSoFar) {
  const RgbImage input = RandomImage(21, 17, 3);
  RecordingSink sink(4);
  const RgbImage cancelled = Filter(input, 10, 0.5f, GetParam(), &sink);
  EXPECT_EQ(sink.reports(), (std::vector<int>{0, 10, 20, 30, 100}));
  const RgbImage three = Filter(input, 3, 0.5f, GetParam());
  EXPECT_EQ(cancelled.pixels, three.pixels);
  EXPECT_NE(cancelled.pixels, input.pixels);
}

// Progress once per iteration, then 100; an intermediate image after the
// steps of iterations 0, 3, ..., 48, each the image reached at that point.
TEST_P(IterativeFilterEngines, FiftyIterationsReportEveryIterationAndShowSeventeenImages) {
  const RgbImage input = RandomImage(12, 10, 4);
  RecordingSink sink;
  RecordingPreview preview;
  const RgbImage result = Filter(input, 50, 0.5f, GetParam(), &sink, &preview);
  std::vector<int> expected;
  for (int percent = 0; percent < 100; percent += 2) expected.push_back(percent);
  expected.push_back(100);
  EXPECT_EQ(sink.reports(), expected);
  ASSERT_EQ(preview.images.size(), 17u);
  EXPECT_EQ(preview.images.front().pixels, Filter(input, 1, 0.5f, GetParam()).pixels);
  EXPECT_EQ(preview.images[1].pixels, Filter(input, 4, 0.5f, GetParam()).pixels);
  EXPECT_EQ(preview.images.back().pixels, Filter(input, 49, 0.5f, GetParam()).pixels);
  EXPECT_EQ(preview.images.back().width, 12u);
  EXPECT_EQ(preview.images.back().height, 10u);
}

TEST_P(IterativeFilterEngines, UniformImageIsUnchanged) {
  const RgbImage input = testsupport::Uniform(19, 11, 30, 140, 250);
  IterativeFilter filter;
  filter.SetParameters(5, 0.5f);
  filter.SetEngine(GetParam());
  RgbBuffer result = filter.Apply(input.data(), input.width, input.height, nullptr);
  ASSERT_TRUE(result);
  EXPECT_EQ(testsupport::FromBuffer(result.get(), 19, 11).pixels, input.pixels);
  EXPECT_EQ(filter.LastStep(), 0.0f);
}

// Every sample stays within the smallest and largest input byte over R, G
// and B together, even where one channel spans far less.
TEST_P(IterativeFilterEngines, SamplesStayWithinTheInputsGlobalRange) {
  RgbImage input = RandomImage(23, 19, 5, 10, 200);
  for (std::size_t i = 1; i < input.pixels.size(); i += 3)
    input.pixels[i] = static_cast<std::uint8_t>(50 + input.pixels[i] % 11);
  const RgbImage result = Filter(input, 8, 0.5f, GetParam());
  const auto range = std::minmax_element(result.pixels.begin(), result.pixels.end());
  EXPECT_GE(*range.first, 10);
  EXPECT_LE(*range.second, 200);
  EXPECT_NE(result.pixels, input.pixels);
}

// A green checkerboard of 50 and 60 is the only thing that moves (R and B
// are uniform, so their velocity is 0); one step moves it by up to the time
// step of 20. The bounds are global, not per channel: with R at 10 and B at
// 200 green leaves 50..60; with R at 50 and B at 60 it is clamped to them.
TEST_P(IterativeFilterEngines, StepsAreClampedToTheGlobalBounds) {
  struct Case {
    std::uint8_t red, blue;
    int expectedGreenLow, expectedGreenHigh;  // after the step, the clamp
  };
  for (const Case& c : {Case{10, 200, 40, 70}, Case{50, 60, 50, 60}}) {
    RgbImage input = testsupport::Uniform(16, 16, c.red, 0, c.blue);
    for (unsigned y = 0; y < 16; ++y)
      for (unsigned x = 0; x < 16; ++x) input.pixels[(y * 16 + x) * 3 + 1] = (x + y) % 2 ? 60 : 50;
    const RgbImage result = Filter(input, 1, 0.5f, GetParam());
    int greenLow = 255, greenHigh = 0;
    for (std::size_t i = 0; i < result.pixels.size(); i += 3) {
      EXPECT_EQ(result.pixels[i], c.red);
      EXPECT_EQ(result.pixels[i + 2], c.blue);
      greenLow = std::min<int>(greenLow, result.pixels[i + 1]);
      greenHigh = std::max<int>(greenHigh, result.pixels[i + 1]);
    }
    EXPECT_EQ(greenLow, c.expectedGreenLow) << "bounds " << int(c.red) << ".." << int(c.blue);
    EXPECT_EQ(greenHigh, c.expectedGreenHigh) << "bounds " << int(c.red) << ".." << int(c.blue);
  }
}

// One-pixel axes skip the smoothing along them and repeat the border samples
// in the 3x3 masks; under the sanitizer build any stray access shows here.
TEST_P(IterativeFilterEngines, TinyAndThinImagesRun) {
  struct Size {
    unsigned width, height;
  };
  for (const Size size : {Size{1, 1}, Size{1, 100}, Size{100, 1}, Size{2, 3}, Size{47, 47}}) {
    const RgbImage input = RandomImage(size.width, size.height, size.width + size.height);
    const RgbImage result = Filter(input, 4, 0.5f, GetParam());
    ASSERT_EQ(result.pixels.size(), input.pixels.size()) << size.width << "x" << size.height;
    const auto in = std::minmax_element(input.pixels.begin(), input.pixels.end());
    const auto out = std::minmax_element(result.pixels.begin(), result.pixels.end());
    EXPECT_GE(*out.first, *in.first) << size.width << "x" << size.height;
    EXPECT_LE(*out.second, *in.second) << size.width << "x" << size.height;
    if (size.width * size.height == 1) {
      EXPECT_EQ(result.pixels, input.pixels);
    }
  }
}

// The smoothing factor: 0 and anything below 0.1 switch smoothing off; a
// negative factor is a percentage of the larger image dimension.
TEST_P(IterativeFilterEngines, SmoothingFactorRules) {
  const RgbImage input = RandomImage(50, 20, 6);
  const RgbImage off = Filter(input, 3, 0.0f, GetParam());
  EXPECT_EQ(Filter(input, 3, 0.05f, GetParam()).pixels, off.pixels);
  EXPECT_EQ(Filter(input, 3, -0.19f, GetParam()).pixels, off.pixels);  // 0.095 px
  const RgbImage sigmaOne = Filter(input, 3, 1.0f, GetParam());
  EXPECT_NE(sigmaOne.pixels, off.pixels);
  EXPECT_EQ(Filter(input, 3, -2.0f, GetParam()).pixels, sigmaOne.pixels);  // 2% of 50
}

INSTANTIATE_TEST_SUITE_P(BothEngines, IterativeFilterEngines,
                         ::testing::Values(IterativeEngine::Fast, IterativeEngine::Reference),
                         [](const auto& info) {
                           return std::string(info.param == IterativeEngine::Fast ? "Fast"
                                                                                  : "Reference");
                         });

TEST(IterativeFilter, SetParametersDrivesBothSmoothings) {
  IterativeFilter filter;
  EXPECT_EQ(filter.Iterations(), 50u);
  EXPECT_EQ(filter.GradientSmoothing(), 0.0f);
  EXPECT_EQ(filter.TensorSmoothing(), 0.5f);
  filter.SetParameters(7, -1.5f);
  EXPECT_EQ(filter.Iterations(), 7u);
  EXPECT_EQ(filter.GradientSmoothing(), -1.5f);
  EXPECT_EQ(filter.TensorSmoothing(), -1.5f);
}

TEST(IterativeFilter, EmptyInputGivesNoResult) {
  const std::uint8_t pixel[3] = {1, 2, 3};
  IterativeFilter filter;
  EXPECT_FALSE(filter.Apply(pixel, 0, 1, nullptr));
  EXPECT_FALSE(filter.Apply(pixel, 1, 0, nullptr));
  EXPECT_FALSE(filter.Apply(nullptr, 1, 1, nullptr));
}

// A receiver that fails must not let its exception leave the filter.
TEST(IterativeFilter, FailingPreviewReceiverGivesNoResultInsteadOfThrowing) {
  class ThrowingPreview : public IterativePreviewSink {
   public:
    void ShowIntermediate(const std::uint8_t*, unsigned, unsigned) override {
      throw std::runtime_error("receiver gone");
    }
  } preview;
  const RgbImage input = RandomImage(8, 8, 7);
  IterativeFilter filter(&preview);
  filter.SetParameters(3, 0.5f);
  EXPECT_FALSE(filter.Apply(input.data(), 8, 8, nullptr));
}

// Large enough for the passes to run in parallel; with and without the
// smoothing of the gradients, which take different passes.
TEST(IterativeFilter, FastEngineDoesNotDependOnTheThreadCount) {
  const RgbImage input = testsupport::AddGaussianNoise(RandomImage(211, 173, 8, 60, 180), 20);
  const int all = omp_get_max_threads();
  for (float smoothing : {0.0f, 0.7f}) {
    omp_set_num_threads(1);
    const RgbImage single = Filter(input, 3, smoothing);
    omp_set_num_threads(std::max(all, 3));
    const RgbImage many = Filter(input, 3, smoothing);
    EXPECT_EQ(single.pixels, many.pixels) << "smoothing " << smoothing;
    EXPECT_NE(single.pixels, input.pixels) << "smoothing " << smoothing;
  }
  omp_set_num_threads(all);
}

TEST(IterativeFilter, RemovesSaltAndPepperNoiseFromAPhotograph) {
  const RgbImage clean = FlowerCrop(96, 96);
  ASSERT_EQ(clean.width, 96u);
  const RgbImage noisy = AddSaltAndPepper(clean, 0.05, 9);
  const double before = testsupport::Psnr(clean, noisy);
  const double after = testsupport::Psnr(clean, Filter(noisy, 20, 0.5f));
  EXPECT_GT(after, before + 4.0) << "PSNR noisy " << before << " dB, filtered " << after << " dB";
}

// The fast engine against the plain one on photographs and edge sizes: at
// most 0.1 % of the bytes may differ, by at most 1, and the PSNR against the
// clean image must agree to 0.01 dB.
TEST(IterativeFilter, FastEngineMatchesTheReference) {
  struct Case {
    const char* what;
    RgbImage clean;
    RgbImage noisy;
    std::uint32_t iterations;
    float smoothing;
  };
  const RgbImage photo = FlowerCrop(160, 120);
  ASSERT_EQ(photo.width, 160u);
  const RgbImage thin = testsupport::Crop(photo, 0, 0, 1, 120);
  const RgbImage flat = testsupport::Crop(photo, 0, 0, 160, 1);
  const Case cases[] = {
      {"salt and pepper", photo, AddSaltAndPepper(photo, 0.05, 10), 15, 0.5f},
      {"gaussian, no smoothing", photo, testsupport::AddGaussianNoise(photo, 15, 11), 10, 0.0f},
      {"gaussian, wide smoothing", photo, testsupport::AddGaussianNoise(photo, 15, 12), 10, 2.3f},
      {"gaussian, percentage", photo, testsupport::AddGaussianNoise(photo, 15, 13), 10, -1.0f},
      {"one column", thin, testsupport::AddGaussianNoise(thin, 15, 14), 10, 0.5f},
      {"one row", flat, testsupport::AddGaussianNoise(flat, 15, 15), 10, 0.5f},
  };
  // The images lie below the size from which the fast engine spreads its
  // passes; here it spreads them all the same, over several threads.
  const int saved = omp_get_max_threads();
  omp_set_num_threads(std::max(3, saved));
  SetSmallImagesStayOnOneThread(false);
  for (const Case& c : cases) {
    RecordTeamSize(0);
    const RgbImage fast = Filter(c.noisy, c.iterations, c.smoothing, IterativeEngine::Fast);
    EXPECT_EQ(LastTeamSize(), std::max(3, saved)) << c.what;
    const RgbImage reference =
        Filter(c.noisy, c.iterations, c.smoothing, IterativeEngine::Reference);
    ASSERT_EQ(fast.pixels.size(), reference.pixels.size()) << c.what;
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < fast.pixels.size(); ++i) {
      const int difference = std::abs(int(fast.pixels[i]) - int(reference.pixels[i]));
      differing += difference != 0;
      worst = std::max(worst, difference);
    }
    EXPECT_LE(worst, 1) << c.what;
    EXPECT_LE(differing * 1000, fast.pixels.size())
        << c.what << ": " << differing << " bytes differ";
    EXPECT_NEAR(testsupport::Psnr(c.clean, fast), testsupport::Psnr(c.clean, reference), 0.01)
        << c.what;
    EXPECT_NE(fast.pixels, c.noisy.pixels) << c.what;
  }
  SetSmallImagesStayOnOneThread(true);
  omp_set_num_threads(saved);
}

}  // namespace
