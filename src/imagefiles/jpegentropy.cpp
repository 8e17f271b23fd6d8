/*
 * Takes the Huffman-coded bits of baseline scans apart and lays them out again. Unstuff turns scan
 * bytes into plain bits with fill behind them, ReadBandScan decodes those far enough to find where
 * the first DC codes lie and which DC values result, and BitJoiner copies bit ranges and writes
 * new DC codes. FinishStuffedInto comes last, because stuffing depends on the final byte
 * boundaries. Reading and writing both derive their codes from CodesOf, so the two sides agree on
 * a table.
 */
#include "imagefiles/jpegentropy.h"

#include <algorithm>
#include <cstring>

namespace jpegentropy {

namespace {

// Equal to the width of one LoadWord. Unstuff adds this many bytes and ReadBandScan takes them off
// again when it counts the bits available.
constexpr std::size_t kFillBytes = 8;

// The eight bytes from data[byte] on as one big-endian number; 0xFF past
// the end.
std::uint64_t LoadWord(const std::uint8_t* data, std::size_t size, std::size_t byte) {
  std::uint64_t word = 0;
  if (byte + 8 <= size) {
    std::memcpy(&word, data + byte, 8);
    return __builtin_bswap64(word);
  }
  for (std::size_t i = 0; i < 8; ++i) word = (word << 8) | (byte + i < size ? data[byte + i] : 0xFF);
  return word;
}

// Reads bits MSB first from unstuffed data that ends in kFillBytes of fill.
class BitReader {
 public:
  explicit BitReader(const std::vector<std::uint8_t>& bits) : data_(bits.data()), size_(bits.size()) {}

  // The next `count` bits (1..32) as a number, without taking them.
  std::uint32_t Peek(int count) const {
    // The shift by up to 7 leaves at least 57 good bits, enough for 32. A count of 0 would shift
    // by 64, which is undefined, hence the early return in Take.
    const std::uint64_t word = LoadWord(data_, size_, position_ >> 3);
    return static_cast<std::uint32_t>((word << (position_ & 7)) >> (64 - count));
  }
  std::uint32_t Take(int count) {
    if (count == 0) return 0;
    const std::uint32_t value = Peek(count);
    position_ += static_cast<std::size_t>(count);
    return value;
  }
  void Skip(int count) { position_ += static_cast<std::size_t>(count); }
  std::size_t position() const { return position_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// The canonical codes of a table (JPEG's Annex C): lengths and codes by
// symbol. False when the counts overflow their code lengths.
bool CodesOf(const HuffmanTable& table, std::uint8_t length[256], std::uint16_t code[256],
             bool present[256]) {
  std::fill(present, present + 256, false);
  std::uint32_t next = 0;
  std::size_t at = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    for (int i = 0; i < table.counts[bits - 1]; ++i) {
      // Symbols running short of the counts also fail here, which lets Build index table.symbols
      // unchecked.
      if (at >= table.symbols.size() || next >= (1u << bits)) return false;
      const std::uint8_t symbol = table.symbols[at++];
      length[symbol] = static_cast<std::uint8_t>(bits);
      code[symbol] = static_cast<std::uint16_t>(next++);
      present[symbol] = true;
    }
    // Going one bit longer doubles the next free code: two codes of 2 bits are 00 and 01, next is
    // then 2, and the first 3-bit code becomes 4, binary 100.
    next <<= 1;
  }
  return true;
}

// Decodes with one table lookup for codes up to kFastBits long, and for longer ones by comparing
// with the largest code of each length. Build must succeed before Decode is called.
class HuffmanDecoder {
 public:
  bool Build(const HuffmanTable& table) {
    std::uint8_t length[256];
    std::uint16_t code[256];
    bool present[256];
    if (!CodesOf(table, length, code, present)) return false;
    std::fill(std::begin(fast_), std::end(fast_), std::uint16_t(0));
    // -1 marks a length without codes, as no value read is that small.
    std::fill(std::begin(maxCode_), std::end(maxCode_), -1);
    std::size_t at = 0;
    for (int bits = 1; bits <= 16; ++bits) {
      const int count = table.counts[bits - 1];
      if (count == 0) continue;
      const std::uint8_t first = table.symbols[at];
      firstIndex_[bits] = static_cast<int>(at);
      firstCode_[bits] = code[first];
      maxCode_[bits] = code[first] + count - 1;
      at += static_cast<std::size_t>(count);
    }
    symbols_ = table.symbols;
    for (int s = 0; s < 256; ++s) {
      if (!present[s] || length[s] > kFastBits) continue;
      const int spread = kFastBits - length[s];
      for (int low = 0; low < (1 << spread); ++low) {
        // A short code fills every entry that begins with it: 101, of 3 bits, takes the 64 entries
        // 320 to 383. Lengths start at 1, so a filled entry is never 0.
        fast_[(code[s] << spread) | low] = static_cast<std::uint16_t>((length[s] << 8) | s);
      }
    }
    return true;
  }

