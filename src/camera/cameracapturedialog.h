// The camera dialog: a live preview refreshed every 500 ms, the camera's
// number, the directory for the photographs, and "Capture", which saves the
// frame shown as a JPEG file at quality 98 and hands its path to the owner
// (the main window adds it to the open images).
//
// Everything runs on the GUI thread; the preview timer is stopped while a
// tick or a change of camera is handled.
#pragma once

#include <functional>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "camera/cameracapture.h"

class wxButton;
class wxDirDialog;
class wxEraseEvent;
class wxPaintEvent;
class wxPanel;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class CameraCaptureDialog : public wxDialog {
 public:
  // Receives the path of each photograph saved; called on the GUI thread
  // while the dialog is open.
  using PhotoReceiver = std::function<bool(const wxString& path)>;

  // openCapture turns a device number into an open capture: the program
  // always passes OpenCameraDevice, tests a source of frames of their own.
  CameraCaptureDialog(wxWindow* parent, PhotoReceiver addPhoto,
                      CaptureOpener openCapture = OpenCameraDevice);
  ~CameraCaptureDialog() override;

  static const long ID_IMAGEPANEL;
  static const long ID_SPINCTRL1;
  static const long ID_STATICTEXT1;
  static const long ID_CAPTUREBUTTON;
  static const long ID_STATICTEXT2;
  static const long ID_OKBUTTON;
  static const long ID_BUTTON1;
  static const long ID_CONTROLSPANEL;
  static const long ID_CAMERATIMER;

  void OnImagePanelPaint(wxPaintEvent& event);
  void OnImagePanelEraseBackground(wxEraseEvent& event);
  void OnDeviceNumberSpinChange(wxSpinEvent& event);
  void OnCaptureButtonClick(wxCommandEvent& event);
  void OnOkButtonClick(wxCommandEvent& event);
  void OnSelectDirectoryButtonClick(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);

  // The windows, by their role.
  wxSpinCtrl* DeviceNumberSpinCtrl = nullptr;
  wxButton* OkButton = nullptr;
  wxPanel* ControlsPanel = nullptr;
  wxPanel* ImagePanel = nullptr;
  wxButton* SelectDirectoryButton = nullptr;
  wxStaticText* StatusStaticText = nullptr;
  wxStaticText* DeviceNumberStaticText = nullptr;
  wxTimer PreviewTimer;
  wxButton* CaptureButton = nullptr;
  wxDirDialog* DirectoryDialog = nullptr;

  // The last frame at full size and the preview made of it; null until the
  // first frame arrives (the preview also while the panel has no area).
  const wxImage* currentFrame() const { return currentFrame_.get(); }
  const wxBitmap* previewBitmap() const { return previewBitmap_.get(); }
  // Where photographs go; always ends in the path separator.
  const wxString& saveDirectory() const { return saveDirectory_; }
  // The number of the camera in use (or asked for first, when none opened).
  int deviceNumber() const { return deviceNumber_; }
  bool hasCamera() const { return camera_->IsOpen(); }

 private:
  void CreateControls();
  void ConnectHandlers();

  int deviceNumber_ = 0;
  std::unique_ptr<wxImage> currentFrame_;
  std::unique_ptr<wxBitmap> previewBitmap_;
  CaptureOpener openCapture_;
  std::unique_ptr<CameraCapture> camera_;
  PhotoReceiver addPhoto_;
  wxString saveDirectory_;
};
