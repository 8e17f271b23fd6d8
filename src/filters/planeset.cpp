#include "filters/planeset.h"

#include <algorithm>
#include <exception>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

namespace {

// Maps [begin, begin + bytes) for writing. The kernel does it in one call
// where it can; otherwise one write per small page does it.
void MapRange(unsigned char* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (madvise(begin, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
  constexpr std::size_t kSmallPage = 4096;
  for (std::size_t at = 0; at < bytes; at += kSmallPage) {
    reinterpret_cast<volatile unsigned char*>(begin)[at] = 0;
  }
}

// Maps `pages` huge pages from begin on, a few at a time, until *stop.
void MapPages(unsigned char* begin, std::size_t pages, const std::atomic<bool>* stop) {
  constexpr std::size_t kPagesAtOnce = 8;
  for (std::size_t done = 0; done < pages && !stop->load(std::memory_order_relaxed); done += kPagesAtOnce) {
    MapRange(begin + done * kHugePageBytes, std::min(kPagesAtOnce, pages - done) * kHugePageBytes);
  }
}

}  // namespace

void PlaneSet::MapMemory(unsigned threads, const std::atomic<bool>& stop) {
  threads = std::max(1u, threads);
  // Whole huge pages per thread, so that no two threads fault on one.
  const std::size_t pages = stride_ * kPlanes / kHugePageBytes;
  const std::size_t perThread = (pages + threads - 1) / threads;
  std::vector<std::thread> helpers;
  for (std::size_t first = perThread; first < pages; first += perThread) {
    const std::size_t count = std::min(perThread, pages - first);
    unsigned char* const begin = block_.get() + first * kHugePageBytes;
    try {
      helpers.emplace_back(MapPages, begin, count, &stop);
    } catch (const std::exception&) {
      MapPages(begin, count, &stop);  // no thread to spare: map them here
    }
  }
  MapPages(block_.get(), std::min(perThread, pages), &stop);
  for (std::thread& helper : helpers) helper.join();
}

PlanesInAdvance::~PlanesInAdvance() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void PlanesInAdvance::Start(std::size_t count) {
  if (worker_.joinable()) return;
  stop_ = false;
  // Allocated here, by the caller's allocator; only the mapping is left to
  // the other threads.
  planes_ = PlaneSet::Allocate(count);
  if (!planes_) return;
  // The caller's own thread is busy meanwhile; a few more share the pages.
  const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()) - 1);
  try {
    worker_ = std::thread([this, threads] { planes_->MapMemory(threads, stop_); });
  } catch (const std::exception&) {
    // No thread: the run meets the planes' pages fresh.
  }
}

std::unique_ptr<PlaneSet> PlanesInAdvance::Take() {
  if (worker_.joinable()) worker_.join();
  return std::move(planes_);
}
