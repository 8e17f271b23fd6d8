#include "gpu/localworksize.h"

#include <cstdint>
#include <limits>

namespace {

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

std::uint64_t Items(const LocalWorkSize& local) {
  return static_cast<std::uint64_t>(local.x) * local.y;
}

}  // namespace

LocalWorkSize ChooseLocalWorkSizeFor(std::uint32_t width, std::uint32_t height,
                                     const WorkGroupLimits& limits) {
  LocalWorkSize best;
  std::uint32_t bestGap = 2147483647u;
  for (std::uint32_t y = 1; y < limits.maxItemsY && y < height; ++y) {
    if (height % y != 0) continue;
    for (std::uint32_t x = 1; x < limits.maxItemsX && x < width; ++x) {
      // 64-bit product: both factors may come close to 2^32.
      const std::uint64_t product = static_cast<std::uint64_t>(x) * y;
      if (product >= limits.maxGroup) break;  // grows with x
      if (width % x != 0) continue;
      const std::uint32_t gap = limits.maxGroup - static_cast<std::uint32_t>(product);
      if (gap <= bestGap) {
        bestGap = gap;
        best = {x, y};
      }
    }
  }
  return best;
}

LaunchShape ChooseLaunchShapeFor(std::uint32_t width, std::uint32_t height,
                                 const WorkGroupLimits& limits) {
  const LaunchShape exact{ChooseLocalWorkSizeFor(width, height, limits), width, height};
  if (Items(exact.local) >= kEnoughGroupItems) return exact;

  // 16 has divisors of every power of two up to itself, so the search below
  // finds a square-ish tile whenever the device allows one.
  constexpr std::uint64_t kRoundTo = 16;
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  const std::uint64_t paddedWidth = RoundUp(width, kRoundTo);
  const std::uint64_t paddedHeight = RoundUp(height, kRoundTo);
  if (paddedWidth > kLargest || paddedHeight > kLargest) return exact;
  const LocalWorkSize tile = ChooseLocalWorkSizeFor(static_cast<std::uint32_t>(paddedWidth),
                                                    static_cast<std::uint32_t>(paddedHeight), limits);
  if (Items(tile) <= Items(exact.local)) return exact;
  // The tile divides the padded sides, so these stay within them.
  return LaunchShape{tile, static_cast<std::uint32_t>(RoundUp(width, tile.x)),
                     static_cast<std::uint32_t>(RoundUp(height, tile.y))};
}
