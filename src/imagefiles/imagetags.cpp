// The program's own text tags written into every image saved through
// FreeImage, and FreeImage's silenced message handler.
#include <cstring>
#include <string>

#include "buildconfig.h"
#include "imagefiles/cutfiles.h"
#include "imagefiles/imagedata.h"

namespace {

struct TextTag {
  const char* key;
  FREE_IMAGE_MDMODEL model;
  std::string text;
};

void AttachTextTag(FIBITMAP* bitmap, const TextTag& tag) {
  FITAG* made = FreeImage_CreateTag();
  if (made == nullptr) return;
  // The value is stored with its terminating zero byte.
  const DWORD bytes = static_cast<DWORD>(tag.text.size() + 1);
  FreeImage_SetTagKey(made, tag.key);
  FreeImage_SetTagLength(made, bytes);
  FreeImage_SetTagCount(made, bytes);
  FreeImage_SetTagType(made, FIDT_ASCII);
  FreeImage_SetTagValue(made, tag.text.c_str());
  FreeImage_SetMetadata(tag.model, bitmap, FreeImage_GetTagKey(made), made);
  FreeImage_DeleteTag(made);
}

}  // namespace

void WriteImageMetadata(FIBITMAP* bitmap) {
  if (bitmap == nullptr) return;
  const std::string address = QUENLOR_WEB_ADDRESS;
  const TextTag tags[] = {
      {"Software", FIMD_COMMENTS, address},
      {"Software", FIMD_EXIF_MAIN, address},
      {"Software", FIMD_EXIF_RAW, address},
      {"OriginatingProgram", FIMD_IPTC, address},
      {"ProgramVersion", FIMD_IPTC, std::string(QUENLOR_VERSION) + ", build " + QUENLOR_BUILD_NUMBER},
      {"Keywords", FIMD_IPTC, std::string(QUENLOR_PRODUCT_NAME) + ", " + QUENLOR_WEB_HOST},
      {"CreatorTool", FIMD_XMP, address},
  };
  for (const TextTag& tag : tags) AttachTextTag(bitmap, tag);
}

// Nothing reaches the user; a read on the same thread may listen
// (cutfiles.h), since some readers tell only here how a file ended.
void IgnoreFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) { FreeImageMessagesHeard::Hear(message); }
