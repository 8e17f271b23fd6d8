// A structural check of Photoshop files before FreeImage reads them.
//
// FreeImage's PSD reader trusts the header and the run-length table of the
// merged image: a width beyond the format's limit, a file cut short inside
// the table or the image data, or a run that reaches past its row's bytes
// or a row that does not unpack to exactly one row (an empty one will do)
// makes it copy with negative or overlong lengths, far outside its buffers.
// This check reads the header and walks the table and every row's runs with
// stdio's buffer and no allocation that depends on the file.
#pragma once

#include "imagefiles/readoutcome.h"

// What the check found: EndsEarly when the file ends before the end of its
// merged image data (raw or run-length), Corrupt when a value lies outside
// the format's limits or a run-length row does not fit, None otherwise
// (see PsdImageDataIsSound).
ReadFailure CheckPsdImageData(const char* path);

// False when the PSD or PSB file at path has a size, channel count or depth
// outside the format's limits, is cut short before the end of its merged
// image data (raw or run-length), or has a run-length row whose runs do not
// lie within the row's stated byte count or do not unpack to one row. True for sound files, for
// ZIP-compressed image data (not checked) and for files that are no PSD at
// all.
bool PsdImageDataIsSound(const char* path);
