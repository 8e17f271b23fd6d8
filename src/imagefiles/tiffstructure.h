// The first image of a TIFF file checked against its own directory before
// FreeImage reads it.
//
// FreeImage's TIFF reader allocates the whole bitmap from the directory's
// width and length and fills it strip by strip; strips that the directory
// does not list, or that lie past the end of the file, it leaves as they
// were and calls the picture good. A file of 2 KB could so become a grey
// picture of 240 megapixels. This reads the first directory (classic TIFF,
// either byte order) and checks that it lists every strip or tile of the
// image, that each lies within the file, and that the file is long enough
// for the image at its compression's best ratio.
#pragma once

#include <cstdio>

#include "imagefiles/claimedpixels.h"

// EndsEarly when a strip or tile is missing, reaches past the end of the
// file, or the file is too short for the image; bounded when the
// compression's ratio is known. Nothing (None, unbounded) for BigTIFF and
// for files whose first directory cannot be read: the reader judges those.
ClaimCheck CheckTiffImageData(std::FILE* file);
