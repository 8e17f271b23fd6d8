// Row-by-row pixel copies between standard FreeImage bitmaps
// (standardbitmap.h) and toolkit images. FreeImageToWxImage and
// WxImageToFreeImage, declared in imagedata.h, are built on these.
#pragma once

#include "imagefiles/freeimage.h"
#include "imagefiles/standardbitmap.h"

class wxImage;

// Copies the image's pixels into a standard bitmap of the same size,
// flipping the rows; a 32-bit bitmap keeps its alpha. False, with nothing
// copied, when the sizes differ or the bitmap is not standard.
bool CopyImageIntoBitmap(const wxImage& image, FIBITMAP* bitmap);
