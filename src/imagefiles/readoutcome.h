// What reading an image file found, for the message that tells the user why
// a file is not shown or filtered. The readers fill it in (LoadImageFile,
// LoadStandardBitmap); the window and the command-line tool word it.
#pragma once

#include <string>

#include <wx/string.h>

// What reading an image file found, for the message that tells the user.
// EndsEarly and Corrupt are damage: a file of a format that can be read, of
// which rows or data were lost or made up (see IsDamage).
enum class ReadFailure { None, Missing, NotAFile, NoPermission, TooLarge, EndsEarly, Corrupt, NotAnImage, OutOfMemory };

// Whether the failure is damage to the file itself, which both programs name
// with its cause wherever a file is refused.
inline bool IsDamage(ReadFailure failure) { return failure == ReadFailure::EndsEarly || failure == ReadFailure::Corrupt; }

struct ReadOutcome {
  ReadFailure failure = ReadFailure::None;
  int errorNumber = 0;    // errno, where the system refused (NoPermission and the like)
  std::string warning;    // damage the decoder recovered from without losing rows; empty when none
  bool Failed() const { return failure != ReadFailure::None; }
};

// One sentence for the user that names the file (as given) and the cause, through the
// program's translation lookup, e.g. "cut.jpg is damaged: it ends before its last row."
wxString DescribeReadFailure(const ReadOutcome& outcome, const wxString& fileName);

// Whether the file at path can be opened for reading at all: None, or
// Missing, NotAFile or NoPermission (with the system's errno). Only a
// regular file passes: a FIFO or a device named like an image would block
// or never end.
ReadOutcome CheckFileIsReadable(const char* path);

// Why a readable file gave no picture when no reader ran out of bytes:
// EndsEarly or Corrupt for an icon or cursor whose structure is damaged
// (bmpstructure.h), TooLarge when its header claims more than the program
// takes (imageguard.h), else NotAnImage.
ReadFailure WhyNoReaderTookFile(const char* path);
