// Thumbnails of image files for the list of open images.
//
// FreeImage decodes JPEG files at reduced scale and takes the embedded
// preview of camera RAW files, so opening many files never decodes them at
// full size. Everything here runs on any thread; only the toolkit bitmap,
// made from the thumbnail image on the GUI thread, needs a display.
#pragma once

#include <wx/image.h>

#include "imagefiles/freeimage.h"

// The longer side of a FreeImage thumbnail, in pixels.
constexpr int kThumbnailMaxSide = 100;
// The height of the box a portrait thumbnail is fitted into.
constexpr int kPortraitThumbnailHeight = 40;
// The side of the black square placeholder image of an unreadable file.
constexpr int kPlaceholderSide = 40;

struct ThumbnailSize {
  int width = 0;
  int height = 0;
};

// FreeImage thumbnail of the file (longer side at most 100 pixels), null
// when FreeImage cannot identify the file by its content, load it or reduce
// it. Only regular files are opened. The caller owns the result.
FIBITMAP* LoadFreeImageThumbnail(const char* path);

// The thumbnail as a toolkit image, or a 40 x 40 black placeholder when
// FreeImage cannot make one. Not valid (IsOk() false) only when memory runs
// out.
wxImage LoadThumbnailImage(const char* path);

// The box a width x height thumbnail is shown in: 40 pixels high for
// portrait images, 100 pixels wide for the others. No side is ever 0: the
// toolkit cannot scale to an empty size, so a side that would round down to
// 0 (an image more than 40 times as high as wide, or more than 100 times as
// wide as high) becomes 1.
ThumbnailSize ThumbnailBox(int width, int height);

// The thumbnail image scaled to its box: what a grid cell shows. Not valid
// only when memory runs out.
wxImage CreateThumbnailImage(const char* path);
