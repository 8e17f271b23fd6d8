// A photograph saved as BMP the way image editors save it by default (the V5
// header, which FreeImage refuses) opens in the window through File > Open
// with every pixel as written, under a name with Polish and Japanese letters.
// CTest runs this file under C.UTF-8 and under the C locale.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/slider.h>

#include "core/craftedfiles.h"
#include "filters/filtersettings.h"
#include "framefixture.h"
#include "frame/zoom.h"
#include "support/bmpwriter.h"
#include "support/testsupport.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// 24 megapixels: the flower photograph scaled up, as a camera of today
// delivers them.
constexpr unsigned kWidth = 6000;
constexpr unsigned kHeight = 4000;

bmpwriter::Picture TwentyFourMegapixelPhoto() {
  const testsupport::RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  wxImage image(flower.width, flower.height, false);
  std::memcpy(image.GetData(), flower.data(), flower.pixels.size());
  image.Rescale(kWidth, kHeight, wxIMAGE_QUALITY_BILINEAR);
  bmpwriter::Picture picture{kWidth, kHeight, {}};
  picture.rgb.assign(image.GetData(), image.GetData() + std::size_t{kWidth} * kHeight * 3);
  return picture;
}

TEST(BmpFileInTheWindow, AV5PhotographOpensWithEveryPixel) {
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  filterSettings = FilterSettings();
  const std::string path = directory.File("kwiat \xC5\xBC\xC3\xB3\xC5\x82ty \xE8\x8A\xB1.bmp");
  const bmpwriter::Picture photo = TwentyFourMegapixelPhoto();
  {
    const std::optional<bmpwriter::Bytes> bytes =
        bmpwriter::Write(photo, {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(craftedfiles::WriteFile(path, *bytes));
  }

  SetFileChooser([&path](wxFileDialog&) {
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(path));
    return paths;
  });
  ScopedFrame frame;
  frame->Show();
  frametest::Pump();
  wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
  frame->GetEventHandler()->ProcessEvent(open);
  SetFileChooser(nullptr);

  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
  ASSERT_NE(frame->displayedImage, nullptr);
  ASSERT_TRUE(frame->displayedImage->IsOk()) << "the file did not open";
  ASSERT_EQ(frame->displayedImage->GetWidth(), int(kWidth));
  ASSERT_EQ(frame->displayedImage->GetHeight(), int(kHeight));
  EXPECT_EQ(std::memcmp(frame->displayedImage->GetData(), photo.rgb.data(), photo.rgb.size()), 0)
      << "the pixels differ from those written";
  ASSERT_NE(frame->originalImage, nullptr);
  EXPECT_EQ(std::memcmp(frame->originalImage->GetData(), photo.rgb.data(), photo.rgb.size()), 0);
  ASSERT_TRUE(frame->displayedBitmap->IsOk());
  EXPECT_EQ(frame->displayedBitmap->GetWidth(), imageview::ZoomedLength(kWidth, frame->ZoomSlider->GetValue()));
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());
  EXPECT_TRUE(prompts.messages.empty());
  if (const char* keep = std::getenv("QUENLOR_SCREENSHOT")) frametest::SaveScreenshot(frame.frame, keep);
}

}  // namespace
