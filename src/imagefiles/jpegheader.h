// What a JPEG file's headers say, read by libjpeg up to the first scan
// without decoding any of it (FreeImage's header-only load starts the
// decompressor, which decodes every scan of a progressive file first).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include <jpeglib.h>

struct JpegHeaderFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool progressive = false;
  bool arithmetic = false;
  // The fewest bytes a sound file with these headers has (JpegMinimumBytes);
  // 0 where there is no such bound.
  std::uint64_t minimumBytes = 0;
  std::uint64_t fileBytes = 0;

  // Whether the file is too short for the blocks its headers claim: it was
  // cut, or its header lies about the size.
  bool TooShortForItsBlocks() const { return fileBytes < minimumBytes; }
};

// The facts of the JPEG file at path; nothing when libjpeg cannot read its
// headers up to a first scan.
std::optional<JpegHeaderFacts> ReadJpegHeaderFacts(const char* path);

// For a decompressor that jpeg_read_header brought to its first scan, whose
// data starts `scanStart` bytes into the file: where that data starts plus
// a byte for every 8 blocks of the scan. A Huffman code is at least one bit
// long, and the first scan of a sound file codes every one of its blocks
// with at least one code: a sequential scan, or the DC scan a progressive
// file starts with. (Interleaved, the scan's blocks are its MCUs' blocks,
// edge padding included; of one component, that component's blocks.) 0 for
// arithmetic coding, whose codes take fractions of a bit, and for a first
// scan of AC coefficients, whose runs of empty blocks take a code each.
std::uint64_t JpegMinimumBytes(const jpeg_decompress_struct& info, std::uint64_t scanStart);
