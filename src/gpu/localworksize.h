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
