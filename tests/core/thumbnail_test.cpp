/*
 * Checks how thumbnails get their size and what stands in for pictures that can't be read. The box
 * rule is tested on bare numbers first; then files written to a temporary folder, and real
 * photographs, go through the loading steps and the finished image is measured against that rule.
 * The generated pictures are never black, because black is the mark of the placeholder: size alone
 * would not tell a loaded square picture from a failed one.
 */
#include "imagefiles/thumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/image.h>

#include <fstream>
#include <string>

#include "support/testsupport.h"

namespace {

// Writes a width x height image of one colour in the given format.
std::string WriteImage(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                       wxBitmapType type, unsigned char red = 200) {
  // The false leaves the pixels uncleared, so the loop has to set every byte of them.
  wxImage image(width, height, false);
  unsigned char* data = image.GetData();
  for (long i = 0; i < long(width) * height; ++i) {
    data[i * 3] = red;
    data[i * 3 + 1] = 60;
    data[i * 3 + 2] = 30;
  }
  const std::string path = dir.File(name);
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string can't do.
  EXPECT_TRUE(image.SaveFile(path, type));
  return path;
}

// An image without pixels would count as black too, so callers check IsOk first.
bool AllBlack(const wxImage& image) {
  const unsigned char* data = image.GetData();
  for (long i = 0; i < long(image.GetWidth()) * image.GetHeight() * 3; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

}  // namespace

// Higher than wide means 40 high: 75x100 gives 75 * 40 / 100 = 30 wide. Everything else, squares
// included, becomes 100 wide even if that enlarges it, as with 40x40. A side that rounds down to 0
// is raised to 1, and a picture with no height gets the full 100x100 box.
TEST(ThumbnailBox, FitsPortraitIntoFortyHighAndTheRestIntoAHundredWideNeverZero) {
  const struct {
    int width, height, boxWidth, boxHeight;
  } cases[] = {
      {100, 75, 100, 75},   {75, 100, 30, 40},    {100, 100, 100, 100}, {40, 40, 100, 100},
      {1, 100, 1, 40},      // 1 * 40 / 100 would be 0
      {100, 1, 100, 1},     {200, 1, 100, 1},     // 1 * 100 / 200 would be 0
      {39, 40, 39, 40},     {0, 0, 100, 100},     {3, 0, 100, 100},
  };
  for (const auto& c : cases) {
    const ThumbnailSize box = ThumbnailBox(c.width, c.height);
    EXPECT_EQ(box.width, c.boxWidth) << c.width << "x" << c.height;
    EXPECT_EQ(box.height, c.boxHeight) << c.width << "x" << c.height;
  }
}

TEST(CreateThumbnailImage, ScalesPhotographsIntoTheirBoxes) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    int width, height;
    wxBitmapType type;
    int boxWidth, boxHeight;
  } cases[] = {
      {"landscape.jpg", 1600, 1200, wxBITMAP_TYPE_JPEG, 100, 75},
      {"portrait.jpg", 1200, 1600, wxBITMAP_TYPE_JPEG, 30, 40},
      {"square.png", 300, 300, wxBITMAP_TYPE_PNG, 100, 100},
      {"small.png", 20, 10, wxBITMAP_TYPE_PNG, 100, 50},
      // Much higher than wide: FreeImage's thumbnail is 1 pixel wide, whose
      // box would be 0 pixels wide.
      {"needle.png", 10, 5000, wxBITMAP_TYPE_PNG, 1, 40},
      {"ribbon.png", 5000, 10, wxBITMAP_TYPE_PNG, 100, 1},
      // A PNG named like a JPEG: the content decides.
      {"png-named.jpg", 400, 200, wxBITMAP_TYPE_PNG, 100, 50},
  };
  for (const auto& c : cases) {
    const std::string path = WriteImage(dir, c.name, c.width, c.height, c.type);
    const wxImage thumbnail = CreateThumbnailImage(path.c_str());
    ASSERT_TRUE(thumbnail.IsOk()) << c.name;
    EXPECT_EQ(thumbnail.GetWidth(), c.boxWidth) << c.name;
    EXPECT_EQ(thumbnail.GetHeight(), c.boxHeight) << c.name;
    // The size can't reveal a failed load for square.png, since the placeholder also ends up as
    // 100x100.
    EXPECT_FALSE(AllBlack(thumbnail)) << c.name << " got the placeholder";
  }
}

TEST(LoadFreeImageThumbnail, ReducesAPhotographToAHundredPixelsOnItsLongerSide) {
  // 2268 x 1512 photographs: PNG, JPEG (decoded at reduced scale) and grey JPEG.
  for (const char* name : {"jxl/flower/flower.png", "jxl/flower/flower.png.im_q85_420.jpg",
                           "jxl/flower/flower.png.im_q85_gray.jpg"}) {
    // The caller owns the returned bitmap and has to unload it.
    FIBITMAP* thumbnail = LoadFreeImageThumbnail(testsupport::PhotoPath(name).c_str());
    ASSERT_NE(thumbnail, nullptr) << name;
    EXPECT_EQ(FreeImage_GetWidth(thumbnail), 100u) << name;
    // 1512 * 100 / 2268 is 66.67, so the shorter side is rounded to the nearest pixel, not cut to
    // 66.
    EXPECT_EQ(FreeImage_GetHeight(thumbnail), 67u) << name;
    FreeImage_Unload(thumbnail);
    const wxImage shown = CreateThumbnailImage(testsupport::PhotoPath(name).c_str());
    EXPECT_EQ(shown.GetWidth(), 100) << name;
    EXPECT_EQ(shown.GetHeight(), 67) << name;
  }
}

TEST(CreateThumbnailImage, UnreadableInputGivesTheBlackPlaceholderSquare) {
  testsupport::TempDir dir;
  const std::string junk = dir.File("junk.jpg");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything reads it.
  std::ofstream(junk) << "this is not an image, whatever its name says";
  const std::string empty = dir.File("empty.png");
  // Braces are needed: with parentheses this would declare a stream named empty instead of
  // creating the file.
  std::ofstream{empty};
  const std::string fifo = dir.File("pipe.jpg");
  // Nobody ever writes to this pipe, so a loader that simply opened it for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  for (const std::string& path : {junk, empty, fifo, dir.File("missing.jpg"), dir.path()}) {
    EXPECT_EQ(LoadFreeImageThumbnail(path.c_str()), nullptr) << path;
    const wxImage placeholder = LoadThumbnailImage(path.c_str());
    ASSERT_TRUE(placeholder.IsOk()) << path;
    EXPECT_EQ(placeholder.GetWidth(), 40);
    EXPECT_EQ(placeholder.GetHeight(), 40);
    const wxImage shown = CreateThumbnailImage(path.c_str());
    ASSERT_TRUE(shown.IsOk()) << path;
    // The 40x40 placeholder goes through the same box rule as a picture, and a square becomes
    // 100x100.
    EXPECT_EQ(shown.GetWidth(), 100);
    EXPECT_EQ(shown.GetHeight(), 100);
    EXPECT_TRUE(AllBlack(shown)) << path;
  }
}
