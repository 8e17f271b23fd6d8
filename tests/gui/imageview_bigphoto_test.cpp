// The image view with photos of today's cameras and a stitched panorama:
// 24 and 40 megapixels and 33000 x 1000 pixels, made at run time from the
// flower photograph and opened through File > Open, at 100 and 500 %.
//
// Scaling such a photo whole to 500 % is what the view must never do, and
// the toolkit cannot even hold 40 MP at 500 %, so the expected pixels come
// from the toolkit by another road: when it enlarges, it picks columns and
// rows independently, so scaling one row of numbered pixels and one column
// of them tells which source pixel every zoomed pixel shows.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "frame/zoom.h"
#include "imageviewfixture.h"
#include "photoframefixture.h"

namespace {

// Scroll bars beside the view rather than drawn over its edges, so that the
// screen can be compared pixel for pixel up to the image's last column.
const int kClassicScrollBars = setenv("GTK_OVERLAY_SCROLLING", "0", 1);

// The source index that each of the `to` zoomed pixels along a side of
// `from` pixels shows, as the toolkit's scaling picks it.
std::vector<int> PickedIndices(int from, int to) {
  wxImage numbered(from, 1, false);
  for (int i = 0; i < from; ++i) {
    numbered.SetRGB(i, 0, i & 0xff, (i >> 8) & 0xff, i >> 16);
  }
  const wxImage scaled = numbered.Scale(to, 1, wxIMAGE_QUALITY_NORMAL);
  std::vector<int> picked(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    picked[i] = scaled.GetRed(i, 0) | scaled.GetGreen(i, 0) << 8 | scaled.GetBlue(i, 0) << 16;
  }
  return picked;
}

// Kilobytes from a line of /proc/self/status.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stol(line.substr(std::string(field).size()));
    }
  }
  return -1;
}

// Starts measuring the peak memory afresh from what is in use now.
bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// What zooming a 24 MP photo to 500 % and scrolling may add to the peak
// memory. The address sanitizer keeps freed memory in quarantine (256 MB
// by default), which counts in the peak too.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kAllowedPeakGrowthKilobytes = 400 * 1024;
#else
constexpr long kAllowedPeakGrowthKilobytes = 50 * 1024;
#endif

class BigPhotoViewTest : public frametest::PhotoFrameTest {
 protected:
  BigPhotoViewTest() { frametest::Pump(); }

  // Makes the photo as a JPEG and opens it; the made image is gone again
  // before the view loads the file.
  void OpenMadePhoto(int width, int height) {
    const std::string path =
        directory.File("photo-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
    {
      wxImage photo = viewtest::StretchedFlower(width, height);
      photo.SetOption(wxIMAGE_OPTION_QUALITY, 90);
      ASSERT_TRUE(photo.SaveFile(path, wxBITMAP_TYPE_JPEG)) << path;
    }
    viewtest::OpenFile(frame.frame, path);
    ASSERT_NE(frame->displayedImage, nullptr);
    ASSERT_EQ(frame->displayedImage->GetSize(), wxSize(width, height));
  }

  // Checks the screen at the view's start, its middle and its end.
  void ExpectPhotoShownAt(int zoom) {
    const wxImage& photo = *frame->displayedImage;
    const int width = imageview::ZoomedLength(photo.GetWidth(), zoom);
    const int height = imageview::ZoomedLength(photo.GetHeight(), zoom);
    viewtest::ReleaseZoom(frame.frame, zoom);
    ASSERT_EQ(frame->ShownSize(), wxSize(width, height));
    const std::vector<int> columns = PickedIndices(photo.GetWidth(), width);
    const std::vector<int> rows = PickedIndices(photo.GetHeight(), height);
    const wxSize client = frame->ImagePanel->GetClientSize();
    for (const wxPoint& position :
         {wxPoint(0, 0), wxPoint(width / 2, height / 2), wxPoint(width, height)}) {
      viewtest::ScrollTo(frame.frame, position.x, position.y);
      const wxImage screen = viewtest::Screen(frame.frame);
      const wxPoint origin = frame->ImageScrolledWindow->CalcUnscrolledPosition(wxPoint(0, 0));
      EXPECT_EQ(viewtest::FirstMismatch(
                    screen, origin, wxSize(width, height),
                    [&](int x, int y) { return viewtest::PixelOf(photo, columns[x], rows[y]); },
                    frame->ImageScrolledWindow->GetBackgroundColour()),
                "")
          << "zoom " << zoom << ", scrolled to " << origin.x << "," << origin.y;
      // The scroll bars reach the zoomed image's last column and row, and
      // stop less than one 5-pixel scroll unit beyond them.
      if (position.x == width && width > client.GetWidth()) {
        EXPECT_GE(origin.x + client.GetWidth(), width) << "zoom " << zoom;
        EXPECT_LT(origin.x + client.GetWidth(), width + 5) << "zoom " << zoom;
      }
      if (position.y == height && height > client.GetHeight()) {
        EXPECT_GE(origin.y + client.GetHeight(), height) << "zoom " << zoom;
        EXPECT_LT(origin.y + client.GetHeight(), height + 5) << "zoom " << zoom;
      }
    }
  }
};

TEST_F(BigPhotoViewTest, TwentyFourMegapixelsAt500PercentShowTheirPixelsWithoutAZoomedCopy) {
  OpenMadePhoto(6000, 4000);
  viewtest::ReleaseZoom(frame.frame, 100);
  viewtest::Screen(frame.frame);
  ASSERT_TRUE(ResetPeakMemory());
  const long before = StatusKilobytes("VmHWM:");
  ASSERT_GT(before, 0);

  ExpectPhotoShownAt(500);

  // The old view held the zoomed image as a bitmap, 30000 x 20000 pixels at
  // 4 bytes each, 2.3 GB. Zooming and scrolling now costs a few screenfuls.
  const long growth = StatusKilobytes("VmHWM:") - before;
  EXPECT_LT(growth, kAllowedPeakGrowthKilobytes) << growth << " kB more at the peak";
}

TEST_F(BigPhotoViewTest, FortyMegapixelsAndAPanoramaShowTheirPixelsAt100And500Percent) {
  for (const wxSize& size : {wxSize(8000, 5000), wxSize(33000, 1000)}) {
    SCOPED_TRACE(std::to_string(size.GetWidth()) + "x" + std::to_string(size.GetHeight()));
    OpenMadePhoto(size.GetWidth(), size.GetHeight());
    for (const int zoom : {100, 500}) {
      ExpectPhotoShownAt(zoom);
    }
  }
}

}  // namespace
