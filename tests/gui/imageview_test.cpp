// The image view with a photograph: what the panel shows at every zoom and
// scroll position, the compare view's two sides and its divider lines on the
// screen, the divider drag, the pixel information, the preview square's
// frame and the Iterative Filter's intermediate images.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/aui/auibook.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include "frame/zoom.h"
#include "imageviewfixture.h"
#include "photoframefixture.h"

namespace {

// Scroll bars beside the view rather than drawn over its edges, so that the
// screen can be compared pixel for pixel up to the image's last column.
const int kClassicScrollBars = setenv("GTK_OVERLAY_SCROLLING", "0", 1);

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

TEST_F(ImageViewTest, PreviewImagesReplaceTheShownImageUntilTheZoomChangesAndOnlyOnTheGuiThread) {
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->ShowPreviewImage(nullptr));
  const wxImage* shown = frame->displayedImage;
  wxImage intermediate(400, 300);
  intermediate.SetRGB(wxRect(0, 0, 400, 300), 10, 200, 30);

  // Another thread is refused plainly: nothing changes, nothing asserts.
  const wxSize before = frame->ShownSize();
  bool shownFromWorker = true;
  std::thread worker([&] { shownFromWorker = frame->ShowPreviewImage(&intermediate); });
  worker.join();
  EXPECT_FALSE(shownFromWorker);
  EXPECT_EQ(frame->intermediateImage, nullptr);
  EXPECT_EQ(frame->ShownSize(), before);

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

// The main window with photos made in the test and opened through File >
// Open.
class MadePhotoViewTest : public frametest::PhotoFrameTest {
 protected:
  MadePhotoViewTest() { frametest::Pump(); }

