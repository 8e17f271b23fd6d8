// Small helpers shared by the files that build the main window.
#pragma once

#include <algorithm>

#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

// The positions and sizes of the main window's controls were chosen for
// smaller native widgets than GTK's. A control keeps its position, but is
// never made smaller than the toolkit needs to draw it and its text whole.
// GTK measures a label before a bold font reaches it, so a text's own extent
// in its font counts too.
inline void GrowToBestSize(wxWindow* window) {
  const wxSize size = window->GetSize();
  wxSize best = window->GetBestSize();
  if (const auto* text = dynamic_cast<const wxStaticText*>(window)) {
    best.IncTo(text->GetTextExtent(text->GetLabelText()));
  }
  const wxSize grown(std::max(size.GetWidth(), best.GetWidth()),
                     std::max(size.GetHeight(), best.GetHeight()));
  if (grown != size) {
    window->SetSize(grown);
  }
}

// A slider below GTK's minimum height is not drawn at all. It grows to that
// height about its own centre line, so that it stays level with the labels
// beside it; the neighbouring sliders' transparent margins then overlap.
inline void GrowSliderToBestHeight(wxWindow* slider) {
  const wxRect rect = slider->GetRect();
  const int bestHeight = slider->GetBestSize().GetHeight();
  if (rect.GetHeight() < bestHeight) {
    const int raise = (bestHeight - rect.GetHeight()) / 2;
    slider->SetSize(rect.GetX(), rect.GetY() - raise, rect.GetWidth(), bestHeight);
  }
}

// The text of a percentage label beside a slider: "45 %". Not translated.
inline wxString PercentText(int value) { return wxString::Format("%d %%", value); }

// The empty label beside a slider that shows its value as PercentText.
inline wxStaticText* PercentageLabel(wxWindow* parent, long id, const char* name, wxPoint position) {
  return new wxStaticText(parent, id, wxEmptyString, position, wxDefaultSize, 0, name);
}
