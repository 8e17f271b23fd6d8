// The filtered preview square: once the mouse rests over the image, the
// Standard Filter and the colour adjustments (without sharpening) run on
// the 256-pixel patch under it, on the GUI thread and on the CPU.
#include <cstring>
#include <memory>
#include <utility>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "filters/filtersettings.h"
#include "filters/postfilterchain.h"
#include "filters/standardfilter.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "frame/zoom.h"

namespace {

// Where the mouse rested at the previous counted tick, and for how many
// consecutive ticks it has stayed there.
// The filtered patch at the zoom, by the view's rule: the toolkit's scaling
// at normal quality to the truncated zoomed size. At most 1280 pixels a
// side, so the whole patch is scaled.
std::unique_ptr<wxBitmap> ZoomedPatch(const wxImage& patch, int zoom) {
  const int width = imageview::ZoomedLength(patch.GetWidth(), zoom);
  const int height = imageview::ZoomedLength(patch.GetHeight(), zoom);
  if (width <= 0 || height <= 0) {
    return std::make_unique<wxBitmap>();
  }
  return std::make_unique<wxBitmap>(patch.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
}

struct MouseRest {
  int x = 0;
  int y = 0;
  unsigned ticks = 0;
};
MouseRest mouseRest;

}  // namespace

void QuenlorFrame::OnPreviewCheckBoxClick(wxCommandEvent& /*event*/) {
  if (displayedImage != nullptr && displayedImage->IsOk() &&
      (displayedImage->GetWidth() < 256 || displayedImage->GetHeight() < 256)) {
    ShowMessage(_("Minimum image size for preview is 256x256"), _("Image too small"),
                wxOK | wxICON_ERROR, this);
    return;
  }
  if (PreviewCheckBox->GetValue()) {
    PreviewTimer.Start(1000, wxTIMER_CONTINUOUS);
  } else {
    PreviewTimer.Stop();
  }
  Refresh(true);
}

void QuenlorFrame::OnPreviewTimer(wxTimerEvent& /*event*/) {
  const int page = Notebook->GetSelection();
  const bool active = PreviewCheckBox->GetValue() && (page == 3 || page == 4) &&
                      displayedImage != nullptr && displayedImage->IsOk() && mouseInside;
  if (!active) {
    mouseRest.ticks = 0;
    return;
  }
  if (mouseImageX == mouseRest.x && mouseImageY == mouseRest.y) {
    ++mouseRest.ticks;
  } else {
    mouseRest = MouseRest{mouseImageX, mouseImageY, 0};
  }
  // Computed on the third tick at the same pixel, so a moving mouse never
  // starts filtering.
  if (mouseRest.ticks <= 1) {
    return;
  }
  MakeFilteredPreview();
}

void QuenlorFrame::MakeFilteredPreview() {
  if (displayedImage == nullptr || !displayedImage->IsOk()) {
    return;
  }
  PreviewTimer.Stop();
  for (wxWindow* window : std::initializer_list<wxWindow*>{
           FilterImageButton, FilterAllImagesButton, ZoomSlider, ZoomPercentageStaticText,
           PreviewCheckBox}) {
    window->Disable();
  }
  const imageview::PatchRect rect = imageview::PreviewPatchRect(
      mouseImageX, mouseImageY, displayedImage->GetWidth(), displayedImage->GetHeight());
  CollectFilterParameters();
  const int width = rect.x1 - rect.x0;
  const int height = rect.y1 - rect.y0;
  if (width > 0 && height > 0) {
    wxImage patch = displayedImage->GetSubImage(wxRect(rect.x0, rect.y0, width, height));
    RgbBuffer result = StandardFilter::Apply(patch.GetData(), static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), true, nullptr,
                                             filterSettings);
    if (result != nullptr) {
      result = ApplyPostFilterChain(std::move(result), static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), PostFilterChainMode::NoSharpen,
                                    filterSettings);
    }
    if (result != nullptr) {
      std::memcpy(patch.GetData(), result.get(), static_cast<std::size_t>(width) * height * 3);
      previewBitmap.reset();
      previewBitmap = ZoomedPatch(patch, ZoomSlider->GetValue());
      if (previewBitmap->IsOk()) {
        wxMemoryDC dc(*previewBitmap);
        dc.SetFont(wxFont(8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
        dc.SetTextForeground(wxColour(255, 0, 0));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(_("filtered"), 5, 5);
      }
      mouseRest.ticks = 0;
      Refresh(true);
    }
  }
  FilterImageButton->Enable();
  FilterAllImagesButton->Enable(filterSettings.filterType != FilterType::Stack);
  ZoomSlider->Enable();
  ZoomPercentageStaticText->Enable();
  PreviewCheckBox->Enable();
  PreviewTimer.Start(1000, wxTIMER_CONTINUOUS);
}
