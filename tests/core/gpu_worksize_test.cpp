#include <gtest/gtest.h>

#include "gpu/localworksize.h"

namespace {

struct WorkSizeCase {
  std::uint32_t width, height;
  WorkGroupLimits limits;
  LocalWorkSize expected;
};

class ChooseLocalWorkSize : public ::testing::TestWithParam<WorkSizeCase> {};

TEST_P(ChooseLocalWorkSize, PicksTheLargestExactTileBelowTheGroupLimit) {
  const WorkSizeCase& c = GetParam();
  const LocalWorkSize chosen = ChooseLocalWorkSizeFor(c.width, c.height, c.limits);
  EXPECT_EQ(chosen.x, c.expected.x) << c.width << "x" << c.height;
  EXPECT_EQ(chosen.y, c.expected.y) << c.width << "x" << c.height;
}

constexpr WorkGroupLimits k256{1024, 1024, 256};
constexpr WorkGroupLimits k1024{1024, 1024, 1024};
// PoCL's CPU device: 4096 work-items per group and per dimension.
constexpr WorkGroupLimits kPocl{4096, 4096, 4096};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseLocalWorkSize,
    ::testing::Values(
        // Equal products: the pair with the larger y wins.
        WorkSizeCase{640, 480, k256, {1, 240}}, WorkSizeCase{1920, 1080, k256, {2, 120}},
        // Strict bounds: 8 itself is not allowed, so 4x4.
        WorkSizeCase{8, 8, k256, {4, 4}},
        // 641 and 479 are prime: nothing divides them below themselves.
        WorkSizeCase{641, 479, k256, {1, 1}}, WorkSizeCase{640, 480, k1024, {4, 240}},
        WorkSizeCase{800, 600, k1024, {5, 200}}, WorkSizeCase{640, 480, kPocl, {16, 240}},
        // No row searched: height 1, or a device with one item per dimension.
        WorkSizeCase{100, 1, k256, {1, 1}}, WorkSizeCase{1, 1, k256, {1, 1}},
        WorkSizeCase{640, 480, WorkGroupLimits{1, 1, 256}, {1, 1}},
        // x*y must stay strictly below the group limit: 16x16 = 256 is out.
        WorkSizeCase{32, 32, WorkGroupLimits{1024, 1024, 257}, {16, 16}},
        WorkSizeCase{32, 32, k256, {8, 16}},
        // A limit of 1 admits no pair at all.
        WorkSizeCase{640, 480, WorkGroupLimits{1024, 1024, 1}, {1, 1}}));

}  // namespace
