#include "imagefiles/gifstructure.h"

#include "imagefiles/filebytes.h"

std::optional<GifFirstFrame> ReadGifFirstFrame(std::FILE* file) {
  unsigned char screen[13];
  if (!ReadAt(file, 0, screen, sizeof screen)) return std::nullopt;
  GifFirstFrame frame;
  frame.screenWidth = Little16(screen + 6);
  frame.screenHeight = Little16(screen + 8);
  long at = sizeof screen;
  if (screen[10] & 0x80) at += 3L << ((screen[10] & 7) + 1);  // global colour table
  // The blocks before the descriptor are skipped by their sizes. A file can
  // hold any number of extension blocks; a few hundred suffice for any real
  // one, and the walk gives up after them.
  for (int block = 0; block < 256; ++block) {
    unsigned char introducer[2];
    if (!ReadAt(file, at, introducer, 2)) break;
    if (introducer[0] == 0x2C) {
      unsigned char descriptor[9];
      if (!ReadAt(file, at + 1, descriptor, sizeof descriptor)) break;
      frame.found = true;
      frame.frameWidth = Little16(descriptor + 4);
      frame.frameHeight = Little16(descriptor + 6);
      frame.dataStart = at + 1 + static_cast<long>(sizeof descriptor);
      if (descriptor[8] & 0x80) frame.dataStart += 3L << ((descriptor[8] & 7) + 1);  // local colour table
      break;
    }
    if (introducer[0] != 0x21) break;
    at += 2;  // introducer and label, then sub-blocks up to an empty one
    unsigned char length = 0;
    while (ReadAt(file, at, &length, 1) && length != 0) at += 1 + length;
    at += 1;
  }
  return frame;
}
