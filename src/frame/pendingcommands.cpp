// Handlers of commands whose behaviour arrives with later work: the image
// view, the preview square, the file commands, the filter commands, the
// About box, the camera and the status-message rotation. Each is bound
// already so that the wiring is complete. A handler here does the small part
// that needs nothing more, or nothing at all: most of these commands are
// unreachable until an image is shown (their controls and menu items start
// disabled), and the rest are marked below.
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "frame/layouthelpers.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "frame/weblinks.h"
#include "gpu/ui/gpuaccelerationdialog.h"

// --- Image view -----------------------------------------------------------

void QuenlorFrame::OnImagePanelPaint(wxPaintEvent& /*event*/) {
  // A paint context is always made; there is nothing to draw before an
  // image can be shown.
  wxPaintDC dc(ImagePanel);
}

void QuenlorFrame::OnImagePanelEraseBackground(wxEraseEvent& event) {
  // While the preview square follows the mouse the background is never
  // erased, so the square does not flicker.
  if (!PreviewCheckBox->GetValue()) {
    event.Skip();
  }
}

void QuenlorFrame::OnImagePanelLeftDown(wxMouseEvent& /*event*/) {}
void QuenlorFrame::OnImagePanelLeftUp(wxMouseEvent& /*event*/) {}
void QuenlorFrame::OnImagePanelMouseMove(wxMouseEvent& /*event*/) {}
void QuenlorFrame::OnImagePanelEnter(wxMouseEvent& /*event*/) { mouseInside = true; }
void QuenlorFrame::OnImagePanelLeave(wxMouseEvent& /*event*/) { mouseInside = false; }

void QuenlorFrame::OnZoomSliderScrollChanged(wxScrollEvent& /*event*/) {}

void QuenlorFrame::OnZoomSliderUpdated(wxCommandEvent& /*event*/) {
  ZoomPercentageStaticText->SetLabel(PercentText(ZoomSlider->GetValue()));
}

void QuenlorFrame::OnPreviewOriginalImageCheckBoxClick(wxCommandEvent& /*event*/) {}

void QuenlorFrame::OnSize(wxSizeEvent& event) { event.Skip(); }

// --- Preview square -------------------------------------------------------

void QuenlorFrame::OnPreviewCheckBoxClick(wxCommandEvent& /*event*/) {
  if (displayedImage != nullptr &&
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

// The preview is active only while an image is shown, which needs the image
// view; until then every tick finds it inactive.
void QuenlorFrame::OnPreviewTimer(wxTimerEvent& /*event*/) {}

// --- File commands --------------------------------------------------------

void QuenlorFrame::OnImagesGridSelectCell(wxGridEvent& event) { event.Skip(); }
// Reachable: opening files waits for the image view and the open-files
// worker's grid rows; until then the command shows nothing.
void QuenlorFrame::OnOpenFile(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnSave(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnSaveAs(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnCloseFile(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnUndo(wxCommandEvent& /*event*/) {}

// --- Filter type and filter commands --------------------------------------

void QuenlorFrame::OnFilterImageButtonClick(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnFilterAllImagesButtonClick(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnStandardFilterToggle(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnIterativeFilterToggle(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnStackFilterToggle(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnNLMeansFilterToggle(wxCommandEvent& /*event*/) {}

// --- Window lifetime, dialogs and web links -------------------------------

void QuenlorFrame::OnQuit(wxCommandEvent& /*event*/) { Close(true); }
// Reachable: the About box and the camera dialog are not built yet.
void QuenlorFrame::OnAbout(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnCaptureFromCamera(wxCommandEvent& /*event*/) {}
void QuenlorFrame::OnGpuSettings(wxCommandEvent& /*event*/) {
  GPUAccelerationDialog dialog(this);
  dialog.ShowModal();
}
void QuenlorFrame::OnHome(wxCommandEvent& /*event*/) { OpenInBrowser(kHomePageAddress); }
void QuenlorFrame::OnJoinFacebook(wxCommandEvent& /*event*/) { OpenInBrowser(kFacebookPageAddress); }
void QuenlorFrame::OnJoinGooglePlus(wxCommandEvent& /*event*/) {
  OpenInBrowser(kGooglePlusPageAddress);
}
void QuenlorFrame::OnVideoTutorial(wxCommandEvent& /*event*/) {
  OpenInBrowser(kVideoTutorialAddress);
}
void QuenlorFrame::OnContactUs(wxCommandEvent& /*event*/) { OpenInBrowser(kContactAddress); }
// The status bar keeps the web-site message until the rotation of the
// messages is built.
void QuenlorFrame::OnStatusMessageTimer(wxTimerEvent& /*event*/) {}
