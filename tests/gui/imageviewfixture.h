// Helpers of the image view's tests: mouse events on the image panel, the
// zoom slider, scrolling, photos made at run time from the flower
// photograph, and what the panel shows on the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>

#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "framefixture.h"

namespace viewtest {

inline constexpr char kFlowerPhoto[] = "/usr/share/libjxl-testdata/jxl/flower/flower.png";

inline void Mouse(QuenlorFrame* frame, wxEventType type, int x, int y) {
  wxMouseEvent event(type);
  event.m_x = x;
  event.m_y = y;
  event.SetEventObject(frame->ImagePanel);
  frame->ImagePanel->GetEventHandler()->ProcessEvent(event);
}

// Moves the zoom slider to zoom and lets it go.
inline void ReleaseZoom(QuenlorFrame* frame, int zoom) {
  frame->ZoomSlider->SetValue(zoom);
  wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), zoom);
  release.SetEventObject(frame->ZoomSlider);
  frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
}

// Opens path through File > Open, the file chooser answering with it.
inline void OpenFile(QuenlorFrame* frame, const std::string& path) {
  SetFileChooser([path](wxFileDialog&) {
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(path));
    return paths;
  });
  wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
  frame->GetEventHandler()->ProcessEvent(open);
  SetFileChooser(nullptr);
}

// Scrolls the view so that its top-left pixel is as near to (x, y) of the
// zoomed image as the scroll unit and the image's end allow.
inline void ScrollTo(QuenlorFrame* frame, int x, int y) {
  int unitX = 0;
  int unitY = 0;
  frame->ImageScrolledWindow->GetScrollPixelsPerUnit(&unitX, &unitY);
  frame->ImageScrolledWindow->Scroll(x / unitX, y / unitY);
}

// What the image panel shows on the screen now, all of it, without asking
// it to paint: what a command left unpainted shows as it was.
inline wxImage ShownNow(QuenlorFrame* frame) {
  frametest::Pump();
  const wxSize size = frame->ImagePanel->GetClientSize();
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  {
    wxClientDC source(frame->ImagePanel);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
  }
  return bitmap.ConvertToImage();
}

// What the image panel shows once it has painted all of itself anew.
inline wxImage Screen(QuenlorFrame* frame) {
  frame->ImagePanel->Refresh();
  frame->ImagePanel->Update();
  return ShownNow(frame);
}

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

inline Rgb PixelOf(const wxImage& image, int x, int y) {
  const unsigned char* p =
      image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
  return {p[0], p[1], p[2]};
}

inline std::string Describe(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Compares the screen with expected(x, y), the colour of zoomed-image pixel
// (x, y), wherever the zoomed image (of size zoomed) is visible; the view's
// top-left pixel is origin. Also checks that the panel right of and below
// the image shows the background. "" when all is as expected, else the
// first difference.
inline std::string FirstMismatch(const wxImage& screen, const wxPoint& origin, const wxSize& zoomed,
                                 const std::function<Rgb(int x, int y)>& expected,
                                 const wxColour& background) {
  const Rgb plain{background.Red(), background.Green(), background.Blue()};
  for (int y = 0; y < screen.GetHeight(); ++y) {
    for (int x = 0; x < screen.GetWidth(); ++x) {
      const int zx = origin.x + x;
      const int zy = origin.y + y;
      const bool onImage = zx < zoomed.GetWidth() && zy < zoomed.GetHeight();
      const Rgb want = onImage ? expected(zx, zy) : plain;
      const Rgb shown = PixelOf(screen, x, y);
      if (!(shown == want)) {
        return "panel pixel (" + std::to_string(x) + "," + std::to_string(y) + "), zoomed (" +
               std::to_string(zx) + "," + std::to_string(zy) + ") shows " + Describe(shown) +
               ", not " + Describe(want) + (onImage ? "" : " (background)");
      }
    }
  }
  return "";
}

// The flower photograph stretched to width x height by the toolkit, with a
// little noise so that neighbouring pixels differ, as in a real photo.
inline wxImage StretchedFlower(int width, int height) {
  wxImage flower(kFlowerPhoto);
  EXPECT_TRUE(flower.IsOk());
  wxImage photo = flower.Scale(width, height, wxIMAGE_QUALITY_NEAREST);
  unsigned char* data = photo.GetData();
  std::uint32_t state = 12345;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  for (std::size_t i = 0; i < bytes; ++i) {
    state = state * 1664525u + 1013904223u;
    const int noisy = data[i] + static_cast<int>(state >> 29) - 4;
    data[i] = static_cast<unsigned char>(noisy < 0 ? 0 : noisy > 255 ? 255 : noisy);
  }
  return photo;
}

}  // namespace viewtest
