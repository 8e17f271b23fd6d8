/*
 * Checks how ShowImageMetadata fills a wxGrid from the tags of a bitmap. Each test builds bitmaps
 * in memory, attaches text tags, passes them with the fixture's grid to the function, and compares
 * whole columns or the row count with what is expected. The fixture is built anew for each test,
 * so rows carry over only between calls inside one test.
 */
#include "imagefiles/ui/metadatagrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/guitestsupport.h"
#include "support/metadatatags.h"

using metadatatest::AttachText;
using metadatatest::Bitmap;
using metadatatest::NewBitmap;

namespace {

// The "Meta Data" grid: four labelled columns, no rows.
class MetadataGridTest : public ::testing::Test {
 protected:
  MetadataGridTest() : grid_(new wxGrid(frame_.get(), wxID_ANY)) {
    grid_->CreateGrid(0, 4);
    grid_->EnableEditing(false);
  }

  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (int row = 0; row < grid_->GetNumberRows(); ++row) {
      // UTF-8 bytes let the expectations be plain byte strings, whatever the locale.
      cells.push_back(grid_->GetCellValue(row, column).utf8_string());
    }
    return cells;
  }

  // Must stay declared before grid_, whose initializer takes this frame as the parent window.
  guitest::ShownFrame frame_;
  wxGrid* grid_;
};

}  // namespace

TEST_F(MetadataGridTest, ListsEveryTagWithItsGroupLabelInListingOrder) {
  // The tags are attached in a different order from the expected listing, so a grid that merely
  // kept insertion order would fail: Keywords goes in first and is expected last.
  Bitmap bitmap = NewBitmap();
  AttachText(bitmap.get(), FIMD_IPTC, "Keywords", "flowers");
  AttachText(bitmap.get(), FIMD_EXIF_MAKERNOTE, "OwnerName", "someone");
  AttachText(bitmap.get(), FIMD_EXIF_INTEROP, "InteroperabilityIndex", "R98");
  // Six tags are attached but five rows expected; the XMP packet gets none.
  AttachText(bitmap.get(), FIMD_XMP, "XMLPacket", "<x:xmpmeta/>");
  AttachText(bitmap.get(), FIMD_EXIF_MAIN, "Make", "Canon", "Maker of the camera");
  AttachText(bitmap.get(), FIMD_COMMENTS, "Comment", "Caf\xe9");  // Latin-1, not UTF-8

  ASSERT_TRUE(ShowImageMetadata(bitmap.get(), grid_));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Comment", "Make", "InteroperabilityIndex", "OwnerName",
                                                 "Keywords"}));
  // The Latin-1 byte E9 must arrive as the UTF-8 pair C3 A9.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Caf\xc3\xa9", "Canon", "R98", "someone", "flowers"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"", "Maker of the camera", "", "", ""}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"Comments", "Exif - main info", "Exif interoperability",
                                                 "Canon Makernote", "IPTC/NAA"}));
}

TEST_F(MetadataGridTest, ASecondImageReplacesEveryRowOfTheFirst) {
  Bitmap first = NewBitmap();
  for (const char* key : {"Artist", "Copyright", "Model", "Software"}) {
    AttachText(first.get(), FIMD_EXIF_MAIN, key, "first");
  }
  Bitmap second = NewBitmap();
  AttachText(second.get(), FIMD_COMMENTS, "Comment", "second");

  ASSERT_TRUE(ShowImageMetadata(first.get(), grid_));
  ASSERT_EQ(grid_->GetNumberRows(), 4);
  ASSERT_TRUE(ShowImageMetadata(second.get(), grid_));
  // Column reads every row, so any of the four earlier rows left behind would make this comparison
  // fail.
  EXPECT_EQ(Column(0), std::vector<std::string>{"Comment"});
  EXPECT_EQ(Column(1), std::vector<std::string>{"second"});

  // An image without metadata empties the grid.
  Bitmap bare = NewBitmap();
  ASSERT_TRUE(ShowImageMetadata(bare.get(), grid_));
  EXPECT_EQ(grid_->GetNumberRows(), 0);
  // And showing one on an empty grid must not trip the toolkit.
  ASSERT_TRUE(ShowImageMetadata(bare.get(), grid_));
  EXPECT_EQ(grid_->GetNumberRows(), 0);
}

TEST_F(MetadataGridTest, NullArgumentsLeaveTheGridAlone) {
  Bitmap bitmap = NewBitmap();
  AttachText(bitmap.get(), FIMD_COMMENTS, "Comment", "kept");
  ASSERT_TRUE(ShowImageMetadata(bitmap.get(), grid_));
  EXPECT_FALSE(ShowImageMetadata(nullptr, grid_));
  EXPECT_FALSE(ShowImageMetadata(bitmap.get(), nullptr));
  // The row from the successful call must survive both refused ones.
  EXPECT_EQ(Column(1), std::vector<std::string>{"kept"});
}

TEST_F(MetadataGridTest, MakerNotesWithoutMakeAreListedUnderAPlainLabel) {
  Bitmap bitmap = NewBitmap();
  AttachText(bitmap.get(), FIMD_EXIF_MAKERNOTE, "OwnerName", "someone");
  ASSERT_TRUE(ShowImageMetadata(bitmap.get(), grid_));
  // With Make set to Canon, as in the first test, the same tag is labelled "Canon Makernote".
  EXPECT_EQ(Column(3), std::vector<std::string>{"Makernote"});
}
