// Placing controls by what GTK measures. The positions and sizes of the
// program's windows were designed for smaller native widgets than GTK's;
// these helpers keep a design's order and its places where GTK's sizes
// allow, and move or grow a control where it needs the room. Shared by the
// main window, the filter settings panels and the dialogs.
#pragma once

#include <algorithm>
#include <initializer_list>

#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

// A control keeps its position, but is never made smaller than the toolkit
// needs to draw it and its text whole.
// GTK measures a label before a bold font reaches it, so a text's own extent
// in its font counts too, plus the pixel by which GTK may round it up.
inline void GrowToBestSize(wxWindow* window) {
  const wxSize size = window->GetSize();
  wxSize best = window->GetBestSize();
  if (const auto* text = dynamic_cast<const wxStaticText*>(window)) {
    best.IncTo(text->GetTextExtent(text->GetLabelText()) + wxSize(1, 0));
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

// The gaps of the measured layout: between a control and the label beside
// it, between two lines, between two groups, and a group box's margin.
constexpr int kLabelGap = 8;
constexpr int kRowGap = 4;
constexpr int kGroupGap = 12;
constexpr int kBoxMargin = 6;

// Puts `window` `gap` pixels right of `left`, unless its own x lies further
// right already.
inline void PlaceRightOf(const wxWindow* left, wxWindow* window, int gap) {
  const wxPoint at = window->GetPosition();
  window->Move(std::max(at.x, left->GetRect().GetRight() + 1 + gap), at.y);
}

// Moves `window` to x and to the y that puts its middle on `middle`.
inline void PlaceOnLine(wxWindow* window, int x, int middle) {
  window->Move(x, middle - window->GetSize().GetHeight() / 2);
}

// The lowest bottom edge (one past the last row) of the windows.
inline int BottomOf(std::initializer_list<const wxWindow*> windows) {
  int bottom = 0;
  for (const wxWindow* window : windows) bottom = std::max(bottom, window->GetRect().GetBottom() + 1);
  return bottom;
}

// The rightmost right edge (one past the last column) of the windows.
inline int RightOf(std::initializer_list<const wxWindow*> windows) {
  int right = 0;
  for (const wxWindow* window : windows) right = std::max(right, window->GetRect().GetRight() + 1);
  return right;
}

// Widens and lengthens a group box, never shrinking it, so that it holds
// everything up to `right` and `bottom` with `margin` to spare.
inline void GrowBoxTo(wxStaticBox* box, int right, int bottom, int margin) {
  const wxRect rect = box->GetRect();
  box->SetSize(rect.GetX(), rect.GetY(), std::max(rect.GetWidth(), right + margin - rect.GetX()),
               std::max(rect.GetHeight(), bottom + margin - rect.GetY()));
}
