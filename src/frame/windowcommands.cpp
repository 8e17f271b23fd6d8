// Quit, the two dialogs of the Tools and Settings menus, and the web links.
#include "camera/cameracapturedialog.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "frame/weblinks.h"
#include "gpu/ui/gpuaccelerationdialog.h"

void QuenlorFrame::OnQuit(wxCommandEvent& /*event*/) { Close(true); }

// Each photograph reaches the open images while the dialog is still up.
void QuenlorFrame::OnCaptureFromCamera(wxCommandEvent& /*event*/) {
  CameraCaptureDialog dialog(this, [this](const wxString& path) { return AddImage(path); });
  dialog.ShowModal();
}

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
