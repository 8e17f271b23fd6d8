// The image view: loading a file into it, the zoom, painting (the image,
// the before/after compare view with its divider, the preview square's
// frame), the divider drag and the pixel information in the status bar.
#include <algorithm>
#include <cstdlib>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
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

#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"
#include "frame/zoom.h"
#include "imagefiles/filepath.h"
#include "imagefiles/ui/metadatagrid.h"

namespace {

wxSize BitmapSize(const wxBitmap* bitmap) {
  if (bitmap == nullptr || !bitmap->IsOk()) {
    return wxSize(0, 0);
  }
  return bitmap->GetSize();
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

}  // namespace

std::unique_ptr<wxBitmap> QuenlorFrame::ZoomedBitmap(const wxImage& image) const {
  // An unreadable file leaves an invalid image, and zoom 0 a size without
  // area: both give an empty bitmap, which paints nothing.
  if (!image.IsOk()) {
    return std::make_unique<wxBitmap>();
  }
  const int zoom = ZoomSlider->GetValue();
  const int width = imageview::ZoomedLength(image.GetWidth(), zoom);
  const int height = imageview::ZoomedLength(image.GetHeight(), zoom);
  if (width <= 0 || height <= 0) {
    return std::make_unique<wxBitmap>();
  }
  return std::make_unique<wxBitmap>(image.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
}

void QuenlorFrame::SizeImagePanel(const wxSize& size) {
  ImagePanel->SetSize(size);
  ImageScrolledWindow->SetVirtualSize(size);
}

void QuenlorFrame::ShowImageFile(const wxString& path) {
  int viewX = 0;
  int viewY = 0;
  ImageScrolledWindow->GetViewStart(&viewX, &viewY);
  if (displayedImageData != nullptr) {
    displayedImageData->Clear();
    displayedImageData.reset();
    displayedImage = nullptr;
  }
  displayedImageData = LoadImageFile(FileSystemPath(path).c_str());
  displayedImage = displayedImageData != nullptr ? displayedImageData->GetImage() : nullptr;
  if (displayedImageData != nullptr) {
    ShowImageMetadata(displayedImageData->GetBitmap(), MetaDataGrid);
  }
  ImageScrolledWindow->SetScrollbars(5, 5, 5, 5, 0, 0, false);
  ImageScrolledWindow->EnableScrolling(true, true);
  displayedBitmap.reset();
  displayedBitmap = displayedImage != nullptr ? ZoomedBitmap(*displayedImage)
                                              : std::make_unique<wxBitmap>();
  ImagePanel->Move(0, 0);
  SizeImagePanel(BitmapSize(displayedBitmap.get()));
  ImageScrolledWindow->Scroll(viewX, viewY);
  SplitterWindow->SetSashPosition(GetSize().GetWidth() / 2, true);
}

bool QuenlorFrame::ShowPreviewImage(const wxImage* image) {
  // The filter workers hand their intermediate images over to the GUI
  // thread and wait there; a call from anywhere else would be a fault.
  wxASSERT(wxIsMainThread());
  if (image == nullptr) {
    return false;
  }
  displayedBitmap.reset();
  displayedBitmap = ZoomedBitmap(*image);
  SizeImagePanel(BitmapSize(displayedBitmap.get()));
  Refresh(true);
  return true;
}

void QuenlorFrame::OnImagePanelPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(ImagePanel);
  if (displayedBitmap == nullptr || comparisonBitmap == nullptr || !displayedBitmap->IsOk()) {
    return;
  }
  wxMemoryDC shown;
  shown.SelectObjectAsSource(*displayedBitmap);
  wxMemoryDC compared;
  const bool canCompare = comparisonBitmap->IsOk();
  if (canCompare) {
    compared.SelectObjectAsSource(*comparisonBitmap);
  }
  // Copies only what lies inside the source bitmap.
  auto copy = [&dc](wxMemoryDC& source, const wxSize& size, int x, int y, int w, int h) {
    const wxRect area = wxRect(x, y, w, h).Intersect(wxRect(size));
    if (!area.IsEmpty()) {
      dc.Blit(area.x, area.y, area.width, area.height, &source, area.x, area.y, wxCOPY, false);
    }
  };
  const wxSize shownSize = displayedBitmap->GetSize();
  const wxSize comparedSize = BitmapSize(comparisonBitmap.get());
  const bool divided = compareView && canCompare;
  const int d = dividerX;

  wxRegionIterator rectangles(ImagePanel->GetUpdateRegion());
  if (!rectangles) {
    dc.DrawBitmap(*displayedBitmap, 0, 0, false);
  }
  for (; rectangles; ++rectangles) {
    const int x = rectangles.GetX();
    const int y = rectangles.GetY();
    const int w = rectangles.GetW();
    const int h = rectangles.GetH();
    const int right = x + w;
    if (!divided || right < d) {
      copy(shown, shownSize, x, y, w, h);
    } else if (x > d) {
      copy(compared, comparedSize, x, y, w, h);
    } else {
      copy(shown, shownSize, x, y, w, h);
      copy(compared, comparedSize, d, y, w, h);
      const int white = std::max(std::min(d, right), 1);
      const int black = std::max(std::min(d - 1, right - 1), 0);
      dc.SetPen(wxPen(*wxWHITE, 1, wxPENSTYLE_SOLID));
      dc.DrawLine(white, y, white, y + h);
      dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
      dc.DrawLine(black, y, black, y + h);
    }
  }

  if (!PreviewCheckBox->GetValue() || !PreviewPageShown(Notebook) || displayedImage == nullptr ||
      !displayedImage->IsOk()) {
    return;
  }
  const int zoom = ZoomSlider->GetValue();
  const imageview::PatchRect patch = imageview::PreviewPatchRect(
      mouseImageX, mouseImageY, displayedImage->GetWidth(), displayedImage->GetHeight());
  const int x0 = imageview::ZoomedLength(patch.x0, zoom);
  const int y0 = imageview::ZoomedLength(patch.y0, zoom);
  const int x1 = imageview::ZoomedLength(patch.x1, zoom);
  const int y1 = imageview::ZoomedLength(patch.y1, zoom);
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
  const int x = event.GetX();
  const int y = event.GetY();
  const int zoom = std::max(ZoomSlider->GetValue(), 1);
  mouseX = x;
  mouseY = y;
  mouseImageX = x * 100 / zoom;
  mouseImageY = y * 100 / zoom;

  if (compareView) {
    SetCursor(wxCursor(std::abs(dividerX - x) <= 3 ? wxCURSOR_SIZEWE : wxCURSOR_ARROW));
    if (dividerDragging) {
      const int old = dividerX;
      dividerX = x;
      const int margin = std::abs(x - old) + 2;
      ImagePanel->RefreshRect(
          wxRect(x - margin, 0, 2 * margin, BitmapSize(displayedBitmap.get()).GetHeight()), false);
    }
  }

  if (displayedImage == nullptr || !displayedImage->IsOk()) {
    return;
  }
  const wxSize panel = ImagePanel->GetSize();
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

void QuenlorFrame::OnImagePanelLeftDown(wxMouseEvent& /*event*/) { dividerDragging = true; }

void QuenlorFrame::OnImagePanelLeftUp(wxMouseEvent& /*event*/) {
  dividerDragging = false;
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void QuenlorFrame::OnImagePanelEnter(wxMouseEvent& /*event*/) { mouseInside = true; }

void QuenlorFrame::OnImagePanelLeave(wxMouseEvent& /*event*/) {
  mouseInside = false;
  SetCursor(wxCursor(wxCURSOR_ARROW));
}

void QuenlorFrame::OnZoomSliderUpdated(wxCommandEvent& /*event*/) {
  ZoomPercentageStaticText->SetLabel(PercentText(ZoomSlider->GetValue()));
}

void QuenlorFrame::OnZoomSliderScrollChanged(wxScrollEvent& /*event*/) {
  if (compareView && originalImage != nullptr) {
    comparisonBitmap.reset();
    comparisonBitmap = ZoomedBitmap(*originalImage);
  }
  if (displayedImage == nullptr) {
    return;
  }
  displayedBitmap.reset();
  displayedBitmap = ZoomedBitmap(*displayedImage);
  SizeImagePanel(BitmapSize(displayedBitmap.get()));
  Refresh(true);
}

void QuenlorFrame::OnPreviewOriginalImageCheckBoxClick(wxCommandEvent& /*event*/) {
  compareView = PreviewOriginalImageCheckBox->GetValue();
  if (originalImage != nullptr) {
    comparisonBitmap.reset();
    comparisonBitmap = ZoomedBitmap(*originalImage);
  }
  Refresh(true);
}

void QuenlorFrame::OnSize(wxSizeEvent& event) { event.Skip(); }
