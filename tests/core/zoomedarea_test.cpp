// What the view shows of an image at a zoom, made rectangle by rectangle:
// every pixel must be the one that the toolkit's whole-image scaling at
// normal quality puts there. The toolkit itself is the reference.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "frame/zoom.h"
#include "frame/zoomedarea.h"

namespace {

using imageview::NearestSourceIndices;
using imageview::ZoomedArea;
using imageview::ZoomedLength;

// Every pixel differs from its neighbours, so a crop one pixel off shows.
wxImage Noise(int width, int height, std::uint32_t seed) {
  wxImage image(width, height, false);
  unsigned char* data = image.GetData();
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height * 3; ++i) {
    state = state * 1664525u + 1013904223u;
    data[i] = static_cast<unsigned char>(state >> 24);
  }
  return image;
}

// Where two images differ first, for the failure message; "" when equal in
// size, pixels, alpha and mask.
std::string FirstDifference(const wxImage& expected, const wxImage& actual) {
  if (expected.GetSize() != actual.GetSize()) return "size differs";
  if (expected.HasAlpha() != actual.HasAlpha()) return "alpha differs";
  if (expected.HasMask() != actual.HasMask()) return "mask differs";
  if (expected.HasMask() &&
      (expected.GetMaskRed() != actual.GetMaskRed() ||
       expected.GetMaskGreen() != actual.GetMaskGreen() ||
       expected.GetMaskBlue() != actual.GetMaskBlue())) {
    return "mask colour differs";
  }
  const std::size_t pixels = static_cast<std::size_t>(expected.GetWidth()) * expected.GetHeight();
  if (std::memcmp(expected.GetData(), actual.GetData(), pixels * 3) == 0 &&
      (!expected.HasAlpha() || std::memcmp(expected.GetAlpha(), actual.GetAlpha(), pixels) == 0)) {
    return "";
  }
  for (int y = 0; y < expected.GetHeight(); ++y) {
    for (int x = 0; x < expected.GetWidth(); ++x) {
      if (expected.GetRed(x, y) != actual.GetRed(x, y) ||
          expected.GetGreen(x, y) != actual.GetGreen(x, y) ||
          expected.GetBlue(x, y) != actual.GetBlue(x, y) ||
          (expected.HasAlpha() && expected.GetAlpha(x, y) != actual.GetAlpha(x, y))) {
        return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  }
  return "pixels differ";
}

// Compares ZoomedArea with a crop of the whole image scaled by the toolkit,
// for rectangles in the corners, the middle, across the edges and single
// pixels.
void ExpectSameAsWholeScale(const wxImage& image, int zoomedWidth, int zoomedHeight) {
  const std::string what = std::to_string(image.GetWidth()) + "x" +
                           std::to_string(image.GetHeight()) + " to " +
                           std::to_string(zoomedWidth) + "x" + std::to_string(zoomedHeight);
  const wxImage whole = image.Scale(zoomedWidth, zoomedHeight, wxIMAGE_QUALITY_NORMAL);
  ASSERT_TRUE(whole.IsOk()) << what;
  const int w = zoomedWidth, h = zoomedHeight;
  const wxRect areas[] = {
      wxRect(0, 0, w, h),
      wxRect(0, 0, (w + 2) / 3, (h + 2) / 3),
      wxRect(w / 3, h / 4, (w + 1) / 2, (h + 1) / 2),
      wxRect(w - (w + 3) / 4, h - (h + 3) / 4, (w + 3) / 4, (h + 3) / 4),
      wxRect(w - 1, h - 1, 1, 1),
      wxRect(w / 2, 0, 1, h),
  };
  for (const wxRect& area : areas) {
    const wxImage part = ZoomedArea(image, w, h, area);
    ASSERT_TRUE(part.IsOk()) << what << " area " << area.x << "," << area.y;
    EXPECT_EQ(FirstDifference(whole.GetSubImage(area), part), "")
        << what << " area " << area.x << "," << area.y << " " << area.width << "x" << area.height;
  }
}

TEST(ZoomedAreaTest, EqualsTheWholeScaledImageAtEveryKindOfZoom) {
  // By the zoom's single-precision rule 800x600 shrinks by whole factors at
  // 1, 4, 25 and 50 % (10 % gives 79x59), where the toolkit averages blocks;
  // 37x23 never does...
  const wxImage even = Noise(800, 600, 1);
  const wxImage odd = Noise(37, 23, 2);
  for (const int zoom : {1, 4, 10, 20, 25, 33, 50, 67, 99, 100, 101, 150, 250, 333, 499, 500}) {
    SCOPED_TRACE(zoom);
    for (const wxImage* image : {&even, &odd}) {
      const int w = ZoomedLength(image->GetWidth(), zoom);
      const int h = ZoomedLength(image->GetHeight(), zoom);
      if (w > 0 && h > 0) ExpectSameAsWholeScale(*image, w, h);
    }
  }
  // ...and sizes where only one side shrinks by a whole factor, or one
  // side keeps its length while the other changes.
  ExpectSameAsWholeScale(even, 800, 300);
  ExpectSameAsWholeScale(even, 400, 599);
  ExpectSameAsWholeScale(even, 800, 1200);
  ExpectSameAsWholeScale(odd, 37, 1);
  ExpectSameAsWholeScale(Noise(1, 1, 3), 5, 5);
}

TEST(ZoomedAreaTest, KeepsAlphaAndMaskAsTheToolkitScalesThem) {
  wxImage withAlpha = Noise(60, 40, 4);
  withAlpha.SetAlpha();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) withAlpha.SetAlpha(x, y, static_cast<unsigned char>((x * 7 + y * 13) % 5 == 0 ? 0 : x * 4 + y));
  wxImage withMask = Noise(60, 40, 5);
  withMask.SetMaskColour(10, 20, 30);
  for (int y = 0; y < 40; y += 3)
    for (int x = 0; x < 60; x += 2) withMask.SetRGB(x, y, 10, 20, 30);
  // A block of the mask colour only: its shrunk pixel takes the mask colour.
  withMask.SetRGB(wxRect(0, 0, 6, 4), 10, 20, 30);
  for (const wxImage* image : {&withAlpha, &withMask}) {
    for (const wxSize& size : {wxSize(60, 40), wxSize(30, 20), wxSize(10, 10), wxSize(20, 5),
                               wxSize(45, 31), wxSize(300, 200)}) {
      ExpectSameAsWholeScale(*image, size.x, size.y);
    }
  }
}

TEST(ZoomedAreaTest, ClipsToTheZoomedImageAndRefusesWhatHasNoArea) {
  const wxImage image = Noise(100, 80, 6);
  const wxImage part = ZoomedArea(image, 500, 400, wxRect(450, 380, 100, 100));
  ASSERT_TRUE(part.IsOk());
  EXPECT_EQ(part.GetSize(), wxSize(50, 20));
  EXPECT_EQ(FirstDifference(image.Scale(500, 400).GetSubImage(wxRect(450, 380, 50, 20)), part), "");

  EXPECT_FALSE(ZoomedArea(image, 500, 400, wxRect(500, 0, 10, 10)).IsOk());
  EXPECT_FALSE(ZoomedArea(image, 500, 400, wxRect(-20, -20, 20, 20)).IsOk());
  EXPECT_FALSE(ZoomedArea(image, 0, 400, wxRect(0, 0, 10, 10)).IsOk());
  EXPECT_FALSE(ZoomedArea(wxImage(), 500, 400, wxRect(0, 0, 10, 10)).IsOk());
}

// The picked source column of long sides, where the toolkit's truncated
// fixed-point step drifts: read back from the toolkit scaling one row that
// holds each column's own number.
TEST(NearestSourceIndicesTest, PicksTheToolkitsColumnsOfLongSides) {
  struct Case {
    std::uint32_t from, to;
  };
  for (const Case c : {Case{6000, 30000}, Case{8000, 40000}, Case{33000, 165000},
                       Case{33000, 10890}, Case{7000, 6999}, Case{5000, 5001}}) {
    wxImage numbered(static_cast<int>(c.from), 1, false);
    for (std::uint32_t x = 0; x < c.from; ++x) {
      numbered.SetRGB(static_cast<int>(x), 0, x & 0xff, (x >> 8) & 0xff, x >> 16);
    }
    const wxImage scaled = numbered.Scale(static_cast<int>(c.to), 1, wxIMAGE_QUALITY_NORMAL);
    const std::vector<std::uint32_t> indices = NearestSourceIndices(c.from, c.to, 0, c.to);
    ASSERT_EQ(indices.size(), c.to);
    int wrong = 0;
    for (std::uint32_t i = 0; i < c.to; ++i) {
      const std::uint32_t shown = scaled.GetRed(static_cast<int>(i), 0) |
                                  (scaled.GetGreen(static_cast<int>(i), 0) << 8) |
                                  (scaled.GetBlue(static_cast<int>(i), 0) << 16);
      if (shown != indices[i] && ++wrong < 5) {
        ADD_FAILURE() << c.from << " to " << c.to << ": column " << i << " shows " << shown
                      << ", not " << indices[i];
      }
    }
    EXPECT_EQ(wrong, 0) << c.from << " to " << c.to;
  }
}

TEST(NearestSourceIndicesTest, StartsAnywhereAlongTheSide) {
  // 6000 to 30000: the step is 13107/65536, just under 1/5, so the sixth
  // column still shows source column 0 and the last shows 5999.
  EXPECT_EQ(NearestSourceIndices(6000, 30000, 0, 12),
            (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
  EXPECT_EQ(NearestSourceIndices(6000, 30000, 29995, 5),
            (std::vector<std::uint32_t>{5998, 5999, 5999, 5999, 5999}));
  const std::vector<std::uint32_t> all = NearestSourceIndices(1512, 3780, 0, 3780);
  const std::vector<std::uint32_t> tail = NearestSourceIndices(1512, 3780, 2000, 1780);
  EXPECT_EQ(std::vector<std::uint32_t>(all.begin() + 2000, all.end()), tail);
}

}  // namespace
