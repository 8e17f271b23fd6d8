// The GPU settings dialog: switches GPU acceleration of the Standard Filter
// on or off, lists the OpenCL devices and, on OK, prepares the chosen one.
//
// It is the only writer of gpuEnabled and gpuDeviceReady. The check box sets
// gpuEnabled at every click; OK with the box ticked selects the device and
// builds the kernels, and records whether both succeeded in gpuDeviceReady.
// Failures go to the error log only; the dialog closes as after success.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "gpu/opencldeviceinfo.h"

class OpenClDeviceControl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxStaticBox;
class wxStaticText;

class GPUAccelerationDialog : public wxDialog {
 public:
  // deviceControl is the OpenCL object to list and prepare devices with;
  // null means the process's single OpenCL filter (gpustate.h).
  explicit GPUAccelerationDialog(wxWindow* parent, OpenClDeviceControl* deviceControl = nullptr);
  ~GPUAccelerationDialog() override;

  static const long ID_STATICBOX1;
  static const long ID_CHECKBOX1;
  static const long ID_STATICTEXT1;
  static const long ID_DEVICESCHOICE;
  static const long ID_OKBUTTON;
  static const long ID_CANCELBUTTON;
  static const long ID_STATICTEXT2;
  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT5;
  static const long ID_STATICTEXT6;
  static const long ID_STATICTEXT7;
  static const long ID_STATICTEXT8;

 private:
  void OnGpuCheckBoxClick(wxCommandEvent& event);
  void OnDevicesChoiceSelect(wxCommandEvent& event);
  void OnOkButtonClick(wxCommandEvent& event);
  void OnCancelButtonClick(wxCommandEvent& event);

  void CreateControls();
  // The device controls: the three value texts, the four labels, the choice.
  void EnableDeviceControls(bool enable);
  void ShowDevice(const OpenCLDeviceInfo& record);

  wxStaticText* statusText = nullptr;
  wxButton* okButton = nullptr;
  wxChoice* devicesChoice = nullptr;
  wxStaticText* deviceNameLabel = nullptr;
  wxStaticText* selectDeviceLabel = nullptr;
  wxStaticText* driverVersionLabel = nullptr;
  wxStaticBox* staticBox = nullptr;
  wxStaticText* deviceNameText = nullptr;
  wxStaticText* computeUnitsText = nullptr;
  wxStaticText* driverVersionText = nullptr;
  wxStaticText* computeUnitsLabel = nullptr;
  wxButton* cancelButton = nullptr;
  wxCheckBox* gpuCheckBox = nullptr;
  // The records of the last listing; the index in it is the device id.
  std::vector<OpenCLDeviceInfo> devices;
  int selectedIndex = 0;

  OpenClDeviceControl* deviceControl_;
};

// Opens the dialog modally over parent and destroys it when it closes: what
// the main window's "GPU Settings" command does.
void ShowGpuSettingsDialog(wxWindow* parent);
