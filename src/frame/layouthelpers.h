// Small helpers shared by the files that build the main window.
#pragma once

#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/window.h>

#include "common/measuredlayout.h"

// The text of a percentage label beside a slider: "45 %". Not translated.
inline wxString PercentText(int value) { return wxString::Format("%d %%", value); }

// The width of the widest text that a percentage label beside a slider up
// to `maximum` shows.
inline int PercentTextWidth(const wxWindow* label, int maximum) {
  return label->GetTextExtent(PercentText(maximum)).GetWidth();
}

// The empty label beside a slider that shows its value as PercentText.
inline wxStaticText* PercentageLabel(wxWindow* parent, long id, const char* name, wxPoint position) {
  return new wxStaticText(parent, id, wxEmptyString, position, wxDefaultSize, 0, name);
}
