// A photograph saved as BMP the way image editors save it by default (the V5
// header, which FreeImage refuses) opens in the window through File > Open
// with every pixel as written, and the view shows them, under a name with
// Polish and Japanese letters. CTest runs this file under C.UTF-8 and under
// the C locale.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "core/craftedfiles.h"
#include "filters/filtersettings.h"
#include "frame/zoom.h"
#include "framefixture.h"
#include "imageviewfixture.h"
#include "support/bmpwriter.h"

namespace {

// Scroll bars beside the view rather than drawn over its edges, so that the
// whole panel can be compared with the photograph.
const int kClassicScrollBars = setenv("GTK_OVERLAY_SCROLLING", "0", 1);

// 24 megapixels, as a camera of today delivers them.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

TEST(BmpFileInTheWindow, AV5PhotographOpensAndShowsEveryPixel) {
  frametest::FreshWorkingDirectory directory;
  frametest::RecordedPrompts prompts;
  filterSettings = FilterSettings();
  const std::string path = directory.File("kwiat \xC5\xBC\xC3\xB3\xC5\x82ty \xE8\x8A\xB1.bmp");
  bmpwriter::Picture photo{kWidth, kHeight, {}};
  {
    const wxImage stretched = viewtest::StretchedFlower(kWidth, kHeight);
    photo.rgb.assign(stretched.GetData(), stretched.GetData() + std::size_t{kWidth} * kHeight * 3);
    const std::optional<bmpwriter::Bytes> bytes =
        bmpwriter::Write(photo, {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(craftedfiles::WriteFile(path, *bytes));
  }

  frametest::ScopedFrame frame;
  frame->Show();
  frametest::Pump();
  viewtest::OpenFile(frame.frame, path);

  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
  ASSERT_NE(frame->displayedImage, nullptr);
  ASSERT_TRUE(frame->displayedImage->IsOk()) << "the file did not open";
  ASSERT_EQ(frame->displayedImage->GetSize(), wxSize(kWidth, kHeight));
  EXPECT_EQ(std::memcmp(frame->displayedImage->GetData(), photo.rgb.data(), photo.rgb.size()), 0)
      << "the pixels differ from those written";
  ASSERT_NE(frame->originalImage, nullptr);
  EXPECT_EQ(std::memcmp(frame->originalImage->GetData(), photo.rgb.data(), photo.rgb.size()), 0);
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());

  // At 100 % the screen shows the written pixels one for one, at the start
  // and in the middle of the photograph.
  viewtest::ReleaseZoom(frame.frame, 100);
  ASSERT_EQ(frame->ShownSize(), wxSize(kWidth, kHeight));
  for (const wxPoint& position : {wxPoint(0, 0), wxPoint(kWidth / 2, kHeight / 2)}) {
    viewtest::ScrollTo(frame.frame, position.x, position.y);
    const wxImage screen = viewtest::Screen(frame.frame);
    ASSERT_GT(screen.GetWidth(), 200);
    ASSERT_GT(screen.GetHeight(), 200);
    const wxPoint origin = frame->ImageScrolledWindow->CalcUnscrolledPosition(wxPoint(0, 0));
    EXPECT_EQ(viewtest::FirstMismatch(
                  screen, origin, wxSize(kWidth, kHeight),
                  [&photo](int x, int y) {
                    const unsigned char* p = &photo.rgb[(std::size_t(y) * kWidth + x) * 3];
                    return viewtest::Rgb{p[0], p[1], p[2]};
                  },
                  frame->ImageScrolledWindow->GetBackgroundColour()),
              "")
        << "scrolled to " << origin.x << "," << origin.y;
  }
  EXPECT_TRUE(prompts.messages.empty());
  if (const char* keep = std::getenv("QUENLOR_SCREENSHOT")) frametest::SaveScreenshot(frame.frame, keep);
}

}  // namespace
