// The working planes of one Standard Filter run.
#pragma once

#include <cstddef>
#include <memory>

class PlaneSet {
 public:
  static constexpr int kPlanes = 6;

  // A set of kPlanes planes of count floats each, or null when memory runs
  // out. The planes' contents are undefined.
  static std::unique_ptr<PlaneSet> Allocate(std::size_t count);

  float* plane(int index) const { return reinterpret_cast<float*>(block_.get() + index * stride_); }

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
