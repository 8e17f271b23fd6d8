// The image view with a photograph: the compare view's two sides and its
// divider lines on the screen, the divider drag and the pixel information.
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/statusbr.h>

#include "photoframefixture.h"

namespace {

class ImageViewTest : public frametest::PhotoFrameTest {
 protected:
  ImageViewTest() {
    frametest::Pump();
    OpenPhoto();
  }

  void Mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.SetEventObject(frame->ImagePanel);
    frame->ImagePanel->GetEventHandler()->ProcessEvent(event);
  }

  // What the panel shows on the screen now.
  wxImage Screen(int width, int height) {
    frame->ImagePanel->Refresh();
    frame->ImagePanel->Update();
    frametest::Pump();
    wxBitmap bitmap(width, height, 24);
    {
      wxClientDC source(frame->ImagePanel);
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, width, height, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
  }
};

bool SamePixel(const wxImage& a, int ax, const wxImage& b, int bx, int y) {
  return a.GetRed(ax, y) == b.GetRed(bx, y) && a.GetGreen(ax, y) == b.GetGreen(bx, y) &&
         a.GetBlue(ax, y) == b.GetBlue(bx, y);
}

TEST_F(ImageViewTest, CompareViewShowsTheResultLeftAndTheOriginalRightOfTheDivider) {
  ASSERT_NE(frame->displayedImage, nullptr);
  wxCommandEvent filter(wxEVT_BUTTON, frame->FilterImageButton->GetId());
  frame->FilterImageButton->GetEventHandler()->ProcessEvent(filter);
  ASSERT_TRUE(frame->PreviewOriginalImageCheckBox->IsEnabled());
  frame->PreviewOriginalImageCheckBox->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, frame->PreviewOriginalImageCheckBox->GetId());
  tick.SetInt(1);
  frame->PreviewOriginalImageCheckBox->GetEventHandler()->ProcessEvent(tick);
  ASSERT_TRUE(frame->compareView);

  // Drag the divider to x = 120.
  Mouse(wxEVT_LEFT_DOWN, 300, 10);
  Mouse(wxEVT_MOTION, 120, 10);
  Mouse(wxEVT_LEFT_UP, 120, 10);
  EXPECT_EQ(frame->dividerX, 120);
  EXPECT_FALSE(frame->dividerDragging);

  // At 100 % the toolkit's scaling keeps each image as it is.
  ASSERT_EQ(frame->ZoomSlider->GetValue(), 100);
  const wxImage screen = Screen(240, 160);
  const wxImage& shown = *frame->displayedImage;
  const wxImage& original = *frame->originalImage;
  int leftMatches = 0, rightMatches = 0, leftDiffers = 0, rightDiffers = 0;
  for (int y = 0; y < 160; y += 3) {
    for (int x = 0; x < 118; x += 3) {
      leftMatches += SamePixel(screen, x, shown, x, y);
      leftDiffers += !SamePixel(screen, x, original, x, y);
    }
    for (int x = 122; x < 240; x += 3) {
      rightMatches += SamePixel(screen, x, original, x, y);
      rightDiffers += !SamePixel(screen, x, shown, x, y);
    }
    if (y == 0) {
      continue;  // the toolkit softens the lines' first row
    }
    EXPECT_TRUE(screen.GetRed(120, y) == 255 && screen.GetGreen(120, y) == 255 &&
                screen.GetBlue(120, y) == 255) << y;
    EXPECT_TRUE(screen.GetRed(119, y) == 0 && screen.GetGreen(119, y) == 0 &&
                screen.GetBlue(119, y) == 0) << y;
  }
  const int samples = 54 * 40;
  EXPECT_EQ(leftMatches, samples);
  EXPECT_EQ(rightMatches, samples);
  // The two sides really are different images (the filter changes a few
  // per cent of this photo's pixels).
  EXPECT_GT(leftDiffers, samples / 20);
  EXPECT_GT(rightDiffers, samples / 20);
}

TEST_F(ImageViewTest, PixelInformationReadsThePixelUnderTheMouse) {
  ASSERT_NE(frame->displayedImage, nullptr);
  frame->ZoomSlider->SetValue(50);
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 50);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  // At 50 % panel pixel (100, 40) is image pixel (200, 80).
  Mouse(wxEVT_MOTION, 100, 40);
  EXPECT_EQ(frame->mouseImageX, 200);
  EXPECT_EQ(frame->mouseImageY, 80);
  const wxImage& image = *frame->displayedImage;
  const int r = image.GetRed(200, 80), g = image.GetGreen(200, 80), b = image.GetBlue(200, 80);
  const std::string text = frame->StatusBar->GetStatusText(1).ToStdString();
  const std::string prefix = "(x,y)=(200,80) (R,G,B)=(" + std::to_string(r) + "," +
                             std::to_string(g) + "," + std::to_string(b) + "), (Y,Cr,Cb)=(";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;

  // Dragged to the image's bottom-right corner and beyond, the mouse reads
  // the last pixel, not beyond.
  const wxSize panel = frame->ShownSize();
  ASSERT_EQ(panel, wxSize(1134, 756));
  const std::string rgb = "(R,G,B)=(" + std::to_string(image.GetRed(2267, 1511)) + "," +
                          std::to_string(image.GetGreen(2267, 1511)) + "," +
                          std::to_string(image.GetBlue(2267, 1511)) + ")";
  Mouse(wxEVT_LEFT_DOWN, 100, 40);
  for (const wxPoint& at : {wxPoint(panel.GetWidth(), panel.GetHeight()),
                            wxPoint(panel.GetWidth() + 40, panel.GetHeight() + 40)}) {
    Mouse(wxEVT_MOTION, at.x, at.y);
    const std::string corner = frame->StatusBar->GetStatusText(1).ToStdString();
    EXPECT_NE(corner.find(rgb), std::string::npos) << corner;
  }
  Mouse(wxEVT_LEFT_UP, 100, 40);
}

TEST_F(ImageViewTest, PreviewImagesReplaceOnlyTheBitmapUntilTheZoomChanges) {
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->ShowPreviewImage(nullptr));
  const wxImage* shown = frame->displayedImage;
  wxImage intermediate(400, 300);
  intermediate.SetRGB(wxRect(0, 0, 400, 300), 10, 200, 30);
  frame->ZoomSlider->SetValue(50);
  EXPECT_TRUE(frame->ShowPreviewImage(&intermediate));
  EXPECT_EQ(frame->ShownSize(), wxSize(200, 150));
  const wxImage screen = Screen(240, 160);
  EXPECT_EQ(screen.GetGreen(100, 100), 200);
  EXPECT_EQ(screen.GetGreen(199, 149), 200);
  EXPECT_NE(screen.GetGreen(210, 100), 200);  // right of the image: background
  EXPECT_EQ(frame->displayedImage, shown);

  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 50);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(frame->ShownSize(), wxSize(1134, 756));
  EXPECT_EQ(frame->intermediateImage, nullptr);
}

}  // namespace
