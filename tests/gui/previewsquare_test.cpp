// The filtered preview square: when it is made, what it shows, and what
// throws it away.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>

#include "filters/filtersettings.h"
#include "filters/standardfilter.h"
#include "photoframefixture.h"

namespace {

// Puts the window into the state in which a resting pointer gets a preview square: photograph
// open, zoom 100, preview switched on, page 3 shown, pointer inside. Each test then sets the rest
// point through mouseImageX and mouseImageY.
class PreviewSquareTest : public frametest::PhotoFrameTest {
 protected:
  PreviewSquareTest() {
    OpenPhoto();
    frame->ZoomSlider->SetValue(100);
    // SetValue sends no event, so the release of the slider is sent by hand for the window to take
    // up the zoom.
    wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), 100);
    frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
    frame->PreviewCheckBox->SetValue(true);
    frame->Notebook->SetSelection(3);
    frame->mouseInside = true;
  }

  // ProcessEvent returns after the handler has run, so the tests count ticks themselves and need
  // not wait for the timer.
  void Tick() {
    wxTimerEvent tick(frame->PreviewTimer);
    frame->GetEventHandler()->ProcessEvent(tick);
  }

  // The patch of the displayed image under the rest point, unfiltered.
  wxImage OriginalPatch(int x0, int y0) const {
    return frame->displayedImage->GetSubImage(wxRect(x0, y0, 256, 256));
  }
};

// Counts colour samples, three to a pixel. Both images must have the same size, because the bound
// comes from the first one alone.
int DifferingBytes(const wxImage& a, const wxImage& b) {
  int count = 0;
  const int n = a.GetWidth() * a.GetHeight() * 3;
  for (int i = 0; i < n; ++i) count += a.GetData()[i] != b.GetData()[i];
  return count;
}

TEST_F(PreviewSquareTest, IsMadeOnTheThirdTickAtTheSamePixelAndDroppedByAMove) {
  ASSERT_NE(frame->displayedImage, nullptr);
  frame->mouseImageX = 10;
  frame->mouseImageY = 10;
  Tick();
  Tick();
  EXPECT_EQ(frame->previewBitmap, nullptr);
  Tick();
  ASSERT_NE(frame->previewBitmap, nullptr);
  EXPECT_EQ(frame->previewBitmap->GetSize(), wxSize(256, 256));
  EXPECT_TRUE(frame->PreviewTimer.IsRunning());
  EXPECT_TRUE(frame->FilterImageButton->IsEnabled());
  EXPECT_TRUE(frame->PreviewCheckBox->IsEnabled());

  const wxImage square = frame->previewBitmap->ConvertToImage();
  // For a rest point of (10, 10), close to the corner, the patch is the one that starts at (0, 0).
  const wxImage original = OriginalPatch(0, 0);
  // Outside the label's corner the square is the Standard Filter's result
  // on the patch, byte for byte, and not the unfiltered patch.
  RgbBuffer expected =
      StandardFilter::Apply(original.GetData(), 256, 256, true, nullptr, filterSettings);
  ASSERT_NE(expected, nullptr);
  wxImage filtered(256, 256, false);
  std::memcpy(filtered.GetData(), expected.get(), 256 * 256 * 3);
  // This quarter covers 128 to 255 both ways, far from the label, which is looked for below x 60
  // and y 20.
  const wxRect lowerRight(128, 128, 128, 128);
  EXPECT_EQ(DifferingBytes(square.GetSubImage(lowerRight), filtered.GetSubImage(lowerRight)), 0);
  // The quarter has 128 * 128 * 3 = 49152 samples. If the filter had changed next to none of them,
  // the equality above would also hold for an unfiltered square.
  EXPECT_GT(DifferingBytes(square.GetSubImage(lowerRight), original.GetSubImage(lowerRight)), 1000);
  // The red label "filtered" sits in the top-left corner.
  bool red = false;
  for (int y = 5; y < 20 && !red; ++y)
    for (int x = 5; x < 60 && !red; ++x)
      red = square.GetRed(x, y) > 200 && square.GetGreen(x, y) < 60 && square.GetBlue(x, y) < 60;
  EXPECT_TRUE(red);

  // The move alone must drop the square, with no further tick.
  wxMouseEvent move(wxEVT_MOTION);
  move.m_x = 30;
  move.m_y = 30;
  frame->ImagePanel->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(frame->previewBitmap, nullptr);
}

TEST_F(PreviewSquareTest, NeverSharpensAndIgnoresTheFilterType) {
  frame->mouseImageX = 990;
  frame->mouseImageY = 700;
  frame->MakeFilteredPreview();
  ASSERT_NE(frame->previewBitmap, nullptr);
  // The copy is needed because the next MakeFilteredPreview replaces the bitmap.
  const wxImage plain = frame->previewBitmap->ConvertToImage();

  frame->SharpenSlider->SetValue(frame->SharpenSlider->GetMax());
  frame->SharpenCheckBox->SetValue(true);
  // Setting the box from code raises no event, so the click is sent as well, with 1 for checked.
  wxCommandEvent sharpen(wxEVT_CHECKBOX, frame->SharpenCheckBox->GetId());
  sharpen.SetInt(1);
  frame->SharpenCheckBox->GetEventHandler()->ProcessEvent(sharpen);
  filterSettings.filterType = FilterType::Iterative;
  frame->MakeFilteredPreview();
  ASSERT_NE(frame->previewBitmap, nullptr);
  EXPECT_EQ(DifferingBytes(frame->previewBitmap->ConvertToImage(), plain), 0);
}

TEST_F(PreviewSquareTest, InactiveTicksMakeNothing) {
  frame->mouseImageX = 500;
  frame->mouseImageY = 500;
  frame->Notebook->SetSelection(1);
  // Four ticks are one more than an active page needs.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(frame->previewBitmap, nullptr);
  frame->Notebook->SetSelection(4);
  frame->mouseInside = false;
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(frame->previewBitmap, nullptr);
  // Page and rest point stay as they were, so a square after three ticks shows that the pointer
  // being outside was what held it back.
  frame->mouseInside = true;
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_NE(frame->previewBitmap, nullptr);
}

}  // namespace
