// A check of a window's layout as GTK measures it: every control gets at
// least its best size, no child sticks out of its parent, no two siblings
// overlap, every control is in reach, every grid column is wide enough for
// its label, and every notebook page can be brought to front. Problems are
// returned as texts that name the control by its window name, with the path
// of names above it.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace layoutcheck {

inline std::string Describe(const wxRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) +
         " x " + std::to_string(r.height);
}

inline std::string Describe(const wxSize& s) {
  return std::to_string(s.x) + " x " + std::to_string(s.y);
}

// The window's name, with the names of its parents up to the top-level
// window: "ID_PANEL2/ID_FILTERALLIMAGESBUTTON".
inline std::string PathOf(const wxWindow* window) {
  std::string path;
  for (const wxWindow* w = window; w != nullptr && !w->IsTopLevel(); w = w->GetParent()) {
    std::string name = w->GetName().utf8_string();
    if (name.empty()) name = wxString(w->GetClassInfo()->GetClassName()).utf8_string();
    path = path.empty() ? name : name + "/" + path;
  }
  return path;
}

// What the control needs to show itself whole, measured now. GTK may have
// measured a label before its font was changed, so a text's own extent in
// its font counts too. A text box needs what a new box with its text and
// font asks for: its own best size is no measure, since GTK's grows with
// the size the box already has.
inline wxSize NeededSize(wxControl* window) {
  if (auto* box = dynamic_cast<wxTextCtrl*>(window)) {
    auto* probe = new wxTextCtrl(box->GetParent(), wxID_ANY, box->GetValue());
    probe->SetFont(box->GetFont());
    const wxSize needed(probe->GetSizeFromText(box->GetValue() + "0").x, probe->GetBestSize().y);
    probe->Destroy();
    return needed;
  }
  window->InvalidateBestSize();
  wxSize needed = window->GetBestSize();
  if (auto* text = dynamic_cast<wxStaticText*>(window)) {
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    needed.IncTo(dc.GetMultiLineTextExtent(text->GetLabelText()));
    // A line that is shortened with an ellipsis (at its end, or in the
    // middle of a path) needs only its height, when its tooltip tells the
    // whole text.
    if ((text->GetWindowStyle() & wxST_ELLIPSIZE_MASK) != 0 &&
        text->GetToolTipText() == text->GetLabel()) {
      needed.x = std::min(needed.x, text->GetSize().x);
    }
  }
  return needed;
}

// The area a child may occupy: a scrolled window's whole virtual area, the
// client area of any other window.
inline wxRect AreaFor(wxWindow* parent) {
  if (dynamic_cast<wxScrollHelper*>(parent) != nullptr) {
    return wxRect(wxPoint(0, 0), parent->GetVirtualSize());
  }
  return wxRect(wxPoint(0, 0), parent->GetClientSize());
}

// A child's rectangle in its parent's area, scrolling undone.
inline wxRect RectIn(wxWindow* parent, wxWindow* child) {
  wxRect rect = child->GetRect();
  if (auto* scrolled = dynamic_cast<wxScrollHelper*>(parent)) {
    rect.SetPosition(scrolled->CalcUnscrolledPosition(rect.GetPosition()));
  }
  return rect;
}

// Siblings may overlap where one is a group box and the other lies within
// its width and above its bottom: inside it, or on its top edge as its
// title.
inline bool GroupsWith(const wxWindow* boxWindow, const wxRect& box, const wxRect& other) {
  if (dynamic_cast<const wxStaticBox*>(boxWindow) == nullptr) return false;
  return other.GetLeft() >= box.GetLeft() && other.GetRight() <= box.GetRight() &&
         other.GetBottom() <= box.GetBottom();
}

// Windows that belong to the parent's own machinery rather than to the
// layout: the frame's status bar, and the notebook's tab strip and pages,
// which the notebook places itself (the pages are checked as parents).
inline bool PlacedByTheToolkit(wxWindow* parent, wxWindow* child) {
  if (auto* frame = dynamic_cast<wxFrame*>(parent)) {
    if (child == frame->GetStatusBar()) return true;
  }
  return dynamic_cast<wxBookCtrlBase*>(parent) != nullptr;
}

// Each column label of a grid must fit its column.
inline void CheckGridColumns(wxGrid* grid, std::vector<std::string>& problems) {
  wxClientDC dc(grid);
  dc.SetFont(grid->GetLabelFont());
  // The label renderer leaves a few pixels on each side.
  const int margin = 4;
  for (int col = 0; col < grid->GetNumberCols(); ++col) {
    const wxSize text = dc.GetMultiLineTextExtent(grid->GetColLabelValue(col));
    if (text.x + margin > grid->GetColSize(col)) {
      problems.push_back(PathOf(grid) + ": column " + std::to_string(col) + " \"" +
                         grid->GetColLabelValue(col).utf8_string() + "\" needs " +
                         std::to_string(text.x + margin) + " px, has " +
                         std::to_string(grid->GetColSize(col)));
    }
  }
}

