/*
 * The constructor clones a model's tags and strips the model from the bitmap, and the destructor
 * puts the clones back under their own keys. The bitmap must therefore outlive the object.
 */
#include "imagefiles/metadataaside.h"

MetadataModelSetAside::MetadataModelSetAside(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model)
    : bitmap_(bitmap), model_(model) {
  FITAG* tag = nullptr;
  FIMETADATA* search = FreeImage_FindFirstMetadata(model, bitmap, &tag);
  if (search == nullptr) return;
  do {
    if (FITAG* copy = FreeImage_CloneTag(tag)) tags_.push_back(copy);
  } while (FreeImage_FindNextMetadata(search, &tag));
  FreeImage_FindCloseMetadata(search);
  // This comes after the search is closed, as it destroys the tags the search walks.
  FreeImage_SetMetadata(model, bitmap, nullptr, nullptr);  // removes the whole model
}

MetadataModelSetAside::~MetadataModelSetAside() {
  for (FITAG* tag : tags_) {
    FreeImage_SetMetadata(model_, bitmap_, FreeImage_GetTagKey(tag), tag);
    FreeImage_DeleteTag(tag);
  }
}
