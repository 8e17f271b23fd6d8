/*
 * Checks how a grid cell renderer measures, draws, clones and frees the bitmap it owns, and how
 * thumbnails get into cells. Ownership is followed through reference counts: copies of a wxBitmap
 * share one counted data block, so a test keeps a copy as a probe and watches its count.
 * Attributes and renderers obtained from a grid are counted as well, and each is given back with
 * DecRef.
 */
#include "imagefiles/ui/imagecellrenderer.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>

#include "support/guitestsupport.h"
#include "support/testsupport.h"

namespace {

wxImage Filled(int width, int height, unsigned char red, unsigned char green, unsigned char blue) {
  // The pixels need no clearing, as the next call fills the whole image.
  wxImage image(width, height, false);
  image.SetRGB(wxRect(0, 0, width, height), red, green, blue);
  return image;
}

// Counts every wxBitmap sharing the data, the argument included. The bitmap must be valid, since
// an empty one has no data to ask.
int RefCount(const wxBitmap& bitmap) { return bitmap.GetRefData()->GetRefCount(); }

// A grid with the images grid's two columns, in a shown frame.
class ImagesGridTest : public ::testing::Test {
 protected:
  // The grid starts without rows, so the tests see only appended ones. The frame, as parent,
  // destroys the grid.
  ImagesGridTest() : grid_(new wxGrid(frame_.get(), wxID_ANY)) { grid_->CreateGrid(0, 2); }
  guitest::ShownFrame frame_;
  wxGrid* grid_;
};

}  // namespace

TEST(ImageCellRenderer, BestSizeIsTheBitmapsBoxPlusFourEachWay) {
  const struct {
    int width, height, bestWidth, bestHeight;
  } cases[] = {
      {30, 40, 34, 44}, {100, 75, 104, 79}, {100, 100, 104, 104}, {1, 40, 5, 44}, {100, 1, 104, 5},
  };
  guitest::ShownFrame frame;
  wxGrid grid(frame.get(), wxID_ANY);
  grid.CreateGrid(1, 1);
  wxGridCellAttr* attr = grid.GetOrCreateCellAttr(0, 0);
  wxMemoryDC dc;
  for (const auto& c : cases) {
    ImageCellRenderer renderer(new wxBitmap(Filled(c.width, c.height, 1, 2, 3)));
    const wxSize best = renderer.GetBestSize(grid, *attr, dc, 0, 0);
    EXPECT_EQ(best, wxSize(c.bestWidth, c.bestHeight)) << c.width << "x" << c.height;
  }
  // An empty bitmap counts as 0 x 0, which leaves just the margin of 2 pixels on each side.
  ImageCellRenderer empty(new wxBitmap);
  EXPECT_EQ(empty.GetBestSize(grid, *attr, dc, 0, 0), wxSize(4, 4));
  attr->DecRef();
}