// Each page of an AUI notebook can be brought to front, and then its tab
// shows whole. When the tabs together are wider than their strip, the strip
// must offer its scroll buttons and its list of pages: without them the
// toolkit counts every tab as visible, cut off or not.
inline void CheckNotebookPages(wxAuiNotebook* notebook, std::vector<std::string>& problems) {
  const int selected = notebook->GetSelection();
  for (wxWindow* child : notebook->GetChildren()) {
    auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child);
    if (tabs == nullptr || !tabs->IsShown()) continue;
    wxClientDC dc(tabs);
    int width = 0;
    for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
      const wxAuiNotebookPage& page = tabs->GetPage(i);
      int extent = 0;
      tabs->GetArtProvider()->GetTabSize(dc, tabs, page.caption, page.bitmap, page.active,
                                         wxAUI_BUTTON_STATE_HIDDEN, &extent);
      width += extent;
    }
    const long buttons = wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON;
    if (width > tabs->GetClientSize().x && (notebook->GetWindowStyleFlag() & buttons) != buttons) {
      problems.push_back(PathOf(notebook) + ": the tabs need " + std::to_string(width) +
                         " px, their strip has " + std::to_string(tabs->GetClientSize().x) +
                         " and offers neither scroll buttons nor a list of pages");
    }
  }
  for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
    notebook->SetSelection(page);
    notebook->Update();
    for (wxWindow* child : notebook->GetChildren()) {
      auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child);
      if (tabs == nullptr) continue;
      const int index = tabs->GetIdxFromWindow(notebook->GetPage(page));
      if (index == wxNOT_FOUND) continue;
      wxClientDC dc(tabs);
      if (!tabs->IsTabVisible(index, int(tabs->GetTabOffset()), &dc, tabs)) {
        problems.push_back(PathOf(notebook) + ": the tab of page " + std::to_string(page) + " \"" +
                           notebook->GetPageText(page).utf8_string() +
                           "\" stays hidden when the page is selected");
      }
    }
  }
  if (selected != wxNOT_FOUND) notebook->SetSelection(size_t(selected));
}


// A scroll bar that shows: GTK's classic one, which takes its room beside
// the window's client area. GTK's overlay scroll bars take none and stay
// hidden until the pointer moves over the window, so that a page cut off at
// its edge looks whole: they count as none.
inline bool ShowsScrollbar(wxWindow* window, int orient) {
  if (!window->HasScrollbar(orient)) return false;
  const wxSize inside = window->GetSize() - window->GetWindowBorderSize();
  const wxSize client = window->GetClientSize();
  return orient == wxHORIZONTAL ? client.y < inside.y : client.x < inside.x;
}

inline int FloorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
inline int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

// Group boxes and lines only frame what lies in them, and may be larger
// than a window's visible area; the controls inside them must be in reach.
inline bool IsDecoration(const wxWindow* window) {
  return dynamic_cast<const wxStaticBox*>(window) != nullptr ||
         dynamic_cast<const wxStaticLine*>(window) != nullptr;
}

// A control is in reach when its rectangle lies inside the visible (client)
// area of each of its ancestors, or an ancestor that scrolls shows a scroll
// bar with a position at which the control lies whole inside its visible
// area; a control larger than that area, with a position for each of its
// ends. What the ancestors above must show is the control's visible part
// after such scrolling.
inline void CheckReach(wxWindow* control, std::vector<std::string>& problems) {
  wxRect rect = control->GetScreenRect();
  for (wxWindow* ancestor = control->GetParent(); ancestor != nullptr;
       ancestor = ancestor->GetParent()) {
    const wxRect visible(ancestor->ClientToScreen(wxPoint(0, 0)), ancestor->GetClientSize());
    auto* scrolled = dynamic_cast<wxScrollHelper*>(ancestor);
    for (const int orient : {wxHORIZONTAL, wxVERTICAL}) {
      const bool across = orient == wxHORIZONTAL;
      const int begin = across ? rect.x : rect.y;
      const int length = across ? rect.width : rect.height;
      const int shownBegin = across ? visible.x : visible.y;
      const int shownEnd = shownBegin + (across ? visible.width : visible.height);
      if (begin >= shownBegin && begin + length <= shownEnd) continue;
      const std::string where = PathOf(control) + " " + Describe(rect) + " lies " +
                                (across ? "across" : "above or below") + " the visible " +
                                Describe(visible) + " of " + PathOf(ancestor);
      int unitX = 0;
      int unitY = 0;
      if (scrolled != nullptr) scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
      const int unit = across ? unitX : unitY;
      if (scrolled == nullptr || scrolled->GetTargetWindow() != ancestor || unit <= 0 ||
          !ShowsScrollbar(ancestor, orient)) {
        problems.push_back(where + ", which shows no scroll bar there");
        return;
      }
      // Scrolling to unit u moves everything in the window by
      // (position - u) units; the scroll bar reaches 0 to last. From
      // showsEnd on the control's end is in sight, up to showsBegin its
      // beginning.
      const int position = ancestor->GetScrollPos(orient);
      const int last = ancestor->GetScrollRange(orient) - ancestor->GetScrollThumb(orient);
      const int showsEnd = position + CeilDiv(begin + length - shownEnd, unit);
      const int showsBegin = position + FloorDiv(begin - shownBegin, unit);
      const bool whole = std::max(showsEnd, 0) <= std::min(showsBegin, last);
      const bool endsInSight = length > shownEnd - shownBegin && showsEnd <= last && showsBegin >= 0;
      if (!whole && !endsInSight) {
        problems.push_back(where + ", and no position of its scroll bar (0 to " +
                           std::to_string(last) + ", now " + std::to_string(position) +
                           ", " + std::to_string(unit) + " px each) shows it whole");
        return;
      }
      // Where it then lies, and of that the part in sight.
      const int from = std::max(begin + (position - std::clamp(showsEnd, 0, last)) * unit, shownBegin);
      const int to = std::min(from + length, shownEnd);
      if (across) {
        rect.x = from;
        rect.width = to - from;
      } else {
        rect.y = from;
        rect.height = to - from;
      }
    }
  }
}

