// What the band decoder and encoder (jpegbands.h) share: libjpeg errors as
// a return instead of the process's exit, bands on threads, and the parts of
// a FreeImage bitmap that are not its pixels.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <functional>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "imagefiles/freeimage.h"

// An error manager whose fatal errors jump back to `jump` (set with
// setjmp by the function that drives libjpeg, which holds nothing with a
// destructor) and whose messages go nowhere; warnings are counted in
// manager.num_warnings.
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap);

// Runs work(0) .. work(count - 1), each on its own thread, the first on
// the caller's; a part whose thread cannot be started runs on the caller's.
void RunBandsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);

// Copies to `to` what FreeImage keeps with a bitmap besides its pixels and
// that its JPEG reader sets and writer reads: every metadata model, the
// resolution, the ICC profile and the thumbnail. False when memory ran out.
bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to);
