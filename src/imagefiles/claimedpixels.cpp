#include "imagefiles/claimedpixels.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "imagefiles/bmpstructure.h"
#include "imagefiles/filebytes.h"
#include "imagefiles/gifstructure.h"
#include "imagefiles/jpegheader.h"
#include "imagefiles/pcxstructure.h"
#include "imagefiles/rareformatclaims.h"
#include "imagefiles/targastructure.h"
#include "imagefiles/tiffstructure.h"

namespace {

ClaimCheck Bounded(bool tooShort) { return ClaimCheck{tooShort ? ReadFailure::EndsEarly : ReadFailure::None, true}; }

std::optional<std::uint64_t> LengthOf(std::FILE* file) {
  const long length = FileLength(file);
  if (length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

// Deflate's best: a match of 258 bytes in two bits.
constexpr std::uint64_t kDeflateBestRatio = 1032;

// PNG: the filtered rows (a filter byte, then the row's samples) are one
// deflate stream, which the file must be long enough to hold.
ClaimCheck CheckPng(std::FILE* file) {
  unsigned char header[29];
  if (!ReadAt(file, 0, header, sizeof header) || std::string_view(reinterpret_cast<char*>(header) + 12, 4) != "IHDR") {
    return {};
  }
  const std::uint64_t width = Big16(header + 16) << 16 | Big16(header + 18);
  const std::uint64_t height = Big16(header + 20) << 16 | Big16(header + 22);
  const unsigned depth = header[24];
  unsigned channels = 0;
  switch (header[25]) {
    case 0: case 3: channels = 1; break;  // grey, palette
    case 4: channels = 2; break;           // grey and alpha
    case 2: channels = 3; break;           // colour
    case 6: channels = 4; break;           // colour and alpha
    default: return {};                   // the reader refuses it itself
  }
  const std::optional<std::uint64_t> size = LengthOf(file);
  if (!size) return {};
  // Interlaced passes only add filter bytes: the plain rows are the least.
  const std::uint64_t rows = height * (1 + (width * channels * depth + 7) / 8);
  return Bounded(*size < rows / kDeflateBestRatio);
}

// Anymaps: a text header of numbers and comments, then the samples, in
// binary or as decimal text.
class AnymapHeader {
 public:
  explicit AnymapHeader(std::FILE* file) : file_(file) {}

  // The next number of the header; comments run from '#' to the line's end.
  std::optional<std::uint64_t> Number() {
    int c = std::getc(file_);
    for (;;) {
      if (c == '#') {
        while (c != EOF && c != '\n' && c != '\r') c = std::getc(file_);
      } else if (c != EOF && std::isspace(c)) {
        c = std::getc(file_);
      } else {
        break;
      }
    }
    if (c == EOF || !std::isdigit(c)) return std::nullopt;
    std::uint64_t value = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(file_)) {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > (std::uint64_t{1} << 32)) return std::nullopt;
    }
    // The one white-space character after the last number is the header's.
    return value;
  }

 private:
  std::FILE* file_;
};

ClaimCheck CheckAnymap(std::FILE* file) {
  unsigned char magic[2];
  if (!ReadAt(file, 0, magic, sizeof magic) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') return {};
  const int kind = magic[1] - '0';
  AnymapHeader header(file);
  const std::optional<std::uint64_t> width = header.Number();
  const std::optional<std::uint64_t> height = header.Number();
  const bool bilevel = kind == 1 || kind == 4;
  const std::optional<std::uint64_t> maximum = bilevel ? std::optional<std::uint64_t>(1) : header.Number();
  if (!width || !height || !maximum) return {};
  const long dataStart = std::ftell(file);
  const std::optional<std::uint64_t> size = LengthOf(file);
  if (dataStart < 0 || !size) return {};
  const std::uint64_t data = *size - std::min<std::uint64_t>(*size, static_cast<std::uint64_t>(dataStart));
  const std::uint64_t samples = *width * *height * (kind == 3 || kind == 6 ? 3 : 1);
  const std::uint64_t sampleBytes = *maximum > 255 ? 2 : 1;
  std::uint64_t least = 0;
  switch (kind) {
    case 1: least = samples; break;                                // a digit a pixel, no separators needed
    case 2: case 3: least = samples > 0 ? 2 * samples - 1 : 0; break;  // digits apart
    case 4: least = *height * ((*width + 7) / 8); break;
    default: least = samples * sampleBytes; break;
  }
  return Bounded(data < least);
}

// LZW: each code is at least 3 bits and stands for at most 4096 pixels.
constexpr std::uint64_t kLzwPixelsPerByte = 4096 * 8 / 3;

// GIF: the first frame's codes; the logical screen around it may be any
// size, as the background fills it.
ClaimCheck CheckGif(std::FILE* file) {
  const std::optional<GifFirstFrame> frame = ReadGifFirstFrame(file);
  const std::optional<std::uint64_t> size = LengthOf(file);
  if (!frame || !frame->found || !size) return {};
  const std::uint64_t start = static_cast<std::uint64_t>(frame->dataStart);
  const std::uint64_t data = *size - std::min(*size, start);
  const std::uint64_t pixels = std::uint64_t{frame->frameWidth} * frame->frameHeight;
  return Bounded(data * kLzwPixelsPerByte < pixels);
}

// Targa: colour-mapped, true-colour and grey data, raw or run-length.
ClaimCheck CheckTarga(const char* path, std::FILE* file) {
  unsigned char type;
  if (!ReadAt(file, 2, &type, 1)) return {};
  const bool known = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  if (!known) return {};
  return Bounded(TargaPixelsEndEarly(path));
}


// JPEG: Huffman codes of at least a bit for every block of the first scan
// (jpegheader.h); arithmetic codes have no such bound.
ClaimCheck CheckJpeg(const char* path) {
  const std::optional<JpegHeaderFacts> facts = ReadJpegHeaderFacts(path);
  if (!facts || facts->minimumBytes == 0) return {};
  return Bounded(facts->TooShortForItsBlocks());
}

}  // namespace

ClaimCheck CheckClaimedPixels(const char* path, FREE_IMAGE_FORMAT format) {
  if (format == FIF_JPEG) return CheckJpeg(path);
  if (format == FIF_BMP) {
    const ReadFailure layout = CheckBmpLayout(path);
    return ClaimCheck{layout, layout == ReadFailure::None};
  }
  if (format == FIF_PCX) return Bounded(PcxPixelsEndEarly(path));
  const FilePtr file = OpenForReading(path);
  if (!file) return {};
  switch (format) {
    case FIF_PNG: return CheckPng(file.get());
    case FIF_GIF: return CheckGif(file.get());
    case FIF_TARGA: return CheckTarga(path, file.get());
    case FIF_TIFF: return CheckTiffImageData(file.get());
    case FIF_DDS: return CheckDdsClaim(file.get());
    case FIF_RAS: return CheckSunRasterClaim(file.get());
    case FIF_HDR: return CheckRadianceClaim(file.get());
    case FIF_PFM: return CheckFloatMapClaim(file.get());
    case FIF_PBM: case FIF_PBMRAW: case FIF_PGM: case FIF_PGMRAW: case FIF_PPM: case FIF_PPMRAW:
      return CheckAnymap(file.get());
    default: return {};
  }
}
