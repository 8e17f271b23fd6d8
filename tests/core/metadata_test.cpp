/*
 * Checks how ReadImageMetadata turns the tags attached to a FreeImage bitmap into an ordered list
 * of labelled rows, and how MakerNoteLabel builds the maker-note label from the Make tag. Tags are
 * attached to a fresh bitmap from NewBitmap, and the rows that come back are compared by label,
 * key, value and description. The closing test loads a JPEG instead, so its tags come from the
 * decoder. GroupLabels reduces the rows to their sequence of groups, which lets order be checked
 * apart from content.
 */
#include "imagefiles/metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/metadatatags.h"
#include "support/testsupport.h"

namespace {

using metadatatest::AttachTag;
using metadatatest::AttachText;
using metadatatest::Bitmap;
using metadatatest::NewBitmap;

// The labels of the rows, each run of equal labels once.
std::vector<std::string> GroupLabels(const std::vector<MetadataRow>& rows) {
  std::vector<std::string> labels;
  for (const MetadataRow& row : rows) {
    // Only the previous label is compared, so a group split into two runs shows up twice: rows A,
    // A, B, A give A, B, A. That lets the order check also catch scattered groups. The empty()
    // test must come first, as back() needs an element.
    if (labels.empty() || labels.back() != row.label) labels.push_back(row.label);
  }
  return labels;
}

}  // namespace

TEST(ReadImageMetadata, ListsGroupsInTheFixedOrderWithMakerNotesAfterInteroperability) {
  Bitmap bitmap = NewBitmap();
  // Attached in the reverse of the listing order, with the unlisted models.
  AttachText(bitmap.get(), FIMD_GEOTIFF, "GeoASCIIParams", "WGS 84");
  AttachText(bitmap.get(), FIMD_XMP, "XMLPacket", "<x:xmpmeta/>");
  AttachText(bitmap.get(), FIMD_EXIF_RAW, "ExifRaw", "raw bytes");
  AttachText(bitmap.get(), FIMD_CUSTOM, "Custom", "custom");
  AttachText(bitmap.get(), FIMD_IPTC, "Keywords", "flowers");
  AttachText(bitmap.get(), FIMD_EXIF_MAKERNOTE, "OwnerName", "someone");
  AttachText(bitmap.get(), FIMD_EXIF_INTEROP, "InteroperabilityIndex", "R98");
  AttachText(bitmap.get(), FIMD_EXIF_GPS, "GPSMapDatum", "WGS-84");
  AttachText(bitmap.get(), FIMD_EXIF_EXIF, "LensModel", "50mm", "Lens name");
  // Attached after the maker note, yet its text must still appear in the label "Canon Makernote".
  AttachText(bitmap.get(), FIMD_EXIF_MAIN, "Make", "Canon");
  AttachText(bitmap.get(), FIMD_EXIF_MAIN, "Model", "Canon EOS");
  AttachText(bitmap.get(), FIMD_COMMENTS, "Comment", "holiday");

  const std::vector<MetadataRow> rows = ReadImageMetadata(bitmap.get());
  EXPECT_EQ(GroupLabels(rows),
            (std::vector<std::string>{"Comments", "Exif - main info", "Exif - advanced info", "Exif GPS",
                                      "Exif interoperability", "Canon Makernote", "IPTC/NAA", "GEOTIFF"}));
  // Twelve tags went in and the XMP, raw Exif and custom ones are dropped, which leaves nine rows
  // under eight labels, because Make and Model share one group. The check is fatal since rows[3]
  // is read below.
  ASSERT_EQ(rows.size(), 9u);
  for (const MetadataRow& row : rows) {
    EXPECT_NE(row.key, "XMLPacket");
    EXPECT_NE(row.key, "ExifRaw");
    EXPECT_NE(row.key, "Custom");
  }
  // Row 0 is the comment and rows 1 and 2 are Make and Model, so the advanced Exif group starts at
  // 3.
  const MetadataRow& lens = rows[3];
  EXPECT_EQ(lens.key, "LensModel");
  EXPECT_EQ(lens.value, "50mm");
  EXPECT_EQ(lens.description, "Lens name");
  EXPECT_EQ(rows[0].description, "");  // no description: an empty cell
}

TEST(MakerNoteLabel, NamesTheMakerOnlyWhenAReadableMakeTextExists) {
  const struct {
    const char* name;
    const char* make;  // null: no Make tag
    // Length handed over with the tag, counting the terminating zero where there is one: "Canon"
    // is 6 with it and 5 without.
    std::size_t bytes;
    FREE_IMAGE_MDTYPE type;
    const char* label;
  } cases[] = {
      {"no Make tag", nullptr, 0, FIDT_ASCII, "Makernote"},
      {"plain", "Canon", 6, FIDT_ASCII, "Canon Makernote"},
      {"padded", "NIKON CORPORATION  ", 20, FIDT_ASCII, "NIKON CORPORATION Makernote"},
      {"without terminating zero", "Canon", 5, FIDT_ASCII, "Canon Makernote"},
      {"not a text", "ABCDEFGH", 8, FIDT_LONG, "Makernote"},
      {"empty", "", 1, FIDT_ASCII, "Makernote"},
  };
  for (const auto& c : cases) {
    Bitmap bitmap = NewBitmap();
    // Keeps the main Exif group present in every case, so the first one tests a missing Make tag
    // and not a missing group.
    AttachText(bitmap.get(), FIMD_EXIF_MAIN, "Model", "X100");
    if (c.make != nullptr) AttachTag(bitmap.get(), FIMD_EXIF_MAIN, "Make", c.make, c.bytes, c.type);
    EXPECT_EQ(MakerNoteLabel(bitmap.get()), c.label) << c.name;
  }
}

TEST(ReadImageMetadata, MakerNotesWithoutAMakeTagAreStillListed) {
  Bitmap bitmap = NewBitmap();
  AttachText(bitmap.get(), FIMD_EXIF_MAKERNOTE, "OwnerName", "someone");
  const std::vector<MetadataRow> rows = ReadImageMetadata(bitmap.get());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Makernote");
  EXPECT_EQ(rows[0].value, "someone");
}

TEST(ReadImageMetadata, NothingForANullBitmapOrOneWithoutMetadata) {
  EXPECT_TRUE(ReadImageMetadata(nullptr).empty());
  Bitmap bitmap = NewBitmap();
  EXPECT_TRUE(ReadImageMetadata(bitmap.get()).empty());
}

TEST(ReadImageMetadata, AFileWithExifAndXmpListsItsExifButNeverItsXmp) {
  const std::string path = testsupport::PhotoPath("jxl/jpeg_reconstruction/1x1_exif_xmp.jpg");
  Bitmap bitmap(FreeImage_Load(FIF_JPEG, path.c_str(), 0));
  ASSERT_NE(bitmap, nullptr);
  // Both groups must really be in the file; without XMP in it, the check that no XMLPacket row
  // appears would prove nothing.
  ASSERT_GT(FreeImage_GetMetadataCount(FIMD_XMP, bitmap.get()), 0u);
  ASSERT_GT(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, bitmap.get()), 0u);
  const std::vector<MetadataRow> rows = ReadImageMetadata(bitmap.get());
  ASSERT_FALSE(rows.empty());
  const std::vector<std::string> labels = GroupLabels(rows);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Exif - main info"), labels.end());
  for (const MetadataRow& row : rows) EXPECT_NE(row.key, "XMLPacket");
}