TEST(ImageCellRenderer, DrawsAWhiteFrameOverTheGridsBrushAndTheBitmapTwoPixelsIn) {
  guitest::ShownFrame frame;
  wxGrid grid(frame.get(), wxID_ANY);
  grid.CreateGrid(1, 1);
  wxGridCellAttr* attr = grid.GetOrCreateCellAttr(0, 0);
  wxBitmap target(60, 60);
  {
    // The inner block ends the memory DC's hold on the target before its pixels are read.
    wxMemoryDC dc(target);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // Black background, blue brush and red bitmap are all different, so each sampled pixel tells
    // what painted it.
    dc.SetBrush(*wxBLUE_BRUSH);
    ImageCellRenderer renderer(new wxBitmap(Filled(20, 10, 255, 0, 0)));
    // The cell covers pixels 5 to 44 both ways. The bitmap starts at 5 + 2 = 7 and, being 20 x 10,
    // ends at (26, 16). The last argument marks the cell as selected, yet the expected colours
    // contain no highlight.
    renderer.Draw(grid, *attr, dc, wxRect(5, 5, 40, 40), 0, 0, true);
  }
  attr->DecRef();
  const wxImage drawn = target.ConvertToImage();
  auto pixel = [&drawn](int x, int y) {
    return wxColour(drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
  };
  EXPECT_EQ(pixel(5, 25), "#FFFFFF");  // frame, left edge
  EXPECT_EQ(pixel(25, 5), "#FFFFFF");  // frame, top edge
  EXPECT_EQ(pixel(44, 30), "#FFFFFF");  // frame, right edge
  EXPECT_EQ(pixel(7, 7), "#FF0000");  // bitmap's first pixel
  EXPECT_EQ(pixel(26, 16), "#FF0000");  // bitmap's last pixel
  EXPECT_EQ(pixel(27, 17), "#0000FF");  // the grid's brush
  EXPECT_EQ(pixel(6, 6), "#0000FF");  // between frame and bitmap
  EXPECT_EQ(pixel(50, 50), "#000000");  // outside the cell
}

TEST(ImageCellRenderer, CloneOwnsItsOwnBitmapSoEachIsFreedOnceInEitherOrder) {
  for (const bool originalFirst : {true, false}) {
    // Made with new because the final DecRef deletes the renderer.
    ImageCellRenderer* original = new ImageCellRenderer(new wxBitmap(Filled(30, 40, 9, 9, 9)));
    const wxBitmap probe = original->GetBitmap();  // counts the owners of the pixels
    // Two owners: the renderer's bitmap and the probe.
    ASSERT_EQ(RefCount(probe), 2);
    auto* clone = dynamic_cast<ImageCellRenderer*>(original->Clone());
    ASSERT_NE(clone, nullptr);
    // The clone has a wxBitmap object of its own, though both share the pixel data, which raises
    // the count to 3.
    EXPECT_NE(&clone->GetBitmap(), &original->GetBitmap());
    EXPECT_EQ(RefCount(probe), 3);
    ImageCellRenderer* first = originalFirst ? original : clone;
    ImageCellRenderer* second = originalFirst ? clone : original;
    first->DecRef();
    EXPECT_EQ(RefCount(probe), 2);
    ASSERT_TRUE(second->GetBitmap().IsOk());
    EXPECT_EQ(second->GetBitmap().GetSize(), wxSize(30, 40));
    second->DecRef();
    // Only the probe is left; a bitmap that was not freed would keep the count at 2.
    EXPECT_EQ(RefCount(probe), 1);
  }
}

TEST_F(ImagesGridTest, AppendedRowsHoldThumbnailAndPathAndDeletingThemFreesTheBitmaps) {
  const wxString paths[] = {"/photos/a.jpg", "/photos/b.png", "/photos/c.tif"};
  // The first row needs at least 75 + 4 = 79 pixels in height, which is checked below.
  const wxSize sizes[] = {wxSize(100, 75), wxSize(30, 40), wxSize(100, 100)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(AppendImageRow(grid_, Filled(sizes[i].x, sizes[i].y, 50, 100, 150), paths[i]));
  }
  ASSERT_EQ(grid_->GetNumberRows(), 3);
  wxBitmap probe;
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(grid_->GetCellValue(row, 1), paths[row]);
    wxGridCellRenderer* renderer = grid_->GetCellRenderer(row, 0);
    auto* image = dynamic_cast<ImageCellRenderer*>(renderer);
    ASSERT_NE(image, nullptr) << row;
    EXPECT_EQ(image->GetBitmap().GetSize(), sizes[row]);
    // The middle row serves as the sample for the ownership check.
    if (row == 1) probe = image->GetBitmap();
    // GetCellRenderer added a reference; keeping it would hold the bitmap alive after the rows are
    // deleted.
    renderer->DecRef();
  }
  // The grid sized the rows to the thumbnails.
  EXPECT_GE(grid_->GetRowSize(0), 79);
  EXPECT_EQ(RefCount(probe), 2);
  grid_->ClearGrid();
  // Clearing empties the cell values; deleting the rows is what releases their renderers.
  grid_->DeleteRows(0, grid_->GetNumberRows());
  EXPECT_EQ(RefCount(probe), 1);
}

TEST_F(ImagesGridTest, AnInvalidThumbnailShowsAsABlackSquare) {
  ASSERT_TRUE(AppendImageRow(grid_, wxImage(), "broken.jpg"));
  wxGridCellRenderer* renderer = grid_->GetCellRenderer(0, 0);
  auto* image = dynamic_cast<ImageCellRenderer*>(renderer);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(image->GetBitmap().IsOk());
  EXPECT_EQ(image->GetBitmap().GetSize(), wxSize(100, 100));
  const wxImage pixels = image->GetBitmap().ConvertToImage();
  // Channels cannot be negative, so a sum of 0 means that all three are 0.
  EXPECT_EQ(pixels.GetRed(50, 50) + pixels.GetGreen(50, 50) + pixels.GetBlue(50, 50), 0);
  renderer->DecRef();
}

TEST(CreateThumbnailBitmap, MakesTheCellBitmapOfAFile) {
  const wxBitmap* bitmap = CreateThumbnailBitmap(wxString(testsupport::FlowerPhotoPath()));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetSize(), wxSize(100, 67));
  // The function hands the bitmap over to its caller.
  delete bitmap;
}
