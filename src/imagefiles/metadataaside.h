// Keeps one metadata model of a bitmap out of a write.
#pragma once

#include <vector>

#include "imagefiles/freeimage.h"

// Removes every tag of model from bitmap while it lives, and attaches them
// again when it ends, so that one write can leave them out while the bitmap
// keeps them.
class MetadataModelSetAside {
 public:
  MetadataModelSetAside(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model);
  ~MetadataModelSetAside();
  MetadataModelSetAside(const MetadataModelSetAside&) = delete;
  MetadataModelSetAside& operator=(const MetadataModelSetAside&) = delete;

 private:
  FIBITMAP* bitmap_;
  FREE_IMAGE_MDMODEL model_;
  std::vector<FITAG*> tags_;  // copies, owned
};
