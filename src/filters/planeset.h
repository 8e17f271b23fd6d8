// The working planes of one Standard Filter run.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

class PlaneSet {
 public:
  static constexpr int kPlanes = 6;

  // A set of kPlanes planes of count floats each, or null when memory runs
  // out. The planes' contents are undefined.
  static std::unique_ptr<PlaneSet> Allocate(std::size_t count);

  float* plane(int index) const { return reinterpret_cast<float*>(block_.get() + index * stride_); }
  // The number of floats that each plane holds (at least the count asked for).
  std::size_t count() const { return stride_ / sizeof(float); }

  // Maps all of the set's memory now, with up to `threads` threads at once,
  // so that the run that uses it meets no fresh page: on the virtual
  // machines this program often runs on, the first touch of memory costs
  // more than a filter pass over it. Gives up early once *stop is set.
  void MapMemory(unsigned threads, const std::atomic<bool>& stop);

 private:
  struct FreeBlock {
    void operator()(unsigned char* block) const;
  };
  explicit PlaneSet(std::size_t stride) : stride_(stride) {}
  std::size_t stride_;  // bytes from one plane to the next
  // One block for all planes, each starting on a huge-page boundary, so that
  // no plane begins or ends in small pages. Fresh memory has to be cleared
  // and mapped on first touch, and on the virtual machines this often runs
  // on a small page costs about as much to map as a huge one: with the ends
  // of six planes in small pages, a 12-megapixel run on eight cores took 75
  // instead of 48 ms.
  std::unique_ptr<unsigned char, FreeBlock> block_;
};

// A plane set allocated and mapped on other threads while the caller does
// something else, such as decoding the image that the planes are for.
class PlanesInAdvance {
 public:
  PlanesInAdvance() = default;
  ~PlanesInAdvance();
  PlanesInAdvance(const PlanesInAdvance&) = delete;
  PlanesInAdvance& operator=(const PlanesInAdvance&) = delete;

  // Allocates a set of count floats a plane and starts mapping it. Does
  // nothing when a start is pending; without a thread to spare the set is
  // handed over unmapped.
  void Start(std::size_t count);
  // The set, once it is ready; null when none was started or memory ran
  // out. The preparation is over afterwards.
  std::unique_ptr<PlaneSet> Take();

 private:
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<PlaneSet> planes_;
};
