#include "frame/savejpgfiledialog.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "common/measuredlayout.h"

// Allocated in this order at program start.
const long SaveJpgFileDialog::ID_IMAGEQUALITYSLIDER = wxNewId();
const long SaveJpgFileDialog::ID_STATICTEXT1 = wxNewId();
const long SaveJpgFileDialog::ID_OKBUTTON = wxNewId();
const long SaveJpgFileDialog::ID_CANCELBUTTON = wxNewId();

SaveJpgFileDialog::SaveJpgFileDialog(wxWindow* parent, int* qualityValue) {
  Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "wxID_ANY");
  SetClientSize(wxSize(400, 239));
  Move(wxDefaultPosition);
  ImageQualitySlider = new wxSlider(this, ID_IMAGEQUALITYSLIDER, 0, 0, 100, wxPoint(16, 80),
                                    wxSize(368, 56), wxSL_HORIZONTAL | wxSL_LABELS,
                                    wxDefaultValidator, "ID_IMAGEQUALITYSLIDER");
  ImageQualityStaticText =
      new wxStaticText(this, ID_STATICTEXT1, _("Image quality"), wxPoint(16, 24), wxSize(368, 13),
                       wxALIGN_CENTRE, "ID_STATICTEXT1");
  OkButton = new wxButton(this, ID_OKBUTTON, _("OK"), wxPoint(24, 180), wxDefaultSize, 0,
                          wxDefaultValidator, "ID_OKBUTTON");
  CancelButton = new wxButton(this, ID_CANCELBUTTON, _("Cancel"), wxPoint(296, 180),
                              wxDefaultSize, 0, wxDefaultValidator, "ID_CANCELBUTTON");
  // GTK's label needs room for its descenders and its slider for the value
  // and the "0" and "100" beneath it: both grow to their measured height,
  // and the buttons and the dialog make room when they must.
  GrowToBestSize(ImageQualityStaticText);
  GrowToBestSize(ImageQualitySlider);
  const int buttonsTop = std::max(OkButton->GetPosition().y, BottomOf({ImageQualitySlider}) + kGroupGap);
  OkButton->Move(OkButton->GetPosition().x, buttonsTop);
  CancelButton->Move(CancelButton->GetPosition().x, buttonsTop);
  const wxSize client = GetClientSize();
  SetClientSize(wxSize(std::max(client.GetWidth(), RightOf({CancelButton}) + kGroupGap),
                       std::max(client.GetHeight(), BottomOf({OkButton, CancelButton}) + kGroupGap)));
  ImageQualitySlider->Bind(wxEVT_SCROLL_CHANGED,
                           &SaveJpgFileDialog::OnImageQualitySliderScrollChanged, this);
  OkButton->Bind(wxEVT_BUTTON, &SaveJpgFileDialog::OnOkButtonClick, this);
  CancelButton->Bind(wxEVT_BUTTON, &SaveJpgFileDialog::OnCancelButtonClick, this);
  // The keys GTK users press: Return presses "OK", the default button, from
  // the slider (which has the focus first); Escape presses "Cancel".
  OkButton->SetDefault();
  SetEscapeId(ID_CANCELBUTTON);
  quality = qualityValue;
  if (quality != nullptr) {
    ImageQualitySlider->SetValue(*quality);
  }
}

void SaveJpgFileDialog::OnImageQualitySliderScrollChanged(wxScrollEvent& /*event*/) {
  if (quality != nullptr) {
    *quality = ImageQualitySlider->GetValue();
  }
}

void SaveJpgFileDialog::OnOkButtonClick(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }

void SaveJpgFileDialog::OnCancelButtonClick(wxCommandEvent& /*event*/) { EndModal(wxID_CANCEL); }

namespace {

JpegQualityAsker& Asker() {
  static JpegQualityAsker asker;
  return asker;
}

}  // namespace

int AskJpegQuality(wxWindow* parent, int* quality) {
  if (Asker()) {
    return Asker()(parent, quality);
  }
  SaveJpgFileDialog dialog(parent, quality);
  return dialog.ShowModal();
}

void SetJpegQualityAsker(JpegQualityAsker asker) { Asker() = std::move(asker); }
