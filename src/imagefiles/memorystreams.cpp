/*
 * Gives FreeImage a set of read, write, seek and tell calls that work on an object in memory,
 * passed as the handle. Each call casts the handle back unchecked, so it must point to the same
 * class whose Io() supplied the calls. Reading a file copies out of bytes held elsewhere, while
 * encoding fills a block that grows as writes arrive.
 */
#include "imagefiles/memorystreams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// FreeImage's calls into one of the memory streams. Both keep their
// position in at_ and their length in size_, and move alike: a seek past
// the end is allowed, one before the start is refused.
template <typename Stream>
FreeImageIO StreamIo() {
  FreeImageIO io;
  io.read_proc = Stream::Read;
  io.write_proc = Stream::Write;
  io.seek_proc = [](fi_handle handle, long offset, int origin) -> int {
    Stream& self = *static_cast<Stream*>(handle);
    const long base = origin == SEEK_SET   ? 0
                      : origin == SEEK_CUR ? static_cast<long>(self.at_)
                                           : static_cast<long>(self.size_);
    // A refused seek leaves the position as it was.
    if (base + offset < 0) return -1;
    self.at_ = static_cast<std::size_t>(base + offset);
    return 0;
  };
  io.tell_proc = [](fi_handle handle) -> long { return static_cast<long>(static_cast<Stream*>(handle)->at_); };
  return io;
}

FreeImageIO FileInMemory::Io() { return StreamIo<FileInMemory>(); }

unsigned DLL_CALLCONV FileInMemory::Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  FileInMemory& self = *static_cast<FileInMemory*>(handle);
  if (size == 0 || count == 0) return 0;
  const std::size_t available = self.at_ < self.size_ ? self.size_ - self.at_ : 0;
  const std::size_t asked = std::size_t(size) * count;
  // With 10 bytes left, a request for 3 items of 4 bytes copies all 10 and returns 2.
  const std::size_t bytes = std::min(asked, available);
  if (bytes > 0) std::memcpy(buffer, self.data_ + self.at_, bytes);
  self.readsPastEnd_.Note(asked, bytes, size);
  // The maximum keeps a position that a seek had put past the end from being pulled back.
  self.at_ = bytes < asked ? std::max(self.at_, self.size_) : self.at_ + bytes;
  return static_cast<unsigned>(bytes / size);
}

unsigned DLL_CALLCONV FileInMemory::Write(void*, unsigned, unsigned, fi_handle) { return 0; }

FreeImageIO EncodedBytes::Io() { return StreamIo<EncodedBytes>(); }

bool EncodedBytes::Reserve(std::size_t capacity) {
  BYTE* grown = static_cast<BYTE*>(std::realloc(block_.get(), capacity));
  if (grown == nullptr) return false;
  // After realloc succeeds the old pointer is no longer valid, so it is released without being
  // freed. On failure the old block is still owned and intact.
  block_.release();
  block_.reset(grown);
  capacity_ = capacity;
  return true;
}

unsigned DLL_CALLCONV EncodedBytes::Read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  EncodedBytes& self = *static_cast<EncodedBytes*>(handle);
  if (size == 0) return 0;
  const std::size_t available = self.at_ < self.size_ ? self.size_ - self.at_ : 0;
  // Unlike FileInMemory::Read, this copies whole items only: with 10 bytes left and items of 4, it
  // copies 8 and moves on by 8.
  const std::size_t items = std::min<std::size_t>(count, available / size);
  if (items == 0) return 0;
  std::memcpy(buffer, self.block_.get() + self.at_, items * size);
  self.at_ += items * size;
  return static_cast<unsigned>(items);
}

unsigned DLL_CALLCONV EncodedBytes::Write(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  EncodedBytes& self = *static_cast<EncodedBytes*>(handle);
  const std::size_t bytes = std::size_t(size) * count;
  if (bytes == 0) return count;
  const std::size_t end = self.at_ + bytes;
  // Doubling keeps small writes from reallocating each time: from a capacity of 100, a write
  // ending at 110 gives 200, one ending at 250 gives 250. When memory runs out, position and size
  // stay unchanged.
  if (end > self.capacity_ && !self.Reserve(std::max(end, self.capacity_ * 2))) return 0;
  // With size 5 and position 8, bytes 5 to 7 are zeroed, since realloc leaves new memory unset.
  if (self.at_ > self.size_) std::memset(self.block_.get() + self.size_, 0, self.at_ - self.size_);
  BYTE* to = self.block_.get() + self.at_;
  if (bytes == 1) {
    *to = *static_cast<const BYTE*>(buffer);
  } else {
    std::memcpy(to, buffer, bytes);
  }
  self.at_ = end;
  self.size_ = std::max(self.size_, end);
  return count;
}