inline void CheckChildren(wxWindow* parent, std::vector<std::string>& problems) {
  std::vector<std::pair<wxWindow*, wxRect>> placed;
  const wxRect area = AreaFor(parent);
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (!PlacedByTheToolkit(parent, child)) {
      const wxRect rect = RectIn(parent, child);
      if (!area.Contains(rect)) {
        problems.push_back(PathOf(child) + ": " + Describe(rect) + " sticks out of its parent's " +
                           Describe(area));
      }
      placed.emplace_back(child, rect);
    }
    // Controls only: a notebook, the tab strip and the status bar are
    // containers whose best size is their contents'.
    auto* control = dynamic_cast<wxControl*>(child);
    if (control != nullptr && dynamic_cast<wxStatusBar*>(child) == nullptr &&
        dynamic_cast<wxAuiTabCtrl*>(child) == nullptr &&
        dynamic_cast<wxBookCtrlBase*>(child) == nullptr) {
      const wxSize needed = NeededSize(control);
      const wxSize size = child->GetSize();
      if (needed.x > size.x || needed.y > size.y) {
        problems.push_back(PathOf(child) + ": needs " + Describe(needed) + ", has " +
                           Describe(size));
      }
      if (!PlacedByTheToolkit(parent, child) && !IsDecoration(child) && child->IsShownOnScreen()) {
        CheckReach(child, problems);
      }
    }
    if (auto* grid = dynamic_cast<wxGrid*>(child)) {
      CheckGridColumns(grid, problems);
      continue;  // its own windows are the grid's business
    }
    if (auto* notebook = dynamic_cast<wxAuiNotebook*>(child)) {
      CheckNotebookPages(notebook, problems);
    }
    CheckChildren(child, problems);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const auto& [a, ra] = placed[i];
      const auto& [b, rb] = placed[j];
      if (!ra.Intersects(rb)) continue;
      if (GroupsWith(a, ra, rb) || GroupsWith(b, rb, ra)) continue;
      problems.push_back(PathOf(a) + " " + Describe(ra) + " and " + PathOf(b) + " " +
                         Describe(rb) + " overlap");
    }
  }
}

// Every problem in the shown windows below `root` (a frame, a dialog or a
// panel).
inline std::vector<std::string> Check(wxWindow* root) {
  std::vector<std::string> problems;
  CheckChildren(root, problems);
  return problems;
}

// Each text of a status bar field must fit its field.
inline std::vector<std::string> CheckStatusField(wxStatusBar* bar, int field) {
  std::vector<std::string> problems;
  wxRect rect;
  if (!bar->GetFieldRect(field, rect)) return {"no field " + std::to_string(field)};
  wxClientDC dc(bar);
  dc.SetFont(bar->GetFont());
  const wxString text = bar->GetStatusText(field);
  const int width = dc.GetTextExtent(text).x;
  // The status bar indents its text by a few pixels on each side.
  const int margin = 10;
  if (width + margin > rect.width) {
    problems.push_back(PathOf(bar) + ": \"" + text.utf8_string() + "\" needs " +
                       std::to_string(width + margin) + " px, field " + std::to_string(field) +
                       " has " + std::to_string(rect.width));
  }
  return problems;
}

}  // namespace layoutcheck
