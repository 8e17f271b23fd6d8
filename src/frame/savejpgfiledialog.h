// The small modal dialog that asks for the JPEG quality before a "*.jpg"
// file is saved. It only edits the caller's int; it saves nothing itself.
#pragma once

#include <functional>

#include <wx/dialog.h>

class wxButton;
class wxSlider;
class wxStaticText;

class SaveJpgFileDialog : public wxDialog {
 public:
  // *quality (preset by the caller, who keeps it alive) is shown on the
  // slider and written each time a slider movement ends.
  SaveJpgFileDialog(wxWindow* parent, int* quality);
  ~SaveJpgFileDialog() override = default;

  static const long ID_IMAGEQUALITYSLIDER;
  static const long ID_STATICTEXT1;
  static const long ID_OKBUTTON;
  static const long ID_CANCELBUTTON;

  void OnImageQualitySliderScrollChanged(wxScrollEvent& event);
  void OnOkButtonClick(wxCommandEvent& event);
  void OnCancelButtonClick(wxCommandEvent& event);

  int* quality = nullptr;
  wxButton* OkButton = nullptr;
  wxStaticText* ImageQualityStaticText = nullptr;
  wxSlider* ImageQualitySlider = nullptr;
  wxButton* CancelButton = nullptr;
};

// Asks for the JPEG quality in the dialog above, modally; returns wxID_OK
// or wxID_CANCEL. Goes through a replaceable function so that tests of the
// main window never open it.
using JpegQualityAsker = std::function<int(wxWindow* parent, int* quality)>;
int AskJpegQuality(wxWindow* parent, int* quality);
// An empty function restores the dialog.
void SetJpegQualityAsker(JpegQualityAsker asker);
