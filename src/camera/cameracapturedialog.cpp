#include "camera/cameracapturedialog.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "camera/desktopsounds.h"
#include "camera/directorychooser.h"
#include "camera/frameconversion.h"
#include "camera/previewfit.h"
#include "camera/shuttersound.h"
#include "common/measuredlayout.h"
#include "imagefiles/filepath.h"
#include "imagefiles/imagedata.h"

const long CameraCaptureDialog::ID_IMAGEPANEL = wxNewId();
const long CameraCaptureDialog::ID_SPINCTRL1 = wxNewId();
const long CameraCaptureDialog::ID_STATICTEXT1 = wxNewId();
const long CameraCaptureDialog::ID_CAPTUREBUTTON = wxNewId();
const long CameraCaptureDialog::ID_STATICTEXT2 = wxNewId();
const long CameraCaptureDialog::ID_OKBUTTON = wxNewId();
const long CameraCaptureDialog::ID_BUTTON1 = wxNewId();
const long CameraCaptureDialog::ID_CONTROLSPANEL = wxNewId();
const long CameraCaptureDialog::ID_CAMERATIMER = wxNewId();

namespace {

constexpr int kPreviewIntervalMs = 500;
constexpr int kJpegQuality = 98;

// A control at a fixed place, at least as large as asked and as large as
// GTK needs for its text: the sizes were made for another toolkit's fonts.
void PlaceAtLeast(wxWindow* control, int x, int y, wxSize size) {
  control->SetSize(x, y, size.x, size.y);
  GrowToBestSize(control);
}

// The directory with exactly one separator at its end.
wxString WithSeparator(const wxString& directory) {
  if (directory.empty() || directory.Last() != wxFILE_SEP_PATH) {
    return directory + wxFILE_SEP_PATH;
  }
  return directory;
}

// A photograph's file name: the time in milliseconds since 1 January 1970.
wxString PhotoPath(const wxString& directory) {
  const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  return directory + wxString::Format("%lld", millis) + ".jpg";
}

}  // namespace

