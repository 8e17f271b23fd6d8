// The GPU pipeline on PoCL against the CPU engine of the Standard Filter.
//
// Where the measured noise has no effect (every noise level 0, every
// reduction 0, a grey image) the two must agree byte for byte, also where
// the launches reach beyond the image. Otherwise the
// only difference allowed comes from the order in which the noise
// statistics are summed (per tile on the device, per row on the CPU): a few
// bytes off by one, at most 0.05 % of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "filters/gpupath.h"
#include "filters/standardfilter.h"
#include "gpu/openclfilter.h"
#include "opencltestsupport.h"
#include "support/testsupport.h"

namespace {

using testsupport::RgbImage;

const RgbImage& Flower() {
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return flower;
}

RgbImage NoisyFlower(unsigned width, unsigned height) {
  return testsupport::AddGaussianNoise(testsupport::Crop(Flower(), 100, 100, width, height), 12.0);
}

// Black with a sparse grid of bright specks in one corner: the smooth Y
// values there are 0, so those pixels lie in no brightness band, while their
// details are large.
RgbImage WithSpeckledBlackCorner(RgbImage image) {
  for (unsigned y = 0; y < 64 && y < image.height; ++y) {
    for (unsigned x = 0; x < 64 && x < image.width; ++x) {
      const std::uint8_t value = (x % 5 == 2 && y % 5 == 2) ? 200 : 0;
      for (int c = 0; c < 3; ++c) image.pixels[3 * (y * image.width + x) + c] = value;
    }
  }
  return image;
}

FilterSettings Typical() {
  FilterSettings settings;
  settings.noiseLevelHigh = 70;
  settings.noiseLevelMid = 50;
  settings.noiseLevelLow = 40;
  settings.noiseLevelY = 60;
  settings.noiseLevelCr = 90;
  settings.noiseLevelCb = 80;
  settings.reductionAmountHigh = 90;
  settings.reductionAmountMid = 70;
  settings.reductionAmountLow = 50;
  settings.reductionAmountY = 80;
  settings.reductionAmountCr = 100;
  settings.reductionAmountCb = 95;
  return settings;
}

FilterSettings NoNoise() {
  FilterSettings settings = Typical();
  settings.SetAllNoiseLevels(0);
  return settings;
}

FilterSettings NoReduction() {
  FilterSettings settings = Typical();
  settings.SetAllReductionAmounts(0);
  return settings;
}

struct Comparison {
  std::size_t differing = 0;
  int largest = 0;
};

Comparison Compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
  Comparison result;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int difference = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    if (difference != 0) ++result.differing;
    result.largest = std::max(result.largest, difference);
  }
  return result;
}

enum class Bar { Identical, WithinOne };

// Whether the 2-D launches cover the image exactly, or reach beyond it to a
// multiple of the work-group size (sides without useful divisors), so that
// their kernels must skip the items outside the image.
enum class Launch { Exact, RoundedUp };

struct MatchCase {
  const char* group;
  const char* name;
  unsigned width, height;
  RgbImage (*image)(unsigned width, unsigned height);
  FilterSettings (*settings)();
  Bar bar;
  Launch launch;
};

RgbImage Noisy(unsigned w, unsigned h) { return NoisyFlower(w, h); }
RgbImage Speckled(unsigned w, unsigned h) { return WithSpeckledBlackCorner(NoisyFlower(w, h)); }
RgbImage Grey(unsigned w, unsigned h) { return testsupport::Uniform(w, h, 118, 118, 118); }

const MatchCase kCases[] = {
    {"640x480", "Typical", 640, 480, Noisy, Typical, Bar::WithinOne, Launch::Exact},
    {"640x480", "NoNoise", 640, 480, Noisy, NoNoise, Bar::Identical, Launch::Exact},
    {"640x480", "NoReduction", 640, 480, Noisy, NoReduction, Bar::Identical, Launch::Exact},
    {"640x480", "Grey", 640, 480, Grey, Typical, Bar::Identical, Launch::Exact},
    {"1920x1080", "Typical", 1920, 1080, Noisy, Typical, Bar::WithinOne, Launch::Exact},
    {"1920x1080", "NoNoise", 1920, 1080, Noisy, NoNoise, Bar::Identical, Launch::Exact},
    {"1920x1080", "NoReduction", 1920, 1080, Noisy, NoReduction, Bar::Identical, Launch::Exact},
    // Pixels in no band take the darkest band's threshold on both.
    {"edges", "SpeckledBlackCorner", 320, 240, Speckled, Typical, Bar::WithinOne, Launch::Exact},
    // Smaller than the coarsest window: sample positions clamped alike. Odd
    // and prime sizes have no useful exact work-group size: their launches
    // are rounded up, and the items beyond the image must neither write nor
    // count in the noise statistics.
    {"edges", "Small47x31", 47, 31, Noisy, Typical, Bar::WithinOne, Launch::RoundedUp},
    {"edges", "Tiny5x3", 5, 3, Noisy, Typical, Bar::WithinOne, Launch::RoundedUp},
    {"edges", "SingleRow64x1", 64, 1, Noisy, Typical, Bar::WithinOne, Launch::RoundedUp},
    {"edges", "Prime641x479", 641, 479, Noisy, Typical, Bar::WithinOne, Launch::RoundedUp},
    {"edges", "Prime251x157NoNoise", 251, 157, Noisy, NoNoise, Bar::Identical, Launch::RoundedUp},
    {"edges", "Prime251x157NoReduction", 251, 157, Noisy, NoReduction, Bar::Identical,
     Launch::RoundedUp},
    {"edges", "Prime251x157Grey", 251, 157, Grey, Typical, Bar::Identical, Launch::RoundedUp},
};

