/*
 * Two process-wide atomics hold the switch and the last team size; relaxed order is enough here
 * because each value stands alone and no other data is published through it.
 */
#include "filters/parallelism.h"

#include <atomic>

namespace {

std::atomic<bool> smallImagesStayOnOneThread{true};
std::atomic<int> lastTeamSize{0};

}  // namespace

bool SmallImagesStayOnOneThread() { return smallImagesStayOnOneThread.load(std::memory_order_relaxed); }

void SetSmallImagesStayOnOneThread(bool stay) {
  smallImagesStayOnOneThread.store(stay, std::memory_order_relaxed);
}

void RecordTeamSize(int threads) { lastTeamSize.store(threads, std::memory_order_relaxed); }

int LastTeamSize() { return lastTeamSize.load(std::memory_order_relaxed); }
