/*
 * Turns a bitmap's tags into table rows by walking a fixed list of metadata models and appending
 * the rows of each one that has tags. The list is built anew for each bitmap, because the maker
 * note label depends on its Make tag. Rows hold their own strings, so they stay valid after the
 * bitmap is unloaded.
 */
#include "imagefiles/metadata.h"

#include <cstring>

namespace {

// Constructing a std::string from a null pointer is undefined, so a null text becomes an empty
// one.
std::string TextOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The Make tag's text, bounded by the tag's own length: a missing tag, a
// tag of another type or a value without its terminating zero must not be
// read as a zero-terminated text.
std::string CameraMaker(FIBITMAP* bitmap) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Make", &tag) || tag == nullptr) return {};
  if (FreeImage_GetTagType(tag) != FIDT_ASCII) return {};
  const char* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
  if (value == nullptr) return {};
  const std::size_t length = FreeImage_GetTagLength(tag);
  // The search stops at the tag's length: "ABC" with its zero and length 4 gives 3 characters, and
  // without a zero all of the length is taken.
  const void* end = std::memchr(value, '\0', length);
  std::string maker(value, end != nullptr ? static_cast<const char*>(end) - value : length);
  // Cameras pad the text with blanks.
  while (!maker.empty() && maker.back() == ' ') maker.pop_back();
  return maker;
}

}  // namespace

std::string MakerNoteLabel(FIBITMAP* bitmap) {
  const std::string maker = CameraMaker(bitmap);
  return maker.empty() ? std::string("Makernote") : maker + " Makernote";
}

std::vector<MetadataGroup> MetadataGroupsInListingOrder(FIBITMAP* bitmap) {
  return {
      {FIMD_COMMENTS, "Comments"},
      {FIMD_EXIF_MAIN, "Exif - main info"},
      {FIMD_EXIF_EXIF, "Exif - advanced info"},
      {FIMD_EXIF_GPS, "Exif GPS"},
      {FIMD_EXIF_INTEROP, "Exif interoperability"},
      {FIMD_EXIF_MAKERNOTE, MakerNoteLabel(bitmap)},
      {FIMD_IPTC, "IPTC/NAA"},
      {FIMD_GEOTIFF, "GEOTIFF"},
  };
}

// Rows already in the vector are kept, which lets ReadImageMetadata gather several models into one
// list.
void CollectMetadataRows(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const std::string& label,
                         std::vector<MetadataRow>& rows) {
  if (bitmap == nullptr) return;
  FITAG* tag = nullptr;
  FIMETADATA* handle = FreeImage_FindFirstMetadata(model, bitmap, &tag);
  if (handle == nullptr) return;
  do {
    // In a do-while loop, continue goes to the condition, so the next tag is still fetched.
    if (tag == nullptr) continue;
    // Each text is copied into a string here, before the next tag's formatting can overwrite
    // FreeImage's buffer.
    rows.push_back(MetadataRow{TextOrEmpty(FreeImage_GetTagKey(tag)),
                               TextOrEmpty(FreeImage_TagToString(model, tag, nullptr)),
                               TextOrEmpty(FreeImage_GetTagDescription(tag)), label});
  } while (FreeImage_FindNextMetadata(handle, &tag));
  FreeImage_FindCloseMetadata(handle);
}

std::vector<MetadataRow> ReadImageMetadata(FIBITMAP* bitmap) {
  std::vector<MetadataRow> rows;
  if (bitmap == nullptr) return rows;
  for (const MetadataGroup& group : MetadataGroupsInListingOrder(bitmap)) {
    if (FreeImage_GetMetadataCount(group.model, bitmap) != 0) {
      CollectMetadataRows(bitmap, group.model, group.label, rows);
    }
  }
  return rows;
}