  void Open(const wxImage& photo, const std::string& name) {
    const std::string path = directory.File(name);
    ASSERT_TRUE(photo.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    viewtest::OpenFile(frame.frame, path);
    ASSERT_NE(frame->displayedImage, nullptr);
    ASSERT_TRUE(frame->displayedImage->IsOk());
  }

  wxPoint Origin() const { return frame->ImageScrolledWindow->CalcUnscrolledPosition(wxPoint(0, 0)); }
  wxColour Background() const { return frame->ImageScrolledWindow->GetBackgroundColour(); }

  void TickCompareView() {
    frame->PreviewOriginalImageCheckBox->Enable();
    frame->PreviewOriginalImageCheckBox->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, frame->PreviewOriginalImageCheckBox->GetId());
    tick.SetInt(1);
    frame->PreviewOriginalImageCheckBox->GetEventHandler()->ProcessEvent(tick);
    ASSERT_TRUE(frame->compareView);
  }
};

// The reference: the whole image scaled by the toolkit, as the view used to
// hold it, for a photo small enough to scale whole.
wxImage WholeScaled(const wxImage& image, int zoom) {
  return image.Scale(imageview::ZoomedLength(image.GetWidth(), zoom),
                     imageview::ZoomedLength(image.GetHeight(), zoom), wxIMAGE_QUALITY_NORMAL);
}

TEST_F(MadePhotoViewTest, ShowsTheWholeImageScaledAtEveryZoomAndScrollPosition) {
  Open(viewtest::StretchedFlower(800, 600), "flower800.png");
  const wxImage& photo = *frame->displayedImage;
  int unitX = 0, unitY = 0;
  frame->ImageScrolledWindow->GetScrollPixelsPerUnit(&unitX, &unitY);
  EXPECT_EQ(unitX, 5);
  EXPECT_EQ(unitY, 5);
  const wxSize client = frame->ImagePanel->GetClientSize();
  ASSERT_GT(client.GetWidth(), 200);
  ASSERT_GT(client.GetHeight(), 200);
  // 4, 25 and 50 % shrink by whole factors (the toolkit averages blocks),
  // 10 and 33 % pick pixels (10 % gives 79 x 59), 100 % is the photo itself,
  // 101 % repeats a few columns.
  for (const int zoom : {4, 10, 25, 33, 50, 100, 101, 150, 333, 500}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    viewtest::ReleaseZoom(frame.frame, zoom);
    const wxImage whole = WholeScaled(photo, zoom);
    ASSERT_EQ(frame->ShownSize(), whole.GetSize());
    if (whole.GetWidth() > client.GetWidth()) {
      EXPECT_EQ(frame->ImageScrolledWindow->GetVirtualSize().GetWidth(), whole.GetWidth());
    }
    const wxPoint positions[] = {wxPoint(0, 0), wxPoint(whole.GetWidth() / 3, whole.GetHeight() / 2),
                                 wxPoint(whole.GetWidth(), whole.GetHeight())};
    std::vector<wxPoint> seen;
    for (const wxPoint& position : positions) {
      viewtest::ScrollTo(frame.frame, position.x, position.y);
      const wxPoint origin = Origin();
      if (std::find(seen.begin(), seen.end(), origin) != seen.end()) {
        continue;  // the image fits, or this end was reached already
      }
      seen.push_back(origin);
      const wxImage screen = viewtest::Screen(frame.frame);
      EXPECT_EQ(viewtest::FirstMismatch(
                    screen, origin, whole.GetSize(),
                    [&whole](int x, int y) { return viewtest::PixelOf(whole, x, y); }, Background()),
                "")
          << "scrolled to " << origin.x << "," << origin.y;
      if (position.x > 0) {
        // Scrolled to the end, the image's last column and row are in view.
        EXPECT_GE(origin.x + client.GetWidth(), std::min(position.x, whole.GetWidth()));
        EXPECT_GE(origin.y + client.GetHeight(), std::min(position.y, whole.GetHeight()));
      }
    }
  }
}

TEST_F(MadePhotoViewTest, DividerLinesAtAnyPlaceAndZoomWithTheOriginalRightOfThem) {
  Open(viewtest::StretchedFlower(800, 600), "flower800.png");
  // What a filter does: new pixels in the displayed image, the original
  // kept aside.
  wxImage& shown = *frame->displayedImage;
  unsigned char* data = shown.GetData();
  for (std::size_t i = 0; i < std::size_t(800) * 600 * 3; ++i) data[i] = 255 - data[i];
  TickCompareView();

  struct Case {
    const char* what;
    int zoom;
    wxPoint scroll;  // zoomed-image pixels
    int dragTo;      // panel pixels of the visible part
    int zoomAfter;   // 0: none
  };
  const Case cases[] = {
      {"in the middle of a scrolled view", 250, wxPoint(1000, 500), 200, 0},
      {"at 0", 250, wxPoint(0, 0), 0, 0},
      {"at the image's right edge", 50, wxPoint(0, 0), 400, 0},
      {"right of the image after zooming out", 50, wxPoint(0, 0), 300, 25},
      {"kept across a zoom change", 50, wxPoint(0, 0), 150, 100},
  };
  const viewtest::Rgb white{255, 255, 255};
  const viewtest::Rgb black{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    viewtest::ReleaseZoom(frame.frame, c.zoom);
    viewtest::ScrollTo(frame.frame, c.scroll.x, c.scroll.y);
    const int pressAt = 10;
    viewtest::Mouse(frame.frame, wxEVT_LEFT_DOWN, pressAt, 20);
    viewtest::Mouse(frame.frame, wxEVT_MOTION, c.dragTo, 20);
    viewtest::Mouse(frame.frame, wxEVT_LEFT_UP, c.dragTo, 20);
    const int d = Origin().x + c.dragTo;
    EXPECT_EQ(frame->dividerX, d);
    EXPECT_FALSE(frame->dividerDragging);
    const int zoom = c.zoomAfter != 0 ? c.zoomAfter : c.zoom;
    if (c.zoomAfter != 0) {
      viewtest::ReleaseZoom(frame.frame, c.zoomAfter);
      EXPECT_EQ(frame->dividerX, d);  // the divider keeps its panel position
    }
    const wxImage left = WholeScaled(shown, zoom);
    const wxImage right = WholeScaled(*frame->originalImage, zoom);
    const int width = left.GetWidth();
    // The lines stand on the divider only while it lies on the image:
    // white at d (at 1 for a divider at 0), black left of it.
    const bool lines = d <= width;
    const int whiteAt = std::max(d, 1);
    const int blackAt = std::max(d - 1, 0);
    const wxImage screen = viewtest::Screen(frame.frame);
    const wxPoint origin = Origin();
    EXPECT_EQ(viewtest::FirstMismatch(
                  screen, origin, left.GetSize(),
                  [&](int x, int y) {
                    if (lines && x == whiteAt && y > origin.y) return white;
                    if (lines && x == blackAt && y > origin.y) return black;
                    if (lines && (x == whiteAt || x == blackAt)) {
                      // The toolkit softens the lines' first row on screen.
                      return viewtest::PixelOf(screen, x - origin.x, y - origin.y);
                    }
                    return x < d ? viewtest::PixelOf(left, x, y) : viewtest::PixelOf(right, x, y);
                  },
                  Background()),
              "");
  }
}

// Colours whose Y, Cr and Cb the status bar shows, worked out by hand from
// the single-precision formulas (10, 120, 5 gives Y = 74 in single
// precision, 73 in double).
struct ColourCase {
  unsigned char r, g, b;
  int luma, cr, cb;
};
constexpr ColourCase kColours[] = {
    {0, 0, 0, 0, 128, 128},         {255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 255, 84},
    {0, 255, 0, 149, 21, 43},       {0, 0, 255, 29, 107, 255},      {10, 120, 5, 74, 82, 89},
    {15, 25, 60, 26, 120, 147},     {200, 100, 50, 124, 182, 86},
};

TEST_F(MadePhotoViewTest, PixelLineGivesTheColourAndItsYCrCbUnderTheMouse) {
  // A strip of 40 x 40 blocks, one per colour.
  const int count = static_cast<int>(std::size(kColours));
  wxImage strip(40 * count, 40, false);
  for (int i = 0; i < count; ++i) {
    strip.SetRGB(wxRect(40 * i, 0, 40, 40), kColours[i].r, kColours[i].g, kColours[i].b);
  }
  Open(strip, "colours.png");
  for (const int zoom : {100, 333}) {
    viewtest::ReleaseZoom(frame.frame, zoom);
    for (int i = 0; i < count; ++i) {
      const ColourCase& c = kColours[i];
      // The block's middle in zoomed pixels, brought into view by scrolling.
      const int x = imageview::ZoomedLength(40 * i + 20, zoom);
      const int y = imageview::ZoomedLength(20, zoom);
      viewtest::ScrollTo(frame.frame, x - 100, 0);
      const wxPoint origin = Origin();
      viewtest::Mouse(frame.frame, wxEVT_MOTION, x - origin.x, y - origin.y);
      const std::string expected =
          "(x,y)=(" + std::to_string(x * 100 / zoom) + "," + std::to_string(y * 100 / zoom) +
          ") (R,G,B)=(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
          std::to_string(c.b) + "), (Y,Cr,Cb)=(" + std::to_string(c.luma) + "," +
          std::to_string(c.cr) + "," + std::to_string(c.cb) + ")";
      EXPECT_EQ(frame->StatusBar->GetStatusText(1).ToStdString(), expected) << "zoom " << zoom;
    }
  }
}

// Looks for the preview frame's edges across column or row `at` of the
// screen: the outer line white, the inner one black, each `pen` pixels.
std::string FrameEdge(const wxImage& screen, bool vertical, int at, int across, int pen,
                      bool outerFirst) {
  std::string found;
  for (int i = 0; i < 2 * pen; ++i) {
    // A line of odd width covers the pixels around its coordinate evenly,
    // one of even width reaches a pixel further left or up.
    const int position = outerFirst ? across - pen / 2 + i : across + (pen - 1) / 2 - i;
    const viewtest::Rgb c = vertical ? viewtest::PixelOf(screen, position, at)
                                     : viewtest::PixelOf(screen, at, position);
    found += c == viewtest::Rgb{255, 255, 255} ? 'W' : c == viewtest::Rgb{0, 0, 0} ? 'B' : '.';
  }
  return found;
}

TEST_F(MadePhotoViewTest, PreviewSquareFramesThePatchUnderTheMouseWhereverTheViewIsScrolled) {
  // A view wide enough for the square at 250 %: 640 pixels.
  frame->SetSize(1250, 950);
  Open(viewtest::StretchedFlower(800, 600), "flower800.png");
  frame->SplitterWindow->SetSashPosition(900);
  frametest::Pump();
  frame->PreviewCheckBox->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, frame->PreviewCheckBox->GetId());
  tick.SetInt(1);
  frame->PreviewCheckBox->GetEventHandler()->ProcessEvent(tick);
  frame->Notebook->SetSelection(3);
  EXPECT_TRUE(prompts.messages.empty());
  struct Case {
    int zoom;
    wxPoint scroll;
    wxPoint mouse;  // panel pixels of the visible part
  };
  // At 100 % the lines are 1 pixel wide, at 250 % 2 pixels.
  for (const Case& c : {Case{100, wxPoint(0, 0), wxPoint(250, 300)},
                        Case{250, wxPoint(600, 500), wxPoint(450, 380)}}) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom));
    viewtest::ReleaseZoom(frame.frame, c.zoom);
    viewtest::ScrollTo(frame.frame, c.scroll.x, c.scroll.y);
    const wxPoint origin = Origin();
    ASSERT_EQ(origin, c.scroll);
    viewtest::Mouse(frame.frame, wxEVT_MOTION, c.mouse.x, c.mouse.y);
    // Well inside the photo, the patch is the 256 pixels around the mouse.
    const int imageX = (origin.x + c.mouse.x) * 100 / c.zoom;
    const int imageY = (origin.y + c.mouse.y) * 100 / c.zoom;
    EXPECT_EQ(frame->mouseImageX, imageX);
    const int x0 = imageview::ZoomedLength(imageX - 128, c.zoom) - origin.x;
    const int x1 = imageview::ZoomedLength(imageX + 128, c.zoom) - origin.x;
    const int y0 = imageview::ZoomedLength(imageY - 128, c.zoom) - origin.y;
    const int y1 = imageview::ZoomedLength(imageY + 128, c.zoom) - origin.y;
    const wxImage screen = viewtest::Screen(frame.frame);
    ASSERT_GE(x0, 2);
    ASSERT_GE(y0, 2);
    ASSERT_LT(x1 + 2, screen.GetWidth());
    ASSERT_LT(y1 + 2, screen.GetHeight());
    const int pen = c.zoom / 100 > 0 ? c.zoom / 100 : 1;
    const std::string outerThenInner = std::string(pen, 'W') + std::string(pen, 'B');
    const int middleX = (x0 + x1) / 2 + 30;  // clear of the label
    const int middleY = (y0 + y1) / 2;
    EXPECT_EQ(FrameEdge(screen, true, middleY, x0, pen, true), outerThenInner) << "left";
    EXPECT_EQ(FrameEdge(screen, true, middleY, x1, pen, false), outerThenInner) << "right";
    EXPECT_EQ(FrameEdge(screen, false, middleX, y0, pen, true), outerThenInner) << "top";
    EXPECT_EQ(FrameEdge(screen, false, middleX, y1, pen, false), outerThenInner) << "bottom";
    // The green label "original" in its top-left corner.
    bool green = false;
    for (int y = y0 + 4; y < y0 + 20 && !green; ++y)
      for (int x = x0 + 5; x < x0 + 70 && !green; ++x)
        green = screen.GetGreen(x, y) > 200 && screen.GetRed(x, y) < 80 && screen.GetBlue(x, y) < 80;
    EXPECT_TRUE(green);
  }
}

