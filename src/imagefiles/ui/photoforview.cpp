/*
 * Loads an image file and sets a second copy of its pixels beside it.
 */
#include "imagefiles/ui/photoforview.h"

PhotoForView ReadPhotoForView(const std::string& fileName) {
  PhotoForView photo;
  photo.holder = LoadImageFile(fileName.c_str(), &photo.outcome);
  const wxImage* image = photo.holder != nullptr ? photo.holder->GetImage() : nullptr;
  // Plain assignment of a wxImage would share the pixels by reference count; Copy duplicates them.
  if (image != nullptr && image->IsOk()) photo.original = image->Copy();
  return photo;
}
