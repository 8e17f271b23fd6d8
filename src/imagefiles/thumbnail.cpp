#include "imagefiles/thumbnail.h"

#include <sys/stat.h>

#include <algorithm>

#include <wx/log.h>

#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"

namespace {

// A FIFO or a device named like an image would block or never end.
bool IsRegularFile(const char* path) {
  struct stat info;
  return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// FreeImage's load flags for a fast thumbnail of each type.
int ThumbnailLoadFlags(FREE_IMAGE_FORMAT type) {
  if (type == FIF_JPEG) return kThumbnailMaxSide << 16;  // decode at reduced scale
  if (type == FIF_RAW) return RAW_PREVIEW;               // the embedded preview picture
  return 0;
}

wxImage BlackPlaceholder() {
  wxImage placeholder(kPlaceholderSide, kPlaceholderSide, true);
  return placeholder;
}

}  // namespace

FIBITMAP* LoadFreeImageThumbnail(const char* path) {
  if (!IsRegularFile(path) || !ImageFileIsAcceptable(path)) return nullptr;
  const FREE_IMAGE_FORMAT type = FreeImage_GetFileType(path, 0);
  if (type == FIF_UNKNOWN) return nullptr;
  // FreeImage shares libtiff with the toolkit, whose handler sends libtiff's
  // messages to the toolkit's log: dozens of "unknown tag" errors for every
  // TIFF. Thumbnails are made on the open-files worker, and a worker must
  // not log (the default target would show an error box); wxLogNull
  // silences only the thread it is made on.
  wxLogNull quiet;
  // The program's own load, which refuses a file that ends before its last
  // row: such a file gets the placeholder, not a thumbnail of made-up rows.
  FIBITMAP* full = LoadFreeImageBitmap(path, ThumbnailLoadFlags(type));
  if (full == nullptr) return nullptr;
  FIBITMAP* thumbnail = FreeImage_MakeThumbnail(full, kThumbnailMaxSide, TRUE);
  FreeImage_Unload(full);
  return thumbnail;
}

wxImage LoadThumbnailImage(const char* path) {
  FIBITMAP* thumbnail = LoadFreeImageThumbnail(path);
  if (thumbnail != nullptr) {
    wxImage* converted = FreeImageToWxImage(thumbnail, true);
    if (converted != nullptr) {
      wxImage image = *converted;
      delete converted;
      if (image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0) return image;
    }
  }
  return BlackPlaceholder();
}

ThumbnailSize ThumbnailBox(int width, int height) {
  if (width <= 0 || height <= 0) return ThumbnailSize{kThumbnailMaxSide, kThumbnailMaxSide};
  if (width < height) {
    const long long boxWidth = static_cast<long long>(width) * kPortraitThumbnailHeight / height;
    return ThumbnailSize{static_cast<int>(std::max(1LL, boxWidth)), kPortraitThumbnailHeight};
  }
  const long long boxHeight = static_cast<long long>(height) * kThumbnailMaxSide / width;
  return ThumbnailSize{kThumbnailMaxSide, static_cast<int>(std::max(1LL, boxHeight))};
}

wxImage CreateThumbnailImage(const char* path) {
  const wxImage image = LoadThumbnailImage(path);
  if (!image.IsOk()) return image;
  const ThumbnailSize box = ThumbnailBox(image.GetWidth(), image.GetHeight());
  return image.Scale(box.width, box.height, wxIMAGE_QUALITY_NORMAL);
}
