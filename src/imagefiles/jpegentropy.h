// The entropy-coded data of a baseline JPEG scan, bit by bit: enough to join
// scans that encoders wrote for horizontal bands of one image into the scan
// of the whole image, with the bytes one encoder would have written.
//
// A baseline scan codes each block's DC coefficient as the difference from
// the previous block of the same component, and packs the Huffman codes of
// all blocks into one stream of bits; 0xFF bytes are followed by a stuffed
// 0x00, and the last byte is filled up with one-bits. A band encoded on its
// own starts its DC differences from 0 and ends on a whole byte: to join
// bands, each band's first DC codes are coded again against the last DC
// values of the band above, and the bands' bits are laid end to end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jpegentropy {

// A Huffman table as a DHT segment gives it: how many codes each length
// 1..16 has, then the symbols in code order.
struct HuffmanTable {
  std::uint8_t counts[16] = {};
  std::vector<std::uint8_t> symbols;
};

// A component of an interleaved scan: its blocks per MCU and its tables.
struct ScanComponent {
  int blocksWide = 1;  // horizontal sampling factor
  int blocksHigh = 1;  // vertical sampling factor
  const HuffmanTable* dc = nullptr;
  const HuffmanTable* ac = nullptr;
};

constexpr int kMaxScanComponents = 4;

// What a band's scan holds, as far as joining it to others needs.
struct BandScan {
  std::size_t bitLength = 0;  // the coded bits, without the final fill
  int components = 0;
  // Per component, the first block's DC code: where it lies, and the DC
  // value it gives (its difference from 0).
  std::size_t firstDcBegin[kMaxScanComponents] = {};
  std::size_t firstDcEnd[kMaxScanComponents] = {};
  int firstDc[kMaxScanComponents] = {};
  // Per component, the DC value of the band's last block.
  int lastDc[kMaxScanComponents] = {};
};

// The entropy-coded bytes without their stuffed zero bytes, followed by
// eight 0xFF bytes (fill, so that reads may run past the end). False when
// the data holds a marker (0xFF followed by anything but 0x00): a scan with
// restart markers or a cut one.
bool Unstuff(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* bits);

// Reads the unstuffed bits of a scan of `mcus` MCUs of the components, as
// its encoder wrote them, and fills in *scan. False when the bits are not
// such a scan: a code missing from a table, a block with more than 63 AC
// coefficients, too few bits, or more than seven fill bits or a zero among
// them at the end.
bool ReadBandScan(const std::vector<std::uint8_t>& bits, const ScanComponent* components, int count,
                  std::size_t mcus, BandScan* scan);

// Collects bits MSB first; stuffing comes at the end (Stuffed).
class BitJoiner {
 public:
  explicit BitJoiner(std::size_t expectedBytes) { bytes_.reserve(expectedBytes); }
  // Appends the low `count` bits of value, 0 <= count <= 32.
  void Put(std::uint32_t value, int count);
  // Appends bits [from, to) of unstuffed data (as Unstuff gives it).
  void Append(const std::vector<std::uint8_t>& bits, std::size_t from, std::size_t to);
  // The DC difference coded with the table, as a baseline encoder codes it.
  // False when the table has no code for its size.
  bool PutDcDifference(const HuffmanTable& table, int difference);
  // Fills the last byte with one-bits and returns all bytes, 0xFF bytes
  // followed by a stuffed 0x00, appended to *out.
  void FinishStuffedInto(std::vector<std::uint8_t>* out);

 private:
  void Drain();
  std::vector<std::uint8_t> bytes_;
  std::uint64_t pending_ = 0;  // the low pendingBits_ bits are not in bytes_ yet
  int pendingBits_ = 0;
};

}  // namespace jpegentropy
