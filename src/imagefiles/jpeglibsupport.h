// What the JPEG decoder and encoder (jpegcodec.h) need around libjpeg and
// FreeImage: libjpeg errors as a return instead of the process's exit, the
// file's bytes as FreeImage's reader hands them, and the parts of a
// FreeImage bitmap that are not its pixels.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "imagefiles/freeimage.h"
#include "imagefiles/jpegwarnings.h"

// An error manager whose fatal errors jump back to `jump` (set with
// setjmp by the function that drives libjpeg, which holds nothing with a
// destructor) and whose messages go nowhere. With `warnings`, a reader's
// warnings are noted there, and so is an unsupported marker, which is then
// skipped as FreeImage's reader skips it (its error handler returns).
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  JpegWarnings* warnings = nullptr;
};
jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap);

// The file read for libjpeg as FreeImage's reader reads it: 4096 bytes at a
// time from where the file stands, a skip read through, and a warning and a
// made-up end marker once the file is used up. libjpeg-turbo decodes
// damaged data differently when more of it is at hand at once, so only the
// same portions give FreeImage's pixels.
struct JpegChunkSource {
  jpeg_source_mgr manager;
  std::FILE* file = nullptr;
  bool startOfFile = true;
  std::uint64_t bytesRead = 0;  // from the file, not counting a made-up end marker
  JOCTET buffer[4096];
};
void InstallChunkSource(jpeg_decompress_struct* info, JpegChunkSource* source, std::FILE* file);

// How many of the file's bytes libjpeg has taken from the source.
inline std::uint64_t BytesTaken(const JpegChunkSource& source) {
  return source.bytesRead - source.manager.bytes_in_buffer;
}

// Copies to `to` what FreeImage keeps with a bitmap besides its pixels and
// that its JPEG reader sets and writer reads: every metadata model, the
// resolution, the ICC profile and the thumbnail. False when memory ran out.
bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to);
