// FreeImage's readers and writers working in memory, through FreeImageIO
// calls of ours instead of FreeImage's own memory stream.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "imagefiles/cutfiles.h"
#include "imagefiles/freeimage.h"

struct FreeBlock {
  void operator()(BYTE* block) const { std::free(block); }
};

template <typename Stream>
FreeImageIO StreamIo();

// A file's bytes in memory, read by FreeImage's readers as from its own
// memory stream (FreeImage_OpenMemory), which copies a read of n one-byte
// items one byte at a time: its JPEG reader alone spent more on that than
// on a quarter of its decoding. A read behaves as fread does: it copies
// what is there, also part of an item, and counts the whole items; a short
// read leaves the position at the end, and seeks past the end are allowed.
// What the reader asked for beyond the end is noted (cutfiles.h).
class FileInMemory {
 public:
  FileInMemory(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

  static FreeImageIO Io();
  const ReadsPastEnd& readsPastEnd() const { return readsPastEnd_; }

 private:
  template <typename Stream>
  friend FreeImageIO StreamIo();
  static unsigned DLL_CALLCONV Read(void* buffer, unsigned size, unsigned count, fi_handle handle);
  static unsigned DLL_CALLCONV Write(void* buffer, unsigned size, unsigned count, fi_handle handle);

  const BYTE* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  ReadsPastEnd readsPastEnd_;
};

// What FreeImage's writers put out, in memory. Where a writer seeks past
// the end before it writes on (libtiff starts each directory at an even
// offset), the gap holds zeros: FreeImage's own memory stream would leave
// there whatever its memory last held, so that the same image could be
// written as different files, with a byte of stale memory in them. Some
// writers hand over a byte at a time (PPM), so a write is kept cheap.
class EncodedBytes {
 public:
  // Room for `expected` bytes is set aside but not touched, so that
  // nothing is copied while an uncompressed format grows.
  explicit EncodedBytes(std::size_t expected) { Reserve(expected); }
  const BYTE* data() const { return block_.get(); }
  std::size_t size() const { return size_; }

  static FreeImageIO Io();

 private:
  template <typename Stream>
  friend FreeImageIO StreamIo();
  bool Reserve(std::size_t capacity);
  static unsigned DLL_CALLCONV Read(void* buffer, unsigned size, unsigned count, fi_handle handle);
  static unsigned DLL_CALLCONV Write(void* buffer, unsigned size, unsigned count, fi_handle handle);

  std::unique_ptr<BYTE, FreeBlock> block_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};
