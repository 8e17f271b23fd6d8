#include "cli/hugepageheap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

void ServeLargeBlocksFromHugePages(std::size_t bytes) {
// Under AddressSanitizer the C library's allocator is not the one in use.
#if defined(__GLIBC__) && defined(M_MMAP_MAX) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  // Every block from the heap, which then is not trimmed: freed memory,
  // already mapped, serves the next block.
  if (mallopt(M_MMAP_MAX, 0) == 0 || mallopt(M_TRIM_THRESHOLD, 1 << 30) == 0) return;
  // Growing the heap by one block and freeing it leaves that much room at
  // its top, where the next large blocks go; the whole huge pages in it are
  // marked.
  void* room = std::malloc(bytes);
  if (room == nullptr) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(room);
#else
  (void)bytes;
#endif
}
