// How the readers meet the end of a file that was cut short.
//
// A reader that is given a file which ends before its last row does one of
// three things: it refuses the file (PNG, TIFF, GIF, the floating-point
// formats), it fills the rows it could not read with black or grey and
// calls the picture good (BMP, JPEG, binary anymaps, Targa, WBMP, icons,
// the toolkit's JPEG and PCX readers), or, reading from a stream that
// leaves the rest of a short read untouched, it keeps whatever the memory
// held. None of them says why. So every read of an image file goes through
// a stream that notes what the reader asked for beyond the end of the file
// (ReadsPastEnd), and EndsBeforeLastRow tells from that, and from what each
// format's reader does at the end of a whole file, whether the file was cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagefiles/freeimage.h"
#include "imagefiles/readoutcome.h"

// What a reader asked for beyond the end of a file, noted by the stream it
// reads through; the read itself behaves as fread does.
struct ReadsPastEnd {
  unsigned shortReads = 0;        // reads that got fewer bytes than they asked for
  unsigned emptyReads = 0;        // reads that asked at the end and got nothing
  unsigned cutItems = 0;          // reads that got part of an item of more than one byte
  std::uint64_t bytesMissing = 0; // all the bytes asked for that were not there

  // Notes a read of `asked` bytes in items of itemSize bytes that got `got`.
  void Note(std::size_t asked, std::size_t got, std::size_t itemSize) {
    if (got >= asked) return;
    ++shortReads;
    if (got == 0) ++emptyReads;
    if (itemSize > 1 && got % itemSize != 0) ++cutItems;
    bytesMissing += asked - got;
  }
};

// Whether the file at path, read by FreeImage's reader of format with the
// reads and the messages noted, ends before its last row. `decoded` says
// whether the reader gave a picture: a reader that refused a file and had
// asked for bytes past its end refused it for its end.
bool EndsBeforeLastRow(FREE_IMAGE_FORMAT format, const ReadsPastEnd& reads,
                       const std::vector<std::string>& messages, bool decoded, const char* path);

// Why the reader of format refused a file it knew by its content, where its
// messages tell of damage: EndsEarly when its data ran out, Corrupt when
// its data did not decode. None when they tell nothing of the kind (a
// variant the reader does not take, say): the caller words that.
ReadFailure DamageTheReaderReported(FREE_IMAGE_FORMAT format, const std::vector<std::string>& messages);

// The same for the toolkit's readers, which read through a stream of the
// toolkit's own (see LoadWithToolkit).
bool ToolkitReadEndsBeforeLastRow(const ReadsPastEnd& reads, bool decoded, const char* path);

// FreeImage's messages of the reads on this thread while one of these is
// alive (the innermost one hears them): FreeImage has one message handler
// for the whole process, and reads run on several threads at once.
class FreeImageMessagesHeard {
 public:
  FreeImageMessagesHeard();
  ~FreeImageMessagesHeard();
  FreeImageMessagesHeard(const FreeImageMessagesHeard&) = delete;
  FreeImageMessagesHeard& operator=(const FreeImageMessagesHeard&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }

  // Gives message to the listener of this thread, if there is one.
  static void Hear(const char* message);

 private:
  std::vector<std::string> messages_;
  FreeImageMessagesHeard* outer_;
};
