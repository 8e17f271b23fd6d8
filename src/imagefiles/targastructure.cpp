#include "imagefiles/targastructure.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

bool TargaHeaderIsSound(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return true;  // nothing to judge: the reader fails by itself
  unsigned char header[18];
  const bool complete = std::fread(header, 1, sizeof header, file) == sizeof header;
  struct stat info;
  const bool sized = ::fstat(::fileno(file), &info) == 0;
  std::fclose(file);
  if (!complete || !sized) return false;

  const std::uint64_t identification = header[0];
  const bool hasColourMap = header[1] != 0;
  const std::uint64_t colourMapLength = header[5] | (header[6] << 8);
  const std::uint64_t colourMapEntryBits = header[7];
  const std::uint64_t colourMapBytes = hasColourMap ? colourMapLength * ((colourMapEntryBits + 7) / 8) : 0;
  // At least one byte of pixel data must follow.
  return sizeof header + identification + colourMapBytes < static_cast<std::uint64_t>(info.st_size);
}
