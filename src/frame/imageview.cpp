// The image view: loading a file into it, the zoom, painting (the image,
// the before/after compare view with its divider, the preview square's
// frame), the divider drag and the pixel information in the status bar.
//
// The image panel is only as large as the visible part of the scrolled
// window, which scrolls over a virtual area the size of the zoomed image.
// Each paint scales just the rectangles it paints out of the full-size
// image (zoomedarea.h), so a zoom change costs what one screenful costs,
// whatever the photo's size, and nothing ever needs a surface larger than
// the screen: a GTK window or cairo surface cannot pass 32767 pixels a side,
// and a 24-megapixel photo at 500 % is 30000 x 20000 pixels.
//
// Positions "in panel pixels" (the mouse, the divider, update rectangles
// after ViewOrigin() is added) are positions in the zoomed image.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/thread.h>
#include <wx/translation.h>

#include "filters/ui/workerruns.h"
#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"
#include "frame/zoom.h"
#include "frame/zoomedarea.h"
#include "imagefiles/filepath.h"
#include "imagefiles/ui/metadatagrid.h"
#include "imagefiles/ui/photoforview.h"

namespace {

// The scroll bars step 5 pixels per unit.
constexpr int kPixelsPerScrollUnit = 5;

// The size of image at zoom; 0 x 0 when the image is not valid or a side
// shrinks to nothing.
wxSize ZoomedSize(const wxImage& image, int zoom) {
  if (!image.IsOk()) {
    return wxSize(0, 0);
  }
  const int width = imageview::ZoomedLength(image.GetWidth(), zoom);
  const int height = imageview::ZoomedLength(image.GetHeight(), zoom);
  if (width <= 0 || height <= 0) {
    return wxSize(0, 0);
  }
  return wxSize(width, height);
}

// The notebook pages on which the preview square is drawn: "Filter
// Settings" and "Additional Filters".
bool PreviewPageShown(const wxAuiNotebook* notebook) {
  const int page = notebook->GetSelection();
  return page == 3 || page == 4;
}

void DrawFrame(wxDC& dc, const wxColour& colour, int width, int x0, int y0, int x1, int y1) {
  dc.SetPen(wxPen(colour, width, wxPENSTYLE_SOLID));
  dc.DrawLine(x0, y0, x1, y0);
  dc.DrawLine(x1, y0, x1, y1);
  dc.DrawLine(x1, y1, x0, y1);
  dc.DrawLine(x0, y1, x0, y0);
}

// Draws area (panel pixels) of image scaled to zoomed, at its place in the
// visible part whose top-left pixel is origin.
void DrawZoomedArea(wxDC& dc, const wxImage& image, const wxSize& zoomed, const wxRect& area,
                    const wxPoint& origin) {
  const wxRect inside = area.Intersect(wxRect(zoomed));
  if (inside.IsEmpty()) {
    return;
  }
  const wxImage part = imageview::ZoomedArea(image, zoomed.GetWidth(), zoomed.GetHeight(), inside);
  if (part.IsOk()) {
    dc.DrawBitmap(wxBitmap(part), inside.x - origin.x, inside.y - origin.y, false);
  }
}

// The rectangles to paint, in the panel's own pixels: those of the update
// region, or the whole panel when the region holds none.
std::vector<wxRect> UpdateRectangles(const wxWindow& panel) {
  std::vector<wxRect> rectangles;
  for (wxRegionIterator it(panel.GetUpdateRegion()); it; ++it) {
    rectangles.push_back(it.GetRect());
  }
  if (rectangles.empty()) {
    rectangles.push_back(wxRect(panel.GetClientSize()));
  }
  return rectangles;
}

}  // namespace

void QuenlorFrame::SetUpImageView() {
  // The scroll bars move what is drawn in the panel, not the panel, which
  // always fills the visible area.
  ImageScrolledWindow->SetTargetWindow(ImagePanel);
  ImageScrolledWindow->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    ImagePanel->SetSize(ImageScrolledWindow->GetClientSize());
    event.Skip();
  });
}

const wxImage* QuenlorFrame::ShownImage() const {
  return intermediateImage != nullptr ? intermediateImage.get() : displayedImage;
}

