#include "frame/contentchecksum.h"

#include <cstring>

namespace {

// Odd constants with their bits spread evenly, so that a multiplication
// carries every input bit into the high half of the word.
constexpr std::uint64_t kSpread1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kSpread2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kSpread3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kSpread4 = 0x85EBCA77C2B2AE63ULL;

std::uint64_t RotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// The word at p whatever its alignment (the compiler makes it one load).
std::uint64_t WordAt(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// One word into one lane. The rotation brings the well-mixed high bits of
// the product down, so that the next multiplication spreads them again; a
// word swapped with another, or moved to another lane, changes the result.
std::uint64_t Absorb(std::uint64_t lane, std::uint64_t word) {
  return RotateLeft(lane + word * kSpread2, 31) * kSpread1;
}

// Every bit of the result depends on every bit of value.
std::uint64_t Avalanche(std::uint64_t value) {
  value ^= value >> 33;
  value *= kSpread2;
  value ^= value >> 29;
  value *= kSpread3;
  value ^= value >> 32;
  return value;
}

}  // namespace

std::uint64_t ContentChecksum(const void* data, std::size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  const unsigned char* const end = p + size;
  // Each lane starts apart from the others: equal words in two lanes must
  // not cancel out when the lanes are merged.
  std::uint64_t lanes[4] = {kSpread1 + kSpread2, kSpread2, 0, 0 - kSpread1};
  for (; end - p >= 32; p += 32) {
    lanes[0] = Absorb(lanes[0], WordAt(p));
    lanes[1] = Absorb(lanes[1], WordAt(p + 8));
    lanes[2] = Absorb(lanes[2], WordAt(p + 16));
    lanes[3] = Absorb(lanes[3], WordAt(p + 24));
  }
  std::uint64_t sum = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) +
                      RotateLeft(lanes[3], 18);
  for (const std::uint64_t lane : lanes) sum = (sum ^ Absorb(0, lane)) * kSpread1 + kSpread4;
  sum += static_cast<std::uint64_t>(size);
  for (; end - p >= 8; p += 8) sum = RotateLeft(sum ^ Absorb(0, WordAt(p)), 27) * kSpread1 + kSpread4;
  for (; p < end; ++p) sum = RotateLeft(sum ^ (std::uint64_t{*p} * kSpread3), 11) * kSpread1;
  return Avalanche(sum);
}
