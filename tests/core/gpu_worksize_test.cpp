#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

namespace {

// ---- The launch: exact where a good tile divides the image, else rounded up

struct LaunchCase {
  const char* name;
  std::uint32_t width, height;
  WorkGroupLimits limits;
  LocalWorkSize local;
  std::uint32_t globalX, globalY;
};

std::ostream& operator<<(std::ostream& out, const LaunchCase& c) { return out << c.name; }

class ChooseLaunchShape : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(ChooseLaunchShape, RoundsUpOnlyWhereNoGoodTileDividesTheImage) {
  const LaunchCase& c = GetParam();
  const LaunchShape shape = ChooseLaunchShapeFor(c.width, c.height, c.limits);
  EXPECT_EQ(shape.local.x, c.local.x);
  EXPECT_EQ(shape.local.y, c.local.y);
  EXPECT_EQ(shape.globalX, c.globalX);
  EXPECT_EQ(shape.globalY, c.globalY);
}

constexpr WorkGroupLimits kNoGroups{1024, 1024, 1};
constexpr WorkGroupLimits kOneItemPerDimension{1, 1, 256};
constexpr WorkGroupLimits kSmallGroups{1024, 1024, 40};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseLaunchShape,
    ::testing::Values(
        // Enough items in an exact tile: the launch is the image.
        LaunchCase{"Exact640x480", 640, 480, kPocl, {16, 240}, 640, 480},
        LaunchCase{"Exact2000x1500", 2000, 1500, kPocl, {8, 500}, 2000, 1500},
        LaunchCase{"ExactPrimeWidth3001x2000", 3001, 2000, kPocl, {1, 1000}, 3001, 2000},
        // Prime sides: the tile of 2016x1504 and 656x480, then each side up to
        // a multiple of it.
        LaunchCase{"Primes2003x1499", 2003, 1499, kPocl, {126, 32}, 2016, 1504},
        LaunchCase{"Primes641x479", 641, 479, k256, {41, 6}, 656, 480},
        // Small groups: only the height needs rounding (32 rows, one column).
        LaunchCase{"OnlyHeightRounded", 641, 479, kSmallGroups, {1, 32}, 641, 480},
        // Tiny images and a single row grow to the tile.
        LaunchCase{"Tiny5x3", 5, 3, k256, {8, 8}, 8, 8},
        LaunchCase{"SingleRow100x1", 100, 1, k256, {28, 8}, 112, 8},
        // Devices that allow no larger group: nothing to gain, nothing rounded.
        LaunchCase{"OneItemPerDimension", 641, 479, kOneItemPerDimension, {1, 1}, 641, 479},
        LaunchCase{"NoGroupAllowed", 641, 479, kNoGroups, {1, 1}, 641, 479}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the size and the device, the launch covers the image with whole
// work-groups, adds less than one group per side, keeps the device's strict
// limits, and never has smaller groups than the exact tile.
TEST(ChooseLaunchShapeEverywhere, CoversTheImageWithWholeGroupsWithinTheLimits) {
  const WorkGroupLimits devices[] = {k256, k1024, kPocl, kOneItemPerDimension, kSmallGroups, kNoGroups};
  std::vector<std::uint32_t> sides;
  for (std::uint32_t side = 1; side <= 70; ++side) sides.push_back(side);
  for (std::uint32_t side : {127u, 479u, 641u, 1000u, 1499u, 2003u, 4241u}) sides.push_back(side);
  for (const WorkGroupLimits& limits : devices) {
    for (std::uint32_t width : sides) {
      for (std::uint32_t height : sides) {
        const LaunchShape shape = ChooseLaunchShapeFor(width, height, limits);
        const LocalWorkSize exact = ChooseLocalWorkSizeFor(width, height, limits);
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " limits " +
                     std::to_string(limits.maxItemsX) + "/" + std::to_string(limits.maxGroup));
        ASSERT_GE(shape.globalX, width);
        ASSERT_GE(shape.globalY, height);
        ASSERT_EQ(shape.globalX % shape.local.x, 0u);
        ASSERT_EQ(shape.globalY % shape.local.y, 0u);
        ASSERT_LT(shape.globalX - width, shape.local.x);
        ASSERT_LT(shape.globalY - height, shape.local.y);
        ASSERT_TRUE(shape.local.x == 1 || shape.local.x < limits.maxItemsX);
        ASSERT_TRUE(shape.local.y == 1 || shape.local.y < limits.maxItemsY);
        const std::uint64_t items = std::uint64_t{shape.local.x} * shape.local.y;
        ASSERT_TRUE(items == 1 || items < limits.maxGroup);
        ASSERT_GE(items, std::uint64_t{exact.x} * exact.y);
        // A good exact tile is kept as it is, and so are the results it gives.
        if (std::uint64_t{exact.x} * exact.y >= kEnoughGroupItems) {
          ASSERT_EQ(shape.local.x, exact.x);
          ASSERT_EQ(shape.local.y, exact.y);
          ASSERT_EQ(shape.globalX, width);
          ASSERT_EQ(shape.globalY, height);
        }
      }
    }
  }
}

}  // namespace
