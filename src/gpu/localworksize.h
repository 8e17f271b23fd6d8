// The work-group size of the pipeline's two-dimensional launches.
#pragma once

#include <cstdint>

// A device's work-group limits, narrowed to 32 bits.
struct WorkGroupLimits {
  std::uint32_t maxItemsX = 1;  // first entry of CL_DEVICE_MAX_WORK_ITEM_SIZES
  std::uint32_t maxItemsY = 1;  // second entry
  std::uint32_t maxGroup = 1;   // CL_DEVICE_MAX_WORK_GROUP_SIZE
};

struct LocalWorkSize {
  std::uint32_t x = 1;
  std::uint32_t y = 1;
};

// The (x, y) that divides width and height exactly and whose product comes
// closest to maxGroup from below; among equal products the one with the
// larger y (then the larger x) wins. Every bound is strict: x < width,
// x < maxItemsX, y < height, y < maxItemsY, x*y < maxGroup. (1, 1) when no
// pair qualifies.
LocalWorkSize ChooseLocalWorkSizeFor(std::uint32_t width, std::uint32_t height,
                                     const WorkGroupLimits& limits);

// A two-dimensional launch over an image: the work-group size and the
// global size, each side of which is a multiple of the group's side and at
// least the image's. The work-items beyond the image do nothing.
struct LaunchShape {
  LocalWorkSize local;
  std::uint32_t globalX = 1;
  std::uint32_t globalY = 1;
};

// Work-groups of fewer items than this cost more in per-group overhead than
// the few idle items of a rounded-up launch.
constexpr std::uint32_t kEnoughGroupItems = 64;

// The exact tile of ChooseLocalWorkSizeFor when it holds at least
// kEnoughGroupItems items (the global size is then the image's): the common
// case, in which nothing is rounded. Otherwise, when some side has no
// useful divisor (prime sizes fall to 1 x 1), the tile chosen for the image
// rounded up to multiples of 16, with the global size rounded up to that
// tile, provided it holds more items than the exact one.
LaunchShape ChooseLaunchShapeFor(std::uint32_t width, std::uint32_t height,
                                 const WorkGroupLimits& limits);
