#include "gpu/localworksize.h"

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
