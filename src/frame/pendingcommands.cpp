// Handlers of commands whose behaviour arrives with later work (the
// camera) and the small commands that need nothing more. Each is bound
// already so that the wiring is complete. A handler here does the small part that
// needs nothing more, or nothing at all; the unreachable ones are marked.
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

// --- Window lifetime, dialogs and web links -------------------------------

void QuenlorFrame::OnQuit(wxCommandEvent& /*event*/) { Close(true); }
// Reachable: the camera dialog is not built yet.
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
