/*
 * Lets the user switch GPU filtering on or off and choose the device that runs it. The constructor
 * lays out the controls, then brings them in line with openClAvailable and gpuEnabled. Ticking the
 * box lists the devices afresh, choosing one shows its details, and OK hands the chosen index to
 * the device control for preparation. Results leave through gpuEnabled and gpuDeviceReady, not
 * through the dialog's return value. Everything runs on the GUI thread, so the dialog does not
 * respond while a device is being prepared.
 */
#include "gpu/ui/gpuaccelerationdialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/measuredlayout.h"
#include "filters/gpupath.h"
#include "gpu/devicecontrol.h"
#include "gpu/gpustate.h"
#include "gpu/openclfilter.h"

// Ids are drawn at static initialisation. The Bind calls need them to tell the two buttons apart,
// as both send wxEVT_BUTTON. Since neither button uses wxID_OK or wxID_CANCEL, the stock handling
// of wxDialog does not close the dialog for them: their handlers call EndModal themselves.
const long GPUAccelerationDialog::ID_STATICBOX1 = wxNewId();
const long GPUAccelerationDialog::ID_CHECKBOX1 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT1 = wxNewId();
const long GPUAccelerationDialog::ID_DEVICESCHOICE = wxNewId();
const long GPUAccelerationDialog::ID_OKBUTTON = wxNewId();
const long GPUAccelerationDialog::ID_CANCELBUTTON = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT2 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT3 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT4 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT5 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT6 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT7 = wxNewId();
const long GPUAccelerationDialog::ID_STATICTEXT8 = wxNewId();

namespace {

// Keeps the face and size of the system's GUI font, so that headings follow the desktop theme;
// only style, weight and underline are forced.
wxFont BoldGuiFont() {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetStyle(wxFONTSTYLE_NORMAL);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  font.SetUnderlined(false);
  return font;
}

// Sets the bold font and grows the control to fit it: the size taken at
// creation is that of the normal font, and GTK clips (and complains about) a
// check button too small for its label.
void MakeBold(wxWindow* control, const wxFont& bold) {
  control->SetFont(bold);
  // Drops the cached best size, so that the growth below is measured with the bold font.
  control->InvalidateBestSize();
  GrowToBestSize(control);
}

// A device's name or version may be longer than its line: the line ends in
// an ellipsis then, and its tooltip holds the whole text.
void SetValueText(wxStaticText* text, const wxString& value) {
  text->SetLabel(value);
  if (value.empty()) {
    // An emptied line must not keep the tooltip of the device shown before.
    text->UnsetToolTip();
  } else {
    text->SetToolTip(value);
  }
}

// Device names and versions are narrow texts in the local encoding.
wxString FromLocal(const std::string& text) { return wxString(text.c_str(), *wxConvCurrent); }

// The three value lines keep their width whatever the driver reports.
constexpr long kValueTextStyle = wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END;

}  // namespace

// A null deviceControl is replaced by the installed filter, yet the handlers still test
// deviceControl_ for null before using it. CreateControls has to run before the state is set up
// below, which goes through the control pointers.
GPUAccelerationDialog::GPUAccelerationDialog(wxWindow* parent, OpenClDeviceControl* deviceControl)
    : deviceControl_(deviceControl != nullptr ? deviceControl : InstalledOpenClFilter()) {
  Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "wxID_ANY");
  SetClientSize(wxSize(487, 438));
  CreateControls();
  Centre(wxBOTH);

  Bind(wxEVT_CHECKBOX, &GPUAccelerationDialog::OnGpuCheckBoxClick, this, ID_CHECKBOX1);
  Bind(wxEVT_CHOICE, &GPUAccelerationDialog::OnDevicesChoiceSelect, this, ID_DEVICESCHOICE);
  Bind(wxEVT_BUTTON, &GPUAccelerationDialog::OnOkButtonClick, this, ID_OKBUTTON);
  Bind(wxEVT_BUTTON, &GPUAccelerationDialog::OnCancelButtonClick, this, ID_CANCELBUTTON);

  selectedIndex = 0;
  if (openClAvailable) {
    gpuCheckBox->Enable();
    EnableDeviceControls(true);
    gpuCheckBox->SetValue(gpuEnabled);
    if (gpuEnabled) {
      // SetValue sends no event, so the handler is called by hand to fill the device list for a
      // box that starts out ticked.
      wxCommandEvent click(wxEVT_CHECKBOX, ID_CHECKBOX1);
      click.SetInt(1);
      OnGpuCheckBoxClick(click);
    }
  } else {
    statusText->SetLabel(_("No device found"));
    gpuCheckBox->Disable();
    EnableDeviceControls(false);
  }
}

