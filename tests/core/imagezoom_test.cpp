// The image view's zoom rule and the placement of the preview patch.
#include <gtest/gtest.h>

#include "frame/zoom.h"

namespace {

using imageview::PreviewPatchRect;
using imageview::ZoomedLength;

struct ZoomCase {
  int length;
  int percent;
  int expected;
};

TEST(ZoomedLengthTest, TruncatesTheSinglePrecisionProduct) {
  const ZoomCase cases[] = {
      {3000, 33, 989},   // 0.33f is a little below 0.33: not 990
      {3000, 100, 3000}, {2268, 50, 1134}, {1512, 250, 3780}, {1000, 0, 0},
      {7, 10, 0},        {999, 500, 4995}, {0, 300, 0},       {101, 99, 99},
  };
  for (const ZoomCase& c : cases) {
    EXPECT_EQ(ZoomedLength(c.length, c.percent), c.expected)
        << c.length << " at " << c.percent << " %";
  }
}

struct PatchCase {
  int px, py, width, height;
  int x0, y0, x1, y1;
};

TEST(PreviewPatchRectTest, StaysInsideTheImage) {
  const PatchCase cases[] = {
      {500, 400, 1000, 800, 372, 272, 628, 528},  // well inside: centred
      {10, 10, 1000, 800, 0, 0, 256, 256},        // top-left corner
      {990, 790, 1000, 800, 743, 543, 999, 799},  // bottom-right: one short of the edge
      {872, 500, 1000, 800, 744, 372, 1000, 628}, // right edge reached exactly
      {200, 100, 256, 256, 0, 0, 255, 256},       // 256 wide, mouse right of the middle: 255 columns
      {100, 100, 257, 300, 0, 0, 256, 256},
  };
  for (const PatchCase& c : cases) {
    const imageview::PatchRect r = PreviewPatchRect(c.px, c.py, c.width, c.height);
    EXPECT_EQ(r.x0, c.x0) << c.px << "," << c.py;
    EXPECT_EQ(r.y0, c.y0) << c.px << "," << c.py;
    EXPECT_EQ(r.x1, c.x1) << c.px << "," << c.py;
    EXPECT_EQ(r.y1, c.y1) << c.px << "," << c.py;
  }
}

TEST(PreviewPatchRectTest, Is256SquareForEveryPointOfALargeImage) {
  for (int p = 0; p < 1000; p += 7) {
    const imageview::PatchRect r = PreviewPatchRect(p, 999 - p, 1000, 1000);
    EXPECT_EQ(r.x1 - r.x0, 256) << p;
    EXPECT_EQ(r.y1 - r.y0, 256) << p;
    EXPECT_GE(r.x0, 0);
    EXPECT_LE(r.x1, 1000);
  }
}

}  // namespace