TEST_F(MadePhotoViewTest, PreviewOnAPhotoBelow256PixelsIsRefusedButTheSquareIsDrawn) {
  Open(viewtest::StretchedFlower(300, 200), "small.png");
  viewtest::ReleaseZoom(frame.frame, 100);
  frame->Notebook->SetSelection(3);
  frame->PreviewCheckBox->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, frame->PreviewCheckBox->GetId());
  tick.SetInt(1);
  frame->PreviewCheckBox->GetEventHandler()->ProcessEvent(tick);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Minimum image size for preview is 256x256");
  EXPECT_EQ(prompts.messages[0].caption, "Image too small");
  EXPECT_EQ(prompts.messages[0].style, wxOK | wxICON_ERROR);
  EXPECT_TRUE(frame->PreviewCheckBox->GetValue());  // the box keeps the user's tick
  EXPECT_FALSE(frame->PreviewTimer.IsRunning());

  // The square still follows the mouse: its patch, clamped into the 300 x
  // 200 photo, is columns 22 .. 277 and rows 0 .. 198.
  viewtest::Mouse(frame.frame, wxEVT_MOTION, 150, 100);
  const wxImage screen = viewtest::Screen(frame.frame);
  EXPECT_EQ(FrameEdge(screen, true, 100, 22, 1, true), "WB");
  EXPECT_EQ(FrameEdge(screen, true, 100, 278, 1, false), "WB");
  EXPECT_EQ(FrameEdge(screen, false, 150, 199, 1, false), "WB");
}