GPUAccelerationDialog::~GPUAccelerationDialog() = default;

// The dialog is the parent of every control and destroys them with itself; the member pointers are
// never deleted here. Positions are design values, corrected at the end for controls that turn out
// larger.
void GPUAccelerationDialog::CreateControls() {
  const wxFont bold = BoldGuiFont();
  staticBox = new wxStaticBox(this, ID_STATICBOX1, wxEmptyString, wxPoint(16, 16),
                              wxSize(455, 344), 0, "ID_STATICBOX1");
  // Placed on the top edge of the unlabelled static box, where it serves as the frame's title.
  gpuCheckBox = new wxCheckBox(this, ID_CHECKBOX1, _("Hardware Acceleration"), wxPoint(24, 16),
                               wxSize(192, 13), 0, wxDefaultValidator, "ID_CHECKBOX1");
  gpuCheckBox->SetValue(false);
  MakeBold(gpuCheckBox, bold);
  selectDeviceLabel = new wxStaticText(this, ID_STATICTEXT1, _("Select Device"), wxPoint(32, 48),
                                       wxDefaultSize, 0, "ID_STATICTEXT1");
  MakeBold(selectDeviceLabel, bold);
  devicesChoice = new wxChoice(this, ID_DEVICESCHOICE, wxPoint(32, 70), wxSize(420, 21), 0,
                               nullptr, 0, wxDefaultValidator, "ID_DEVICESCHOICE");
  okButton = new wxButton(this, ID_OKBUTTON, _("OK"), wxPoint(16, 380), wxDefaultSize, 0,
                          wxDefaultValidator, "ID_OKBUTTON");
  cancelButton = new wxButton(this, ID_CANCELBUTTON, _("Cancel"), wxPoint(397, 380),
                              wxDefaultSize, 0, wxDefaultValidator, "ID_CANCELBUTTON");
  deviceNameLabel = new wxStaticText(this, ID_STATICTEXT2, _("Device Name"), wxPoint(32, 120),
                                     wxDefaultSize, 0, "ID_STATICTEXT2");
  MakeBold(deviceNameLabel, bold);
  driverVersionLabel = new wxStaticText(this, ID_STATICTEXT3, _("Driver Version"),
                                        wxPoint(32, 200), wxDefaultSize, 0, "ID_STATICTEXT3");
  MakeBold(driverVersionLabel, bold);
  computeUnitsLabel = new wxStaticText(this, ID_STATICTEXT4, _("Number of Computing Units"),
                                       wxPoint(32, 280), wxDefaultSize, 0, "ID_STATICTEXT4");
  MakeBold(computeUnitsLabel, bold);
  deviceNameText = new wxStaticText(this, ID_STATICTEXT5, wxEmptyString, wxPoint(32, 144),
                                    wxSize(420, 24), kValueTextStyle, "ID_STATICTEXT5");
  driverVersionText = new wxStaticText(this, ID_STATICTEXT6, wxEmptyString, wxPoint(32, 224),
                                       wxSize(420, 24), kValueTextStyle, "ID_STATICTEXT6");
  computeUnitsText = new wxStaticText(this, ID_STATICTEXT7, wxEmptyString, wxPoint(32, 304),
                                      wxSize(420, 24), kValueTextStyle, "ID_STATICTEXT7");
  statusText = new wxStaticText(this, ID_STATICTEXT8, wxEmptyString, wxPoint(100, 380),
                                wxSize(290, 24),
                                wxBORDER_NONE | wxALIGN_CENTRE | wxST_NO_AUTORESIZE,
                                "ID_STATICTEXT8");

  // GTK's choice is taller than designed, and its OK button wider: the
  // status line keeps clear of both buttons.
  GrowToBestSize(devicesChoice);
  PlaceRightOf(okButton, statusText, kLabelGap);
  // The width is what remains between the text's left edge and the Cancel button, so the text must
  // have been moved first. With Cancel at x = 397, a gap of 8 and the text at 110, it is 397 - 8 -
  // 110 = 279.
  const wxSize statusSize(cancelButton->GetPosition().x - kLabelGap - statusText->GetPosition().x,
                          statusText->GetSize().GetHeight());
  // Narrower than created: GTK would otherwise ask for the created width.
  statusText->SetMinSize(statusSize);
  statusText->SetSize(statusSize);
}

