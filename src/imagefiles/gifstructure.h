// The first frame of a GIF file, found without decoding: FreeImage decodes
// that frame at the size of its image descriptor, which may be larger than
// the logical screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

struct GifFirstFrame {
  std::uint32_t screenWidth = 0;
  std::uint32_t screenHeight = 0;
  bool found = false;            // whether an image descriptor was reached
  std::uint32_t frameWidth = 0;  // the descriptor's size, when found
  std::uint32_t frameHeight = 0;
  long dataStart = 0;            // where the frame's LZW data starts, when found
};

// Nothing when file does not hold a whole logical screen descriptor.
std::optional<GifFirstFrame> ReadGifFirstFrame(std::FILE* file);
