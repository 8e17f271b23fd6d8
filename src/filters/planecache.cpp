/*
 * Passes plane sets from run to run through one slot guarded by a mutex. AcquirePlaneSet moves the
 * set out, so its caller owns it alone until RecyclePlaneSet puts it back; a run that starts
 * meanwhile finds the slot empty and allocates.
 */
#include "filters/planecache.h"

#include <mutex>
#include <utility>

#include "filters/fastplanefilter.h"

namespace {

std::mutex cacheMutex;
std::unique_ptr<PlaneSet> cachedSet;

}  // namespace

std::unique_ptr<PlaneSet> PlaneSet::Allocate(std::size_t count) {
  std::unique_ptr<PlaneSet> set(new (std::nothrow) PlaneSet(count));
  if (!set) return nullptr;
  for (FloatPlane& plane : set->planes_) {
    plane = AllocateLargePlane(count);
    // Returning here destroys the set, and with it the planes allocated so far.
    if (!plane) return nullptr;
  }
  return set;
}

std::unique_ptr<PlaneSet> AcquirePlaneSet(std::size_t count) {
  std::unique_ptr<PlaneSet> cached;
  {
    const std::lock_guard<std::mutex> lock(cacheMutex);
    cached = std::move(cachedSet);
  }
  if (cached && cached->count() == count) return cached;
  // A set of another size is freed before the new one is allocated, so the
  // two never take memory at the same time.
  cached.reset();
  return PlaneSet::Allocate(count);
}

void RecyclePlaneSet(std::unique_ptr<PlaneSet> set) {
  if (!set || set->count() < kCachedPlanePixels) return;
  // Declared before the lock, so it is destroyed after the unlock and the old planes are freed
  // outside the mutex.
  std::unique_ptr<PlaneSet> replaced;
  const std::lock_guard<std::mutex> lock(cacheMutex);
  replaced = std::move(cachedSet);
  cachedSet = std::move(set);
}

void ReleaseCachedPlanes() {
  std::unique_ptr<PlaneSet> released;
  const std::lock_guard<std::mutex> lock(cacheMutex);
  released = std::move(cachedSet);
}

std::size_t CachedPlaneFloats() {
  const std::lock_guard<std::mutex> lock(cacheMutex);
  return cachedSet ? cachedSet->count() : 0;
}