wxSize QuenlorFrame::ShownSize() const {
  const wxImage* shown = ShownImage();
  if (!shownZoom.has_value() || shown == nullptr) {
    return wxSize(0, 0);
  }
  return ZoomedSize(*shown, *shownZoom);
}

bool QuenlorFrame::OverShownImage(const wxPoint& onPanel) const {
  return wxRect(ShownSize()).Contains(onPanel + ViewOrigin());
}

wxPoint QuenlorFrame::ViewOrigin() const {
  return ImageScrolledWindow->CalcUnscrolledPosition(wxPoint(0, 0));
}

void QuenlorFrame::SizeImagePanel(const wxSize& size) {
  // The scroll bars measure the panel's virtual size; the scrolled window
  // keeps the same, so that both tell the zoomed image's size.
  ImagePanel->SetVirtualSize(size);
  ImageScrolledWindow->SetVirtualSize(size);
}

void QuenlorFrame::ZoomDisplayedImage() {
  intermediateImage.reset();
  shownZoom = ZoomSlider->GetValue();
  SizeImagePanel(ShownSize());
}

void QuenlorFrame::ZoomComparisonImage() { comparisonZoom = ZoomSlider->GetValue(); }

PhotoForView QuenlorFrame::ReadPhotoWithProgress(const wxString& path, PhotoForView&& previous) {
  PhotoForView photo;
  const std::string fileName = FileSystemPath(path);
  // The photo shown so far goes before the next is read: two photos of
  // today's sizes are never held at once.
  RunOneStepWithProgress(this, _("Please wait, opening the image"), [&photo, &previous, &fileName] {
    previous = PhotoForView();
    photo = ReadPhotoForView(fileName);
  });
  return photo;
}

void QuenlorFrame::ShowHolder(std::unique_ptr<ImageData> holder) {
  int viewX = 0;
  int viewY = 0;
  ImageScrolledWindow->GetViewStart(&viewX, &viewY);
  displayedImageData = std::move(holder);
  displayedImage = displayedImageData != nullptr ? displayedImageData->GetImage() : nullptr;
  if (displayedImageData != nullptr) {
    ShowImageMetadata(displayedImageData->GetBitmap(), MetaDataGrid);
  }
  ImageScrolledWindow->SetScrollbars(kPixelsPerScrollUnit, kPixelsPerScrollUnit, 5, 5, 0, 0,
                                     false);
  ImageScrolledWindow->EnableScrolling(true, true);
  ZoomDisplayedImage();
  ImageScrolledWindow->Scroll(viewX, viewY);
  SplitterWindow->SetSashPosition(GetSize().GetWidth() / 2, true);
}

bool QuenlorFrame::ShowPreviewImage(const wxImage* image) {
  // Windows belong to the GUI thread. The Iterative Filter's worker hands
  // its images over to it (handover.h) and waits there; a direct call from
  // another thread is refused rather than touching the window.
  if (!wxIsMainThread() || image == nullptr) {
    return false;
  }
  // A copy: the caller's image may change or go once this returns.
  intermediateImage = std::make_unique<wxImage>(image->IsOk() ? image->Copy() : wxImage());
  shownZoom = ZoomSlider->GetValue();
  SizeImagePanel(ShownSize());
  Refresh(true);
  return true;
}