// The check box is left out: it has to stay usable for switching the device controls on again.
void GPUAccelerationDialog::EnableDeviceControls(bool enable) {
  wxWindow* const controls[] = {deviceNameText,     driverVersionText, computeUnitsText,
                                selectDeviceLabel,  deviceNameLabel,   driverVersionLabel,
                                computeUnitsLabel,  devicesChoice};
  for (wxWindow* control : controls) control->Enable(enable);
}

void GPUAccelerationDialog::ShowDevice(const OpenCLDeviceInfo& record) {
  SetValueText(deviceNameText, FromLocal(record.GetName()));
  SetValueText(driverVersionText, FromLocal(record.GetVersion()));
  SetValueText(computeUnitsText, wxString::Format("%i", record.GetComputeUnits()));
}

// Reads the state from the box, not from the event, which is why the constructor can call it
// directly. gpuEnabled changes here at once, before OK or Cancel is pressed. Unticking blanks the
// value lines but keeps the old list, which the next tick replaces.
void GPUAccelerationDialog::OnGpuCheckBoxClick(wxCommandEvent& /*event*/) {
  gpuEnabled = gpuCheckBox->IsChecked();
  if (!gpuCheckBox->IsChecked()) {
    SetValueText(deviceNameText, wxEmptyString);
    SetValueText(driverVersionText, wxEmptyString);
    SetValueText(computeUnitsText, wxEmptyString);
    EnableDeviceControls(false);
    return;
  }
  if (!openClAvailable) return;
  EnableDeviceControls(true);
  devices.clear();
  if (deviceControl_ != nullptr) devices = deviceControl_->EnumerateDevices();
  devicesChoice->Clear();
  // Items are appended in the order of devices, so an index in the choice is also an index in the
  // vector. The first device's details are shown to match the selection made below.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    devicesChoice->Append(FromLocal(devices[i].GetName()));
    if (i == 0) ShowDevice(devices[0]);
  }
  // An empty choice has no item 0 to select.
  if (!devices.empty()) devicesChoice->SetSelection(0);
  selectedIndex = 0;
}

void GPUAccelerationDialog::OnDevicesChoiceSelect(wxCommandEvent& /*event*/) {
  selectedIndex = devicesChoice->GetSelection();
  // GetSelection gives -1 when nothing is selected, so the sign is tested before the cast to an
  // unsigned type. With two devices, only 0 and 1 pass.
  if (openClAvailable && selectedIndex >= 0 &&
      static_cast<std::size_t>(selectedIndex) < devices.size()) {
    ShowDevice(devices[selectedIndex]);
  }
}

// Both buttons are disabled while the device is prepared. With the box unticked no device is
// touched and gpuDeviceReady keeps its earlier value.
void GPUAccelerationDialog::OnOkButtonClick(wxCommandEvent& /*event*/) {
  okButton->Disable();
  cancelButton->Disable();
  if (gpuEnabled) {
    statusText->SetLabel(_("Please wait, initializing the device."));
    // Preparing the device blocks this thread: paint the message first.
    statusText->Refresh();
    statusText->Update();
    bool ready = false;
    if (deviceControl_ != nullptr) {
      // Kernels are built only once the device has been selected; if either step fails, or there
      // is no device control, ready ends up false.
      ready = deviceControl_->SelectDevice(selectedIndex) && deviceControl_->BuildKernels();
    }
    gpuDeviceReady = ready;
  }
  okButton->Enable();
  cancelButton->Enable();
  EndModal(wxID_OK);
}

void GPUAccelerationDialog::OnCancelButtonClick(wxCommandEvent& /*event*/) {
  EndModal(wxID_CANCEL);
}

// The result of ShowModal is not needed, because the handlers have already stored the outcome in
// the global flags.
void ShowGpuSettingsDialog(wxWindow* parent) {
  GPUAccelerationDialog dialog(parent);
  dialog.ShowModal();
}
