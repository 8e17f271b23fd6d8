// What the JPEG encoder (jpegencoder.h) needs around libjpeg and FreeImage:
// libjpeg errors as a return instead of the process's exit, and the parts of
// a FreeImage bitmap that are not its pixels.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "imagefiles/freeimage.h"

// An error manager whose fatal errors jump back to `jump` (set with
// setjmp by the function that drives libjpeg, which holds nothing with a
// destructor) and whose messages go nowhere.
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap);

// Copies to `to` what FreeImage keeps with a bitmap besides its pixels and
// that its JPEG reader sets and writer reads: every metadata model, the
// resolution, the ICC profile and the thumbnail. False when memory ran out.
bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to);