TEST_F(MadePhotoViewTest, FilterImageShowsTheIterativeFiltersIntermediateImagesWhileItRuns) {
  Open(viewtest::StretchedFlower(800, 600), "flower800.png");
  const wxImage before = frame->displayedImage->Copy();
  frame->IterativeFilterToggleButton->SetValue(true);
  wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, frame->IterativeFilterToggleButton->GetId());
  frame->IterativeFilterToggleButton->GetEventHandler()->ProcessEvent(toggle);
  ASSERT_EQ(filterSettings.filterType, FilterType::Iterative);
  // Intermediate images after the first and the fourth of four steps.
  filterSettings.iterativeMaxIterations = 4;

  // While the filter runs, the GUI thread keeps dispatching events: look at
  // the view then, and at each paint of the image panel.
  std::vector<wxImage> seen;
  int paintsOfIntermediates = 0;
  wxEvtHandler watcher;
  wxTimer sampler(&watcher);
  watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const wxImage* shown = frame->intermediateImage.get();
    if (shown != nullptr && shown->IsOk() &&
        (seen.empty() || std::memcmp(seen.back().GetData(), shown->GetData(), 800 * 600 * 3) != 0)) {
      seen.push_back(shown->Copy());
    }
  });
  frame->ImagePanel->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    paintsOfIntermediates += frame->intermediateImage != nullptr;
    event.Skip();
  });
  sampler.Start(5);
  wxCommandEvent filter(wxEVT_BUTTON, frame->FilterImageButton->GetId());
  frame->FilterImageButton->GetEventHandler()->ProcessEvent(filter);
  sampler.Stop();

  ASSERT_FALSE(seen.empty());
  EXPECT_GT(paintsOfIntermediates, 0);
  const wxImage& result = *frame->displayedImage;
  bool someDifferFromTheResult = false;
  for (const wxImage& image : seen) {
    ASSERT_EQ(image.GetSize(), wxSize(800, 600));
    EXPECT_NE(std::memcmp(image.GetData(), before.GetData(), 800 * 600 * 3), 0);
    someDifferFromTheResult |= std::memcmp(image.GetData(), result.GetData(), 800 * 600 * 3) != 0;
  }
  EXPECT_TRUE(someDifferFromTheResult);
  // The result replaces the last intermediate image on the screen.
  EXPECT_EQ(frame->intermediateImage, nullptr);
  EXPECT_NE(std::memcmp(result.GetData(), before.GetData(), 800 * 600 * 3), 0);
  const wxImage screen = viewtest::Screen(frame.frame);
  EXPECT_EQ(viewtest::FirstMismatch(
                screen, Origin(), frame->ShownSize(),
                [&](int x, int y) { return viewtest::PixelOf(result, x, y); }, Background()),
            "");
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
