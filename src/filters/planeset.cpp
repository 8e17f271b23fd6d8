#include "filters/planeset.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "filters/hugepages.h"

void PlaneSet::FreeBlock::operator()(unsigned char* block) const { std::free(block); }

std::unique_ptr<PlaneSet> PlaneSet::Allocate(std::size_t count) {
  constexpr std::size_t kMaxStride = std::numeric_limits<std::size_t>::max() / kPlanes - kHugePageBytes;
  if (count > kMaxStride / sizeof(float)) return nullptr;
  const std::size_t stride = (count * sizeof(float) + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  std::unique_ptr<PlaneSet> set(new (std::nothrow) PlaneSet(stride));
  if (!set) return nullptr;
  // The size is a multiple of the alignment, as aligned_alloc requires.
  set->block_.reset(static_cast<unsigned char*>(std::aligned_alloc(kHugePageBytes, stride * kPlanes)));
  if (!set->block_) return nullptr;
  AdviseHugePages(set->block_.get(), stride * kPlanes);
  return set;
}