CameraCaptureDialog::CameraCaptureDialog(wxWindow* parent, PhotoReceiver addPhoto,
                                         CaptureOpener openCapture)
    : openCapture_(std::move(openCapture)), addPhoto_(std::move(addPhoto)) {
  Create(parent, wxID_ANY, _("Camera Capture"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "wxID_ANY");
  SetClientSize(640, 480);
  CreateControls();
  ConnectHandlers();
  // Without a camera the preview simply stays empty.
  camera_ = std::make_unique<CameraCapture>(openCapture_);
  camera_->Open(deviceNumber_);
  saveDirectory_ = WithSeparator(wxGetCwd());
}

CameraCaptureDialog::~CameraCaptureDialog() {
  PreviewTimer.Stop();
  camera_->Release();
}

void CameraCaptureDialog::CreateControls() {
  auto* sizer = new wxFlexGridSizer(2, 1, 0, 0);
  sizer->AddGrowableCol(0);
  sizer->AddGrowableRow(0);
  ImagePanel = new wxPanel(this, ID_IMAGEPANEL, wxDefaultPosition, wxDefaultSize,
                           wxSIMPLE_BORDER | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL,
                           "ID_IMAGEPANEL");
  sizer->Add(ImagePanel, 1, wxALL | wxEXPAND, 5);
  ControlsPanel = new wxPanel(this, ID_CONTROLSPANEL, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL, "ID_CONTROLSPANEL");

  DeviceNumberStaticText =
      new wxStaticText(ControlsPanel, ID_STATICTEXT1, _("capture device number"),
                       wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
  PlaceAtLeast(DeviceNumberStaticText, 8, 8, wxSize(152, 40));
  DeviceNumberSpinCtrl = new wxSpinCtrl(ControlsPanel, ID_SPINCTRL1, "0", wxDefaultPosition,
                                        wxDefaultSize, 0, 0, 100, 0, "ID_SPINCTRL1");
  PlaceAtLeast(DeviceNumberSpinCtrl, std::max(168, DeviceNumberStaticText->GetRect().GetRight() + 9),
               8, wxSize(70, 21));
  CaptureButton = new wxButton(ControlsPanel, ID_CAPTUREBUTTON, _("Capture"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_CAPTUREBUTTON");
  PlaceAtLeast(CaptureButton, std::max(264, DeviceNumberSpinCtrl->GetRect().GetRight() + 27), 8,
               wxDefaultSize);
  StatusStaticText =
      new wxStaticText(ControlsPanel, ID_STATICTEXT2, wxEmptyString, wxDefaultPosition,
                       wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE, "ID_STATICTEXT2");
  PlaceAtLeast(StatusStaticText, 8, 56, wxSize(500, 24));
  OkButton = new wxButton(ControlsPanel, ID_OKBUTTON, _("OK"), wxDefaultPosition, wxDefaultSize,
                          0, wxDefaultValidator, "ID_OKBUTTON");
  PlaceAtLeast(OkButton, 8, 96, wxDefaultSize);
  SelectDirectoryButton =
      new wxButton(ControlsPanel, ID_BUTTON1, _("Select directory"), wxDefaultPosition,
                   wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON1");
  PlaceAtLeast(SelectDirectoryButton, std::max(160, OkButton->GetRect().GetRight() + 9), 96,
               wxDefaultSize);
  sizer->Add(ControlsPanel, 1, wxALL | wxALIGN_BOTTOM, 5);

  PreviewTimer.SetOwner(this, ID_CAMERATIMER);
  PreviewTimer.Start(kPreviewIntervalMs, wxTIMER_CONTINUOUS);
  DirectoryDialog = new wxDirDialog(this, _("Select directory"), wxEmptyString,
                                    wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition,
                                    wxDefaultSize, "wxDirDialog");
  SetSizer(sizer);
  Layout();
}

void CameraCaptureDialog::ConnectHandlers() {
  ImagePanel->Bind(wxEVT_PAINT, &CameraCaptureDialog::OnImagePanelPaint, this);
  ImagePanel->Bind(wxEVT_ERASE_BACKGROUND, &CameraCaptureDialog::OnImagePanelEraseBackground,
                   this);
  Bind(wxEVT_SPINCTRL, &CameraCaptureDialog::OnDeviceNumberSpinChange, this, ID_SPINCTRL1);
  Bind(wxEVT_BUTTON, &CameraCaptureDialog::OnCaptureButtonClick, this, ID_CAPTUREBUTTON);
  Bind(wxEVT_BUTTON, &CameraCaptureDialog::OnOkButtonClick, this, ID_OKBUTTON);
  Bind(wxEVT_BUTTON, &CameraCaptureDialog::OnSelectDirectoryButtonClick, this, ID_BUTTON1);
  Bind(wxEVT_TIMER, &CameraCaptureDialog::OnTimer, this, ID_CAMERATIMER);
  // Escape closes the dialog as its "OK" does. The close box keeps the
  // toolkit's own ending (Cancel), which the dialog's Escape identifier
  // would change too.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
      wxCommandEvent ok(wxEVT_BUTTON, ID_OKBUTTON);
      ok.SetEventObject(OkButton);
      OkButton->GetEventHandler()->ProcessEvent(ok);
      return;
    }
    event.Skip();
  });
}

void CameraCaptureDialog::OnTimer(wxTimerEvent& /*event*/) {
  if (!camera_->IsOpen()) {
    return;
  }
  PreviewTimer.Stop();
  if (const cv::Mat* frame = camera_->QueryFrame()) {
    if (std::unique_ptr<wxImage> image = BgrMatToWxImage(*frame)) {
      CaptureButton->Disable();
      currentFrame_ = std::move(image);
      previewBitmap_.reset();
      const wxSize panel = ImagePanel->GetClientSize();
      const PreviewSize fitted = FitPreview(currentFrame_->GetWidth(), currentFrame_->GetHeight(),
                                            panel.GetWidth(), panel.GetHeight());
      // The toolkit cannot scale to an empty size; such a panel shows
      // nothing until it has room again.
      if (fitted.width > 0 && fitted.height > 0) {
        previewBitmap_ = std::make_unique<wxBitmap>(
            currentFrame_->Scale(fitted.width, fitted.height, wxIMAGE_QUALITY_NORMAL));
      }
      Refresh(false);
      CaptureButton->Enable();
    }
  }
  PreviewTimer.Start(kPreviewIntervalMs, wxTIMER_CONTINUOUS);
}

void CameraCaptureDialog::OnImagePanelPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(ImagePanel);
  if (previewBitmap_ == nullptr || !previewBitmap_->IsOk()) {
    return;
  }
  // Centred in each direction in which it is smaller than the panel, from
  // the top or left edge otherwise. GTK clips the drawing to the part that
  // needs painting.
  const wxSize panel = ImagePanel->GetClientSize();
  const int width = previewBitmap_->GetWidth();
  const int height = previewBitmap_->GetHeight();
  const int x = width < panel.GetWidth() ? (panel.GetWidth() - width) / 2 : 0;
  const int y = height < panel.GetHeight() ? (panel.GetHeight() - height) / 2 : 0;
  dc.DrawBitmap(*previewBitmap_, x, y, false);
}

// The preview covers the panel, so its background is never erased.
void CameraCaptureDialog::OnImagePanelEraseBackground(wxEraseEvent& /*event*/) {}

void CameraCaptureDialog::OnCaptureButtonClick(wxCommandEvent& /*event*/) {
  // No frame yet (no camera, or before the first tick): nothing to save.
  if (currentFrame_ == nullptr || !currentFrame_->IsOk()) {
    return;
  }
  const wxString path = PhotoPath(saveDirectory_);
  ImageData holder;
  holder.SetImage(currentFrame_.get());
  // The path's bytes as the file system takes them, whatever the locale.
  const std::string fileName = FileSystemPath(path);
  const bool saved = holder.GetImage() != nullptr && holder.GetImage()->IsOk() && !fileName.empty() &&
                     SaveImageFile(&holder, fileName.c_str(), kJpegQuality);
  holder.Clear();
  if (!saved) {
    wxMessageBox(_("Can not save the image"), _("Error"), wxOK | wxICON_ERROR, this);
    return;
  }
  // A long path is shortened in the middle; the tooltip tells all of it.
  StatusStaticText->SetLabel(path);
  StatusStaticText->SetToolTip(path);
  if (addPhoto_) {
    addPhoto_(path);
  }
  PlayShutterSound(DesktopEventSoundSettings());
}

void CameraCaptureDialog::OnDeviceNumberSpinChange(wxSpinEvent& /*event*/) {
  PreviewTimer.Stop();
  const int asked = DeviceNumberSpinCtrl->GetValue();
  CaptureButton->Disable();
  // The new camera is opened before the old one is let go: a number
  // without a camera leaves the working one in place.
  if (asked != deviceNumber_ || !camera_->IsOpen()) {
    auto candidate = std::make_unique<CameraCapture>(openCapture_);
    if (candidate->Open(asked)) {
      camera_->Release();
      camera_ = std::move(candidate);
      deviceNumber_ = asked;
    } else {
      DeviceNumberSpinCtrl->SetValue(deviceNumber_);
    }
  }
  CaptureButton->Enable();
  PreviewTimer.Start(kPreviewIntervalMs, wxTIMER_CONTINUOUS);
}

void CameraCaptureDialog::OnSelectDirectoryButtonClick(wxCommandEvent& /*event*/) {
  const wxString chosen = ChooseDirectory(*DirectoryDialog);
  // Cancel keeps the directory there was.
  if (chosen.empty()) {
    return;
  }
  saveDirectory_ = WithSeparator(chosen);
  wxMessageBox(_("Captured images will be saved in") + "\n" + saveDirectory_, wxEmptyString,
               wxOK | wxICON_INFORMATION, this);
}

void CameraCaptureDialog::OnOkButtonClick(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }
