// Building FreeImage bitmaps with metadata tags for the tests (header only).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imagefiles/freeimage.h"

namespace metadatatest {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

inline Bitmap NewBitmap() { return Bitmap(FreeImage_Allocate(4, 4, 24)); }

// Attaches a tag of the given type whose value is `bytes` bytes of text.
inline void AttachTag(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key, const char* text,
                      std::size_t bytes, FREE_IMAGE_MDTYPE type = FIDT_ASCII,
                      const char* description = nullptr) {
  FITAG* tag = FreeImage_CreateTag();
  ASSERT_NE(tag, nullptr);
  FreeImage_SetTagKey(tag, key);
  FreeImage_SetTagType(tag, type);
  FreeImage_SetTagLength(tag, static_cast<DWORD>(bytes));
  FreeImage_SetTagCount(tag, static_cast<DWORD>(type == FIDT_ASCII ? bytes : bytes / 4));
  FreeImage_SetTagValue(tag, text);
  if (description != nullptr) FreeImage_SetTagDescription(tag, description);
  ASSERT_TRUE(FreeImage_SetMetadata(model, bitmap, key, tag));
  FreeImage_DeleteTag(tag);
}

inline void AttachText(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key, const char* text,
                       const char* description = nullptr) {
  AttachTag(bitmap, model, key, text, std::strlen(text) + 1, FIDT_ASCII, description);
}

}  // namespace metadatatest
