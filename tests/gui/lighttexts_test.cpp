// The window's light texts stay readable: an enabled "Filter image" button
// is drawn with about as much ink as the window's normal texts, whatever
// light face the system's fonts offer (DejaVu Sans has only an extra-light
// one, whose hairlines make an enabled button look disabled).
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>

#include "framefixture.h"

namespace {

using frametest::FreshWorkingDirectory;
using frametest::RecordedPrompts;
using frametest::ScopedFrame;

// What the frame's client area shows now.
wxImage ClientArea(wxWindow* frame) {
  frame->Refresh();
  frame->Update();
  frametest::Pump();
  const wxSize size = frame->GetClientSize();
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  {
    wxClientDC source(frame);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
  }
  return bitmap.ConvertToImage();
}

// Pixels darker than mid-grey inside the window's rectangle, per pixel of
// its label's width: how much ink its text leaves on the screen.
double InkPerLabelPixel(const wxImage& screen, wxWindow* frame, wxWindow* window) {
  const wxRect rect(frame->ScreenToClient(window->GetScreenPosition()), window->GetSize());
  int dark = 0;
  for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y) {
    for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x) {
      if (x < 0 || y < 0 || x >= screen.GetWidth() || y >= screen.GetHeight()) continue;
      const int luminance =
          (299 * screen.GetRed(x, y) + 587 * screen.GetGreen(x, y) + 114 * screen.GetBlue(x, y)) / 1000;
      if (luminance < 120) ++dark;
    }
  }
  const int width = window->GetTextExtent(window->GetLabel()).GetWidth();
  return width > 0 ? static_cast<double>(dark) / width : 0.0;
}

TEST(LightTextsTest, AnEnabledFilterButtonCarriesTheInkOfTheNormalTexts) {
  FreshWorkingDirectory directory;
  RecordedPrompts prompts;
  ScopedFrame frame;
  frame->Show();
  frame->Notebook->SetSelection(1);  // "Controls"
  frame->FilterImageButton->Enable();
  frame->ZoomPercentageStaticText->Enable();
  frame->ZoomPercentageStaticText->SetLabel("100 %");
  frametest::Pump();

  const wxImage screen = ClientArea(frame.frame);
  const double button = InkPerLabelPixel(screen, frame.frame, frame->FilterImageButton);
  const double normal = InkPerLabelPixel(screen, frame.frame, frame->ZoomPercentageStaticText);
  ASSERT_GT(normal, 0.5) << "the zoom label drew no text";
  EXPECT_GE(button, 0.5 * normal) << "\"Filter image\" is drawn with " << button
                                  << " dark pixels per pixel of its width, the zoom label with " << normal;
}

}  // namespace