  // The next symbol, or -1 when no code matches.
  int Decode(BitReader& reader) const {
    const std::uint32_t look = reader.Peek(16);
    const std::uint16_t entry = fast_[look >> (16 - kFastBits)];
    if (entry != 0) {
      reader.Skip(entry >> 8);
      return entry & 0xFF;
    }
    for (int bits = kFastBits + 1; bits <= 16; ++bits) {
      const int code = static_cast<int>(look >> (16 - bits));
      if (code <= maxCode_[bits]) {
        reader.Skip(bits);
        return symbols_[static_cast<std::size_t>(firstIndex_[bits] + code - firstCode_[bits])];
      }
    }
    return -1;
  }

 private:
  static constexpr int kFastBits = 9;
  std::uint16_t fast_[1 << kFastBits];  // length << 8 | symbol; 0: longer code
  int maxCode_[17];
  int firstCode_[17] = {};
  int firstIndex_[17] = {};
  std::vector<std::uint8_t> symbols_;
};

// Turns the value bits into a signed number; a leading 0 bit means negative. With size 3, 5 (101)
// stays 5, and 2 (010) becomes 2 - 8 + 1 = -5. size must be at least 1.
int Extend(std::uint32_t value, int size) {
  const int v = static_cast<int>(value);
  return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

}  // namespace

bool Unstuff(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* bits) {
  bits->clear();
  bits->reserve(size + kFillBytes);
  const std::uint8_t* at = data;
  const std::uint8_t* const end = data + size;
  while (at < end) {
    const void* found = std::memchr(at, 0xFF, static_cast<std::size_t>(end - at));
    const std::uint8_t* ff = found != nullptr ? static_cast<const std::uint8_t*>(found) : end;
    bits->insert(bits->end(), at, ff);
    if (ff == end) break;
    if (ff + 1 >= end || ff[1] != 0x00) return false;
    bits->push_back(0xFF);
    at = ff + 2;
  }
  bits->insert(bits->end(), kFillBytes, 0xFF);
  return true;
}

// Walks the scan code by code, adding up the DC differences per component and stepping over AC
// values without reading them. Blocks come in interleaved order, each component's blocks of an MCU
// together.
bool ReadBandScan(const std::vector<std::uint8_t>& bits, const ScanComponent* components, int count,
                  std::size_t mcus, BandScan* scan) {
  if (count < 1 || count > kMaxScanComponents || bits.size() < kFillBytes) return false;
  HuffmanDecoder dc[kMaxScanComponents], ac[kMaxScanComponents];
  for (int c = 0; c < count; ++c) {
    if (components[c].dc == nullptr || components[c].ac == nullptr || !dc[c].Build(*components[c].dc) ||
        !ac[c].Build(*components[c].ac)) {
      return false;
    }
  }
  const std::size_t available = (bits.size() - kFillBytes) * 8;
  BitReader reader(bits);
  int predictor[kMaxScanComponents] = {};
  *scan = BandScan();
  scan->components = count;
  for (std::size_t mcu = 0; mcu < mcus; ++mcu) {
    for (int c = 0; c < count; ++c) {
      const int blocks = components[c].blocksWide * components[c].blocksHigh;
      for (int block = 0; block < blocks; ++block) {
        const std::size_t dcBegin = reader.position();
        const int size = dc[c].Decode(reader);
        // Table symbols may be any byte; the limit keeps Take within 32 bits and the shifts in
        // Extend in range.
        if (size < 0 || size > 16) return false;
        predictor[c] += size == 0 ? 0 : Extend(reader.Take(size), size);
        if (mcu == 0 && block == 0) {
          scan->firstDcBegin[c] = dcBegin;
          scan->firstDcEnd[c] = reader.position();
          scan->firstDc[c] = predictor[c];
        }
        for (int k = 1; k < 64;) {
          const int symbol = ac[c].Decode(reader);
          if (symbol < 0) return false;
          // The high half counts zero coefficients, the low half the bits of the value after them:
          // 0x23 at k = 1 moves to 3, passes over 3 bits and leaves k at 4.
          const int run = symbol >> 4;
          const int bitsOfValue = symbol & 15;
          if (bitsOfValue == 0) {
            if (run != 15) break;  // end of block
            k += 16;
            continue;
          }
          k += run;
          if (k > 63) return false;
          reader.Skip(bitsOfValue);
          ++k;
        }
        // Reads past the end give one-bits instead of failing, so the position has to be checked.
        // This also keeps the subtraction after the loop from wrapping.
        if (reader.position() > available) return false;
      }
    }
  }
  const std::size_t end = reader.position();
  if (available - end >= 8) return false;
  for (std::size_t at = end; at < available; ++at) {
    if (((bits[at >> 3] >> (7 - (at & 7))) & 1) == 0) return false;
  }
  scan->bitLength = end;
  for (int c = 0; c < count; ++c) scan->lastDc[c] = predictor[c];
  return true;
}

void BitJoiner::Put(std::uint32_t value, int count) {
  if (count == 0) return;
  const std::uint64_t mask = (std::uint64_t(1) << count) - 1;
  pending_ = (pending_ << count) | (value & mask);
  pendingBits_ += count;
  // Draining from 32 bits on means at most 31 wait when a Put begins, so 32 more still fit in the
  // 64 of pending_.
  if (pendingBits_ >= 32) Drain();
}

void BitJoiner::Drain() {
  while (pendingBits_ >= 8) {
    pendingBits_ -= 8;
    bytes_.push_back(static_cast<std::uint8_t>(pending_ >> pendingBits_));
  }
  pending_ &= (std::uint64_t(1) << pendingBits_) - 1;
}

void BitJoiner::Append(const std::vector<std::uint8_t>& bits, std::size_t from, std::size_t to) {
  std::size_t at = from;
  while (at < to) {
    const int count = static_cast<int>(std::min<std::size_t>(32, to - at));
    const std::uint64_t word = LoadWord(bits.data(), bits.size(), at >> 3);
    const std::uint32_t value = static_cast<std::uint32_t>((word << (at & 7)) >> (64 - count));
    Put(value, count);
    at += static_cast<std::size_t>(count);
  }
}

bool BitJoiner::PutDcDifference(const HuffmanTable& table, int difference) {
  std::uint8_t length[256];
  std::uint16_t code[256];
  bool present[256];
  if (!CodesOf(table, length, code, present)) return false;
  // size becomes the bit count of the magnitude: -5 gives 3, and is then put as -6, whose low 3
  // bits 010 Extend turns back into -5.
  int magnitude = difference < 0 ? -difference : difference;
  int size = 0;
  while (magnitude != 0) {
    ++size;
    magnitude >>= 1;
  }
  if (!present[size]) return false;
  Put(code[size], length[size]);
  // Negative differences are sent as difference - 1 in `size` bits.
  if (size > 0) Put(static_cast<std::uint32_t>(difference < 0 ? difference - 1 : difference), size);
  return true;
}

void BitJoiner::FinishStuffedInto(std::vector<std::uint8_t>* out) {
  // Three leftover bits, for instance, get five one-bits. The Drain after it is needed because Put
  // drains only from 32 bits on.
  if ((pendingBits_ & 7) != 0) Put(0xFF, 8 - (pendingBits_ & 7));
  Drain();
  const std::uint8_t* at = bytes_.data();
  const std::uint8_t* const end = at + bytes_.size();
  out->reserve(out->size() + bytes_.size() + bytes_.size() / 128 + 16);
  while (at < end) {
    const void* found = std::memchr(at, 0xFF, static_cast<std::size_t>(end - at));
    const std::uint8_t* ff = found != nullptr ? static_cast<const std::uint8_t*>(found) + 1 : end;
    out->insert(out->end(), at, ff);
    if (found != nullptr) out->push_back(0x00);
    at = ff;
  }
  bytes_.clear();
}

}  // namespace jpegentropy
