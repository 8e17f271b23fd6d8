#include "filters/derichesmoothing.h"

#include <CImg.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <random>
#include <vector>

using cimg_library::CImg;

namespace {

struct SmoothingCase {
  unsigned width;
  unsigned height;
  float sigma;
};

// Three planes of random samples 0..255 with a few exact steps, so that both
// the flat and the edge behaviour of the recursion matter.
CImg<float> RandomPlanes(unsigned width, unsigned height, unsigned seed) {
  CImg<float> planes(width, height, 1, 3);
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> sample(0.0f, 255.0f);
  cimg_forXYC(planes, x, y, c) planes(x, y, 0, c) = (x + y) % 7 == 0 ? 255.0f : sample(generator);
  return planes;
}

class DericheSmootherMatchesCImg : public ::testing::TestWithParam<SmoothingCase> {};

// The smoother must reproduce CImg's order-0 Deriche filter with Neumann
// borders bit for bit, whatever the lane grouping and thread count.
TEST_P(DericheSmootherMatchesCImg, BitForBit) {
  const SmoothingCase& param = GetParam();
  CImg<float> expected = RandomPlanes(param.width, param.height, param.width * 31 + param.height);
  CImg<float> actual = expected;
  if (param.width > 1) expected.deriche(param.sigma, 0, 'x', 1);
  if (param.height > 1) expected.deriche(param.sigma, 0, 'y', 1);

  DericheSmoother smoother(param.width, param.height);
  ASSERT_TRUE(smoother.Ok());
  const std::size_t plane = std::size_t(param.width) * param.height;
  float* const planes[3] = {actual.data(), actual.data() + plane, actual.data() + 2 * plane};
  smoother.Smooth(planes, 3, param.sigma);

  ASSERT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)), 0)
      << "first difference at offset " << [&] {
           for (std::size_t i = 0; i < expected.size(); ++i)
             if (expected[i] != actual[i]) return i;
           return expected.size();
         }();
}

INSTANTIATE_TEST_SUITE_P(SizesAndSigmas, DericheSmootherMatchesCImg,
                         ::testing::Values(SmoothingCase{37, 23, 0.5f}, SmoothingCase{64, 32, 0.5f},
                                           SmoothingCase{17, 33, 2.0f}, SmoothingCase{1, 50, 0.5f},
                                           SmoothingCase{50, 1, 0.5f}, SmoothingCase{2, 2, 1.0f},
                                           SmoothingCase{100, 70, 0.1f},
                                           SmoothingCase{40, 45, 30.0f}));

TEST(DericheSmoother, SigmaBelowOneTenthOrOnePixelLeavesPlanesUnchanged) {
  struct Case {
    unsigned width, height;
    float sigma;
  };
  for (const Case& c : {Case{20, 20, 0.099f}, Case{20, 20, 0.0f}, Case{1, 1, 5.0f}}) {
    CImg<float> original = RandomPlanes(c.width, c.height, 7);
    CImg<float> planes = original;
    DericheSmoother smoother(c.width, c.height);
    ASSERT_TRUE(smoother.Ok());
    float* const plane[1] = {planes.data()};
    smoother.Smooth(plane, 1, c.sigma);
    EXPECT_TRUE(planes == original) << c.width << "x" << c.height << " sigma " << c.sigma;
  }
}

TEST(DericheSmoother, ResultDoesNotDependOnTheThreadCount) {
  const CImg<float> original = RandomPlanes(83, 61, 3);
  std::vector<CImg<float>> results;
  const int all = omp_get_max_threads();
  for (int threads : {1, 3, all}) {
    omp_set_num_threads(threads);
    CImg<float> planes = original;
    DericheSmoother smoother(83, 61);
    ASSERT_TRUE(smoother.Ok());
    const std::size_t plane = 83 * 61;
    float* const list[3] = {planes.data(), planes.data() + plane, planes.data() + 2 * plane};
    smoother.Smooth(list, 3, 1.5f);
    results.push_back(planes);
  }
  omp_set_num_threads(all);
  EXPECT_TRUE(results[0] == results[1]);
  EXPECT_TRUE(results[0] == results[2]);
  EXPECT_FALSE(results[0] == original);
}

}  // namespace
