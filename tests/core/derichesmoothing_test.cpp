#include "filters/derichesmoothing.h"

#include <CImg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using cimg_library::CImg;

namespace {

using deriche::kLanes;

// Random samples 0..255 with a few exact steps, so that both the flat and the
// edge behaviour of the recursion matter.
CImg<float> RandomPlane(unsigned width, unsigned height, unsigned seed) {
  CImg<float> plane(width, height);
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> sample(0.0f, 255.0f);
  cimg_forXY(plane, x, y) plane(x, y) = (x + y) % 7 == 0 ? 255.0f : sample(generator);
  return plane;
}

// Smoothing along x through the row path: groups of rows gathered into
// lanes, filtered and scattered back.
void SmoothRows(CImg<float>& plane, const deriche::Coefficients& k) {
  const std::size_t width = plane.width();
  std::vector<float> lanes(width * kLanes);
  std::vector<double> forward(width * kLanes);
  for (int first = 0; first < plane.height(); first += kLanes) {
    const int count = std::min(kLanes, plane.height() - first);
    float* rows[kLanes];
    for (int l = 0; l < count; ++l) rows[l] = plane.data(0, first + l);
    deriche::GatherRows(rows, count, width, lanes.data());
    deriche::FilterLanes(lanes.data(), kLanes, int(width), k, forward.data());
    deriche::ScatterRows(lanes.data(), width, rows, count);
  }
}

// Smoothing along y through the column path: strips copied into lanes.
void SmoothColumns(CImg<float>& plane, const deriche::Coefficients& k) {
  const std::size_t width = plane.width(), height = plane.height();
  std::vector<float> lanes(height * kLanes);
  std::vector<double> forward(height * kLanes);
  for (std::size_t x0 = 0; x0 < width; x0 += kLanes) {
    const int count = int(std::min<std::size_t>(kLanes, width - x0));
    deriche::GatherColumns(plane.data(), width, height, x0, count, lanes.data());
    deriche::FilterLanes(lanes.data(), kLanes, int(height), k, forward.data());
    deriche::ScatterColumns(lanes.data(), width, height, x0, count, plane.data());
  }
}

struct SmoothingCase {
  unsigned width;
  unsigned height;
  float sigma;
};

class DericheMatchesCImg : public ::testing::TestWithParam<SmoothingCase> {};

// Both paths must reproduce CImg's order-0 Deriche filter with Neumann
// borders bit for bit, for full and partial groups of lanes.
TEST_P(DericheMatchesCImg, AlongXAndAlongYBitForBit) {
  const SmoothingCase& param = GetParam();
  const CImg<float> original =
      RandomPlane(param.width, param.height, param.width * 31 + param.height);
  const deriche::Coefficients k = deriche::SmoothingCoefficients(param.sigma);

  CImg<float> expected = original, actual = original;
  expected.deriche(param.sigma, 0, 'x', 1);
  SmoothRows(actual, k);
  EXPECT_TRUE(actual == expected) << "along x";

  expected = original;
  actual = original;
  expected.deriche(param.sigma, 0, 'y', 1);
  SmoothColumns(actual, k);
  EXPECT_TRUE(actual == expected) << "along y";
}

INSTANTIATE_TEST_SUITE_P(SizesAndSigmas, DericheMatchesCImg,
                         ::testing::Values(SmoothingCase{37, 23, 0.5f}, SmoothingCase{64, 32, 0.5f},
                                           SmoothingCase{17, 33, 2.0f}, SmoothingCase{2, 2, 1.0f},
                                           SmoothingCase{100, 70, 0.1f},
                                           SmoothingCase{40, 45, 30.0f}));

// The transposes between rows and lanes, on their own: every sample lands in
// its lane, padding lanes are zero, and scattering restores the rows.
TEST(DericheLanes, GatherAndScatterRowsAreInverse) {
  for (int count : {kLanes, 5}) {
    const std::size_t width = 23;  // not a multiple of 4: the scalar tail runs
    std::vector<std::vector<float>> rows(count, std::vector<float>(width));
    float* pointers[kLanes];
    for (int l = 0; l < count; ++l) {
      for (std::size_t x = 0; x < width; ++x) rows[l][x] = float(l * 1000 + x);
      pointers[l] = rows[l].data();
    }
    std::vector<float> lanes(width * kLanes, -1.0f);
    deriche::GatherRows(pointers, count, width, lanes.data());
    for (std::size_t x = 0; x < width; ++x)
      for (int l = 0; l < kLanes; ++l)
        ASSERT_EQ(lanes[x * kLanes + l], l < count ? float(l * 1000 + x) : 0.0f)
            << "count " << count << " x " << x << " lane " << l;
    for (int l = 0; l < count; ++l) std::fill(rows[l].begin(), rows[l].end(), 0.0f);
    deriche::ScatterRows(lanes.data(), width, pointers, count);
    for (int l = 0; l < count; ++l)
      for (std::size_t x = 0; x < width; ++x) ASSERT_EQ(rows[l][x], float(l * 1000 + x));
  }
}

}  // namespace
