#include "imagefiles/cutfiles.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "imagefiles/bmpstructure.h"

namespace {

// The padding that ends each row of an uncompressed BMP file. Some writers
// leave it off the last row, and the readers take such a file whole: it is
// not counted as missing.
std::uint64_t BmpLastRowPadding(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header || header->compression == kBmpRle8 || header->compression == kBmpRle4) return 0;
  const std::uint64_t bits = std::uint64_t{header->width} * header->bitsPerPixel;
  return (bits + 31) / 32 * 4 - (bits + 7) / 8;
}

// FreeImage's WebP reader takes the file whole, as long as it is, and
// refuses it when the RIFF container's length says it should be longer.
bool RiffLongerThanFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char header[8];
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  const bool measured = read && std::fseek(file, 0, SEEK_END) == 0;
  const long size = measured ? std::ftell(file) : -1;
  std::fclose(file);
  if (!measured || size < 0 || std::memcmp(header, "RIFF", 4) != 0) return false;
  const std::uint64_t length = header[4] | (header[5] << 8) | (header[6] << 16) |
                               (std::uint64_t{header[7]} << 24);
  return length + 8 > static_cast<std::uint64_t>(size);
}

bool Said(const std::vector<std::string>& messages, const char* text) {
  for (const std::string& message : messages) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

// A reader that fills a buffer a block at a time asks for a whole block at
// the end of a whole file too, and gets part of one. Only another read
// after that one, or one that found nothing left, means that it wanted
// bytes that the file does not have.
bool ReadAheadRanOut(const ReadsPastEnd& reads) { return reads.shortReads > 1 || reads.emptyReads > 0; }

thread_local FreeImageMessagesHeard* listener = nullptr;

}  // namespace

// What each of FreeImage's readers does at the end of a file was found by
// reading whole files, files with bytes after their end, and files cut by
// one, two and four bytes, to 90, 50 and 10 per cent and after their header.
bool EndsBeforeLastRow(FREE_IMAGE_FORMAT format, const ReadsPastEnd& reads,
                       const std::vector<std::string>& messages, bool decoded, const char* path) {
  switch (format) {
    case FIF_J2K:
    case FIF_JP2:
      // OpenJPEG reads a megabyte at a time, past the end of every file,
      // and refuses a cut stream itself.
    case FIF_RAW:
      // LibRaw follows offsets of the camera makers' own structures; its
      // own checks decide.
      return false;
    case FIF_WEBP:
      return !decoded && RiffLongerThanFile(path);
    case FIF_TARGA:
      // The run-length reader measures the file and reads no further than
      // its end; there it says that the data is corrupted and keeps the
      // rows it has not filled. Uncompressed files are read a row at a
      // time, and a last row that is short is kept as it is; a whole file's
      // optional footer follows its pixels, so the reads alone cannot tell:
      // the pixels' length was checked before the read (claimedpixels.h).
      if (decoded && Said(messages, "Image data corrupted")) return true;
      return decoded ? ReadAheadRanOut(reads) : reads.shortReads > 0;
    case FIF_PCX:
      // It fills a buffer 2 KB at a time and decodes on from what the
      // buffer last held, also when the file ends inside the last block,
      // where its reads look as they do at the end of a whole file; a
      // 256-colour palette it reads from the end of the file, wherever
      // that now is: the pixels' length was checked before the read
      // (claimedpixels.h).
      if (decoded) return ReadAheadRanOut(reads);
      return reads.shortReads > 0;
    default:
      break;
  }
  if (reads.shortReads == 0) return false;
  // A reader that refused a file after it had asked for bytes past the end
  // refused it because the file ended.
  if (!decoded) return true;
  switch (format) {
    case FIF_JPEG:
      // It fills a buffer 4 KB at a time. Where a read finds nothing left,
      // it makes up an end marker and the rows not reached stay grey.
      return ReadAheadRanOut(reads);
    case FIF_BMP:
      // The pixels are asked for in one read.
      return reads.bytesMissing > BmpLastRowPadding(path);
    default:
      // The other readers ask for exactly what they need.
      return true;
  }
}

// libpng's errors in its data: a chunk whose checksum fails, a deflate
// stream that does not decode ("invalid code lengths set", "incorrect data
// check"), rows missing at the end of the image data ("Not enough image
// data"). A PNG file is told by its signature, and libpng reads every
// variant of the format: whatever else it refuses is damage too.
ReadFailure DamageTheReaderReported(FREE_IMAGE_FORMAT format, const std::vector<std::string>& messages) {
  if (format != FIF_PNG || messages.empty()) return ReadFailure::None;
  if (Said(messages, "Not enough image data") || Said(messages, "Read Error")) return ReadFailure::EndsEarly;
  return ReadFailure::Corrupt;
}

bool ToolkitReadEndsBeforeLastRow(const ReadsPastEnd& reads, bool decoded, const char* path) {
  if (reads.shortReads == 0) return false;
  if (!decoded) return true;
  // The toolkit's BMP reader asks for each row's padding on its own.
  if (ReadBmpHeader(path)) return reads.bytesMissing > BmpLastRowPadding(path);
  // Its JPEG reader fills a buffer a block at a time; its PCX reader takes
  // a byte at a time and carries on with made-up bytes at the end.
  return ReadAheadRanOut(reads);
}

FreeImageMessagesHeard::FreeImageMessagesHeard() : outer_(listener) { listener = this; }

FreeImageMessagesHeard::~FreeImageMessagesHeard() { listener = outer_; }

void FreeImageMessagesHeard::Hear(const char* message) {
  if (listener == nullptr || message == nullptr) return;
  try {
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    listener->messages_.push_back(std::move(text));
  } catch (...) {
    // Memory ran out: the message is lost, FreeImage goes on.
  }
}
