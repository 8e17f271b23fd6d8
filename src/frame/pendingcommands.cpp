// Quit, the dialogs and the web links, and the one handler whose command
// arrives with later work: the camera. Each is bound already so that the
// wiring is complete.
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