void CheckGroup(const std::string& group) {
  OpenCLFilter* filter = opencltest::ReadyPoclFilter();
  ASSERT_NE(filter, nullptr);
  opencltest::ScopedWorkingDirectory directory;
  for (const MatchCase& c : kCases) {
    if (group != c.group) continue;
    SCOPED_TRACE(c.name);
    const LaunchShape shape = filter->ChooseLaunchShape(c.width, c.height);
    const bool roundedUp = shape.globalX != c.width || shape.globalY != c.height;
    EXPECT_EQ(roundedUp, c.launch == Launch::RoundedUp)
        << "launch " << shape.globalX << "x" << shape.globalY << " in groups of " << shape.local.x
        << "x" << shape.local.y;
    const RgbImage image = c.image(c.width, c.height);
    const FilterSettings settings = c.settings();
    const RgbBuffer cpu =
        StandardFilter::Apply(image.data(), c.width, c.height, true, nullptr, settings);
    const RgbBuffer gpu = filter->Apply(image.data(), c.width, c.height,
                                        MakeGpuParameters(settings), nullptr);
    ASSERT_NE(cpu, nullptr);
    ASSERT_NE(gpu, nullptr);
    const std::size_t bytes = PixelCount(c.width, c.height) * 3;
    const Comparison comparison = Compare(cpu.get(), gpu.get(), bytes);
    if (c.bar == Bar::Identical) {
      EXPECT_EQ(comparison.differing, 0u);
    } else {
      EXPECT_LE(comparison.largest, 1);
      EXPECT_LE(comparison.differing * 2000, bytes) << comparison.differing << " of " << bytes;
    }
    // The filter really changed the noisy images: the comparison is not
    // between two copies of the input.
    if (c.image != Grey && c.settings == Typical) {
      EXPECT_GT(Compare(image.data(), gpu.get(), bytes).differing, bytes / 10);
    }
  }
  EXPECT_FALSE(directory.LogExists());
}

TEST(GpuMatchesCpu, At640x480) { CheckGroup("640x480"); }
TEST(GpuMatchesCpu, At1920x1080) { CheckGroup("1920x1080"); }
TEST(GpuMatchesCpu, OnSmallAndOddImagesAndBlackAreas) { CheckGroup("edges"); }

// The dispatcher hands the GPU result on unchanged, with no final report.
TEST(GpuMatchesCpu, TheDispatcherRunsTheGpuPathWhenEnabledAndReady) {
  OpenCLFilter* filter = opencltest::ReadyPoclFilter();
  ASSERT_NE(filter, nullptr);
  const RgbImage image = NoisyFlower(200, 150);
  const FilterSettings settings = Typical();
  const RgbBuffer direct =
      filter->Apply(image.data(), 200, 150, MakeGpuParameters(settings), nullptr);
  ASSERT_NE(direct, nullptr);

  openClFilter = filter;
  gpuEnabled = true;
  gpuDeviceReady = true;
  testsupport::RecordingSink sink;
  ProgressReporter reporter(&sink);
  const RgbBuffer dispatched = StandardFilter::Apply(image.data(), 200, 150, false, &reporter,
                                                     settings);
  gpuEnabled = false;
  gpuDeviceReady = false;
  openClFilter = nullptr;

  ASSERT_NE(dispatched, nullptr);
  EXPECT_EQ(Compare(direct.get(), dispatched.get(), 200 * 150 * 3).differing, 0u);
  ASSERT_EQ(sink.reports().size(), 71u);
  EXPECT_EQ(sink.reports().back(), 99);
}

}  // namespace
