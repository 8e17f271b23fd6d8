// What the checks of a file's structure share before a reader meets the
// file: the file opened and closed by its owner, its length, reads at an
// offset, the fields of its headers, and a walk over its bytes in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The file at path opened for reading bytes; null when it cannot be.
inline FilePtr OpenForReading(const char* path) { return FilePtr(path != nullptr ? std::fopen(path, "rb") : nullptr); }

// The file's length in bytes, or -1 when it cannot be told; the file's
// position is at its end afterwards.
inline long FileLength(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  return std::ftell(file);
}

// Whether all count bytes at offset were read into `into`.
inline bool ReadAt(std::FILE* file, long offset, unsigned char* into, std::size_t count) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
}

inline std::uint32_t Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t Big16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
inline std::uint32_t Little32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The bytes of a file in order from start up to end, a block at a time: for
// walking run-length packets to where the pixels end.
class ByteWalker {
 public:
  ByteWalker(std::FILE* file, std::uint64_t start, std::uint64_t end) : file_(file), left_(end - start) {
    std::fseek(file_, static_cast<long>(start), SEEK_SET);
  }

  // The next byte, or -1 at the end or the end of the file.
  int Next() {
    if (at_ == block_.size() && !Refill()) return -1;
    ++taken_;
    return block_[at_++];
  }

  // Passes over count bytes; false when fewer are left.
  bool Skip(std::uint64_t count) {
    while (count > 0) {
      if (at_ == block_.size() && !Refill()) return false;
      const std::uint64_t step = std::min<std::uint64_t>(count, block_.size() - at_);
      at_ += static_cast<std::size_t>(step);
      taken_ += step;
      count -= step;
    }
    return true;
  }

  // How many bytes Next and Skip have passed over.
  std::uint64_t Taken() const { return taken_; }

 private:
  bool Refill() {
    if (left_ == 0) return false;
    block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left_, kBlock)));
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    block_.resize(got);
    at_ = 0;
    left_ = got == 0 ? 0 : left_ - got;
    return got > 0;
  }

  static constexpr std::uint64_t kBlock = std::uint64_t(1) << 20;
  std::FILE* file_;
  std::uint64_t left_;
  std::vector<unsigned char> block_;
  std::size_t at_ = 0;
  std::uint64_t taken_ = 0;
};
