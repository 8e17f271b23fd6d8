// Working planes kept from one Standard Filter run to the next.
//
// A fresh plane is memory that the system has to clear and map page by page
// on first use, and on some systems (virtual machines that hand idle memory
// back to their host) that costs as much as the filter itself: about 30 ms
// per 12-megapixel run on eight cores, in one thread, since the system
// serialises it. So the planes of a run on a large image stay allocated for
// the next run of the same size, which is what "Filter all images" and the
// benchmarks do. The cache holds one set; a run of another size replaces
// it, and ReleaseCachedPlanes gives the memory back: the desktop program
// calls it when a filter run ends, so that an idle window does not hold
// six planes of the last image.
#pragma once

#include <cstddef>
#include <memory>

#include "filters/buffers.h"

class PlaneSet {
 public:
  static constexpr int kPlanes = 6;

  // A set of kPlanes planes of count floats each, or null when memory runs
  // out. The planes' contents are undefined.
  static std::unique_ptr<PlaneSet> Allocate(std::size_t count);

  std::size_t count() const { return count_; }
  float* plane(int index) const { return planes_[index].get(); }

 private:
  explicit PlaneSet(std::size_t count) : count_(count) {}
  std::size_t count_;
  FloatPlane planes_[kPlanes];
};

// Images of at least this many pixels keep their planes between runs.
constexpr std::size_t kCachedPlanePixels = std::size_t(1) << 20;

// The cached set when it has count floats per plane, else a new one (null
// when memory runs out). Safe to call from any thread.
std::unique_ptr<PlaneSet> AcquirePlaneSet(std::size_t count);
// Keeps the set for the next run when it is large enough, else frees it.
void RecyclePlaneSet(std::unique_ptr<PlaneSet> set);
// Frees the cached set, if any.
void ReleaseCachedPlanes();
// Floats per plane of the cached set; 0 when nothing is cached.
std::size_t CachedPlaneFloats();
