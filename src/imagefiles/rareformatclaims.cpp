/*
 * Compares the bytes a file holds after its header with the least that the header's dimensions
 * call for, and reports EndsEarly when there are fewer. Each check takes the file's length, reads
 * its own header fields, works out a minimum and a data start, and hands both to Bounded for the
 * verdict. A header that cannot be read or is not handled gives a default ClaimCheck instead. The
 * binary formats are read as one fixed block, while the text ones go line by line from the start
 * of the stream.
 */
#include "imagefiles/rareformatclaims.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "imagefiles/filebytes.h"

namespace {

// A data start past the end counts as no data, since the unsigned subtraction would otherwise wrap
// to a huge size: 100 bytes with a start of 128 leaves 0. Exactly the least amount passes.
ClaimCheck Bounded(std::uint64_t fileSize, std::uint64_t dataStart, std::uint64_t least) {
  const std::uint64_t data = fileSize - std::min(fileSize, dataStart);
  return ClaimCheck{data < least ? ReadFailure::EndsEarly : ReadFailure::None, true};
}

std::optional<std::uint64_t> SizeOf(std::FILE* file) {
  const long length = FileLength(file);
  if (length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

std::uint32_t Big32(const unsigned char* p) { return Big16(p) << 16 | Big16(p + 2); }

// A line of a text header, without its line end; nothing at the end of the
// file or past a sane length.
std::optional<std::string> Line(std::FILE* file) {
  std::string line;
  for (int c = std::getc(file); c != '\n'; c = std::getc(file)) {
    // A last line without a line end gives nothing, even if it has text. The length limit keeps a
    // binary file without line ends from being collected whole.
    if (c == EOF || line.size() > 4096) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  return line;
}

}  // namespace

ClaimCheck CheckDdsClaim(std::FILE* file) {
  unsigned char header[128];
  const std::optional<std::uint64_t> size = SizeOf(file);
  if (!size || !ReadAt(file, 0, header, sizeof header)) return {};
  const std::uint64_t height = Little32(header + 12);
  const std::uint64_t width = Little32(header + 16);
  const std::uint32_t formatFlags = Little32(header + 80);
  constexpr std::uint32_t kFourCc = 0x4;
  if ((formatFlags & kFourCc) != 0) {
    const std::string code(reinterpret_cast<const char*>(header + 84), 4);
    // Partial blocks at the edges count as whole ones: 5 x 4 pixels make 2 x 1 blocks, so 16 bytes
    // at 8 a block.
    const std::uint64_t blocks = (width + 3) / 4 * ((height + 3) / 4);
    if (code == "DXT1") return Bounded(*size, sizeof header, blocks * 8);
    if (code == "DXT2" || code == "DXT3" || code == "DXT4" || code == "DXT5") {
      return Bounded(*size, sizeof header, blocks * 16);
    }
    return {};  // the reader refuses other codes itself
  }
  const std::uint64_t bits = Little32(header + 88);
  if (bits == 0) return {};
  // Each row rounds up to whole bytes: 3 pixels of 24 bits take 9.
  return Bounded(*size, sizeof header, height * ((width * bits + 7) / 8));
}

ClaimCheck CheckSunRasterClaim(std::FILE* file) {
  unsigned char header[32];
  const std::optional<std::uint64_t> size = SizeOf(file);
  if (!size || !ReadAt(file, 0, header, sizeof header) || Big32(header) != 0x59A66A95u) return {};
  const std::uint64_t width = Big32(header + 4);
  const std::uint64_t height = Big32(header + 8);
  const std::uint64_t depth = Big32(header + 12);
  const std::uint32_t type = Big32(header + 20);
  const std::uint64_t dataStart = sizeof header + std::uint64_t{Big32(header + 28)};  // after the colour map
  // A row of 10 pixels at depth 1 rounds up to one 16-bit unit, 2 bytes.
  const std::uint64_t rows = height * ((width * depth + 15) / 16 * 2);  // rows padded to 16 bits
  switch (type) {
    case 0: case 1: case 3: return Bounded(*size, dataStart, rows);
    // 256 / 3 is a little over 85, so dividing by 86 keeps the minimum below what the best
    // possible packing needs.
    case 2: return Bounded(*size, dataStart, rows / 86);  // a run of 256 bytes in 3
    default: return {};
  }
}

ClaimCheck CheckRadianceClaim(std::FILE* file) {
  const std::optional<std::uint64_t> size = SizeOf(file);
  if (!size || std::fseek(file, 0, SEEK_SET) != 0) return {};
  // Header lines up to an empty one, then the resolution: "-Y 15000 +X 16000"
  // or another orientation; scanlines run along the second axis.
  for (int lines = 0;; ++lines) {
    const std::optional<std::string> line = Line(file);
    // Bounds the search for the empty line in a file that has none.
    if (!line || lines > 1000) return {};
    if (line->empty()) break;
  }
  const std::optional<std::string> resolution = Line(file);
  const long dataStart = std::ftell(file);
  if (!resolution || dataStart < 0) return {};
  char firstAxis[3] = {}, secondAxis[3] = {};
  unsigned long scanlines = 0, length = 0;
  // The widths in %2s leave room for the terminator in the three-byte arrays. Only the first
  // number enters the minimum, so 15000 scanlines need 60000 bytes.
  if (std::sscanf(resolution->c_str(), "%2s %lu %2s %lu", firstAxis, &scanlines, secondAxis, &length) != 4) {
    return {};
  }
  return Bounded(*size, static_cast<std::uint64_t>(dataStart), std::uint64_t{scanlines} * 4);
}

ClaimCheck CheckFloatMapClaim(std::FILE* file) {
  const std::optional<std::uint64_t> size = SizeOf(file);
  if (!size || std::fseek(file, 0, SEEK_SET) != 0) return {};
  // These three calls must stay in this order: each moves the stream on by one line, and the
  // position after the third is where the floats begin.
  const std::optional<std::string> kind = Line(file);
  const std::optional<std::string> dimensions = Line(file);
  const std::optional<std::string> scale = Line(file);
  const long dataStart = std::ftell(file);
  if (!kind || !dimensions || !scale || dataStart < 0 || (*kind != "PF" && *kind != "Pf")) return {};
  unsigned long width = 0, height = 0;
  if (std::sscanf(dimensions->c_str(), "%lu %lu", &width, &height) != 2) return {};
  const std::uint64_t channels = *kind == "PF" ? 3 : 1;
  // Four bytes a float: 10 x 10 pixels need 1200 bytes for PF and 400 for Pf.
  return Bounded(*size, static_cast<std::uint64_t>(dataStart), std::uint64_t{width} * height * channels * 4);
}