void QuenlorFrame::OnImagePanelPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(ImagePanel);
  const wxPoint origin = ViewOrigin();
  const wxSize shownSize = ShownSize();
  const wxSize client = ImagePanel->GetClientSize();
  // The image in the panel's own pixels; what lies right of and below it
  // shows the scrolled window's background, as it did around a panel the
  // size of the image.
  const wxRect imageOnPanel =
      wxRect(-origin.x, -origin.y, shownSize.GetWidth(), shownSize.GetHeight())
          .Intersect(wxRect(client));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ImageScrolledWindow->GetBackgroundColour()));
  const int imageRight = imageOnPanel.IsEmpty() ? 0 : imageOnPanel.GetRight() + 1;
  const int imageBottom = imageOnPanel.IsEmpty() ? 0 : imageOnPanel.GetBottom() + 1;
  dc.DrawRectangle(imageRight, 0, client.GetWidth() - imageRight, client.GetHeight());
  dc.DrawRectangle(0, imageBottom, imageRight, client.GetHeight() - imageBottom);

  const wxImage* shown = ShownImage();
  if (!shownZoom.has_value() || !comparisonZoom.has_value() || shown == nullptr ||
      imageOnPanel.IsEmpty()) {
    return;
  }
  dc.SetClippingRegion(imageOnPanel);
  const wxSize comparedSize =
      originalImage != nullptr ? ZoomedSize(*originalImage, *comparisonZoom) : wxSize(0, 0);
  const bool divided = compareView && comparedSize.GetWidth() > 0;
  const int d = dividerX;

  for (wxRect area : UpdateRectangles(*ImagePanel)) {
    area.Offset(origin);
    area.Intersect(wxRect(shownSize));
    if (area.IsEmpty()) {
      continue;
    }
    const int x = area.x;
    const int y = area.y;
    const int h = area.height;
    const int right = x + area.width;
    if (!divided || right < d) {
      DrawZoomedArea(dc, *shown, shownSize, area, origin);
    } else if (x > d) {
      DrawZoomedArea(dc, *originalImage, comparedSize, area, origin);
    } else {
      // The displayed image, then the original from the divider on. Where
      // the original covers all of that, the displayed image is scaled only
      // left of the divider: the same pixels for less work.
      const wxRect fromDivider(d, y, right - d, h);
      const bool covered = fromDivider.IsEmpty() || wxRect(comparedSize).Contains(fromDivider);
      DrawZoomedArea(dc, *shown, shownSize,
                     covered ? wxRect(x, y, d - x, h) : area, origin);
      DrawZoomedArea(dc, *originalImage, comparedSize, fromDivider, origin);
      const int white = std::max(std::min(d, right), 1);
      const int black = std::max(std::min(d - 1, right - 1), 0);
      dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID));
      dc.DrawLine(white - origin.x, y - origin.y, white - origin.x, y + h - origin.y);
      dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
      dc.DrawLine(black - origin.x, y - origin.y, black - origin.x, y + h - origin.y);
    }
  }

  if (!PreviewCheckBox->GetValue() || !PreviewPageShown(Notebook) || displayedImage == nullptr ||
      !displayedImage->IsOk()) {
    return;
  }
  const int zoom = ZoomSlider->GetValue();
  const imageview::PatchRect patch = imageview::PreviewPatchRect(
      mouseImageX, mouseImageY, displayedImage->GetWidth(), displayedImage->GetHeight());
  const int x0 = imageview::ZoomedLength(patch.x0, zoom) - origin.x;
  const int y0 = imageview::ZoomedLength(patch.y0, zoom) - origin.y;
  const int x1 = imageview::ZoomedLength(patch.x1, zoom) - origin.x;
  const int y1 = imageview::ZoomedLength(patch.y1, zoom) - origin.y;
  const int pen = std::max(zoom / 100, 1);
  if (previewBitmap != nullptr && previewBitmap->IsOk()) {
    dc.DrawBitmap(*previewBitmap, x0, y0, false);
  } else {
    dc.SetFont(wxFont(8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
    dc.SetTextForeground(wxColour(0, 255, 0));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(_("original"), x0 + 5, y0 + 4);
  }
  DrawFrame(dc, *wxWHITE, pen, x0, y0, x1, y1);
  DrawFrame(dc, *wxBLACK, pen, x0 + pen, y0 + pen, x1 - pen, y1 - pen);
}

void QuenlorFrame::OnImagePanelEraseBackground(wxEraseEvent& event) {
  // While the preview square follows the mouse the background is never
  // erased, so the square does not flicker.
  if (!PreviewCheckBox->GetValue()) {
    event.Skip();
  }
}

void QuenlorFrame::OnImagePanelMouseMove(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition() + ViewOrigin();
  // The panel reaches beyond a small image; there the mouse is not over
  // the image, as it used to be beside a panel of the image's size. A drag
  // goes on wherever the mouse goes, as the button's grab kept sending it.
  const bool overImage = OverShownImage(event.GetPosition());
  if (overImage != mouseInside) {
    mouseInside = overImage;
    if (!overImage) {
      SetCursor(wxCursor(wxCURSOR_ARROW));
    }
  }
  if (!overImage && !dividerDragging) {
    return;
  }
  const int x = at.x;
  const int y = at.y;
  const int zoom = std::max(ZoomSlider->GetValue(), 1);
  mouseX = x;
  mouseY = y;
  mouseImageX = static_cast<int>(static_cast<long long>(x) * 100 / zoom);
  mouseImageY = static_cast<int>(static_cast<long long>(y) * 100 / zoom);

  if (compareView) {
    SetCursor(wxCursor(std::abs(dividerX - x) <= 3 ? wxCURSOR_SIZEWE : wxCURSOR_ARROW));
    if (dividerDragging) {
      const int old = dividerX;
      dividerX = x;
      const int margin = std::abs(x - old) + 2;
      const wxPoint origin = ViewOrigin();
      ImagePanel->RefreshRect(
          wxRect(x - margin - origin.x, -origin.y, 2 * margin, ShownSize().GetHeight()), false);
    }
  }

  if (displayedImage == nullptr || !displayedImage->IsOk()) {
    return;
  }
  const wxSize panel = ShownSize();
  if (panel.GetWidth() == 0 || panel.GetHeight() == 0) {
    return;
  }
  const int width = displayedImage->GetWidth();
  const int height = displayedImage->GetHeight();
  // 64-bit products: a large image under a large panel overflows int.
  const int px = std::clamp(static_cast<int>(static_cast<long long>(x) * width / panel.GetWidth()),
                            0, width - 1);
  const int py = std::clamp(
      static_cast<int>(static_cast<long long>(y) * height / panel.GetHeight()), 0, height - 1);
  const int r = displayedImage->GetRed(px, py);
  const int g = displayedImage->GetGreen(px, py);
  const int b = displayedImage->GetBlue(px, py);
  const float rf = static_cast<float>(r);
  const float gf = static_cast<float>(g);
  const float bf = static_cast<float>(b);
  const int luma = static_cast<int>(0.299f * rf + 0.587f * gf + 0.114f * bf);
  const int cr = static_cast<int>(0.5f * rf - 0.418688f * gf - 0.081312f * bf + 128.0f);
  const int cb = static_cast<int>(-0.168736f * rf - 0.331264f * gf + 0.5f * bf + 128.0f);
  StatusBar->SetStatusText(
      wxString::Format("(x,y)=(%d,%d) (R,G,B)=(%d,%d,%d), (Y,Cr,Cb)=(%d,%d,%d)", mouseImageX,
                       mouseImageY, r, g, b, luma, cr, cb),
      1);
  // Any movement over the image makes the filtered square stale.
  previewBitmap.reset();
  if (PreviewCheckBox->GetValue()) {
    ImagePanel->Refresh(true);
  }
}

void QuenlorFrame::OnImagePanelLeftDown(wxMouseEvent& event) {
  if (OverShownImage(event.GetPosition())) {
    dividerDragging = true;
  }
}

void QuenlorFrame::OnImagePanelLeftUp(wxMouseEvent& event) {
  if (!dividerDragging && !OverShownImage(event.GetPosition())) {
    return;
  }
  dividerDragging = false;
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void QuenlorFrame::OnImagePanelEnter(wxMouseEvent& event) {
  mouseInside = OverShownImage(event.GetPosition());
}

void QuenlorFrame::OnImagePanelLeave(wxMouseEvent& /*event*/) {
  mouseInside = false;
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void QuenlorFrame::OnZoomSliderUpdated(wxCommandEvent& /*event*/) {
  ZoomPercentageStaticText->SetLabel(PercentText(ZoomSlider->GetValue()));
}

void QuenlorFrame::OnZoomSliderScrollChanged(wxScrollEvent& /*event*/) {
  if (compareView && originalImage != nullptr) {
    ZoomComparisonImage();
  }
  if (displayedImage == nullptr) {
    return;
  }
  ZoomDisplayedImage();
  Refresh(true);
}

void QuenlorFrame::OnPreviewOriginalImageCheckBoxClick(wxCommandEvent& /*event*/) {
  compareView = PreviewOriginalImageCheckBox->GetValue();
  if (originalImage != nullptr) {
    ZoomComparisonImage();
  }
  Refresh(true);
}

void QuenlorFrame::OnSize(wxSizeEvent& event) { event.Skip(); }
