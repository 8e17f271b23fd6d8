// A page that scrolls over controls placed at fixed positions: the main
// window's notebook pages and the filter settings panels.
//
// GTK's scrolled window, as the toolkit drives it, loses such controls in
// two ways, and this page mends both:
// - When the page grows until a direction needs no scrolling, the toolkit
//   sets its scroll position back to the start but leaves the controls where
//   the old position had moved them: the top of a page scrolled down stays
//   out of sight, with no scroll bar left to bring it back, and a scroll bar
//   that comes back later starts from the wrong place. After every change of
//   the page's size or of what it scrolls over, the controls are moved to the
//   position that the scroll bars show.
// - GTK's overlay scroll bars stay hidden until the pointer moves over the
//   page, so a page cut off at its edge looks complete. The page shows
//   classic scroll bars, which take their room beside it whenever it has
//   more to show.
#pragma once

#include <dlfcn.h>

#include <algorithm>

#include <wx/scrolwin.h>

class ScrolledPage : public wxScrolledWindow {
 public:
  ScrolledPage() = default;
  ScrolledPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
               long style, const wxString& name) {
    Create(parent, id, position, size, style, name);
  }

  // Scrolling in both directions is part of the page's style.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
              long style, const wxString& name) {
    if (!wxScrolledWindow::Create(parent, id, position, size, style | wxHSCROLL | wxVSCROLL,
                                  name)) {
      return false;
    }
    ShowClassicScrollBars();
    return true;
  }

  // Scrolls in steps of 5 pixels over everything the page holds, with
  // `margin` to spare right of and below it.
  void ScrollOverChildren(int margin) {
    int right = 0;
    int bottom = 0;
    for (const wxWindow* child : GetChildren()) {
      const wxRect rect(CalcUnscrolledPosition(child->GetPosition()), child->GetSize());
      right = std::max(right, rect.GetRight() + 1);
      bottom = std::max(bottom, rect.GetBottom() + 1);
    }
    SetScrollRate(kScrollStep, kScrollStep);
    SetVirtualSize(right + margin, bottom + margin);
  }

  void AdjustScrollbars() override {
    const int oldX = m_xScrollPosition;
    const int oldY = m_yScrollPosition;
    wxScrolledWindow::AdjustScrollbars();
    // The toolkit may have set its record of the position back without
    // moving the controls: the record keeps telling where they are until
    // they follow the scroll bars, once GTK has laid out the resized page.
    // Moved now, within GTK's layout, they would be drawn at their old
    // places all the same.
    m_xScrollPosition = oldX;
    m_yScrollPosition = oldY;
    if (!realignPending_) {
      realignPending_ = true;
      CallAfter([this] { FollowScrollBars(); });
    }
  }

 private:
  static constexpr int kScrollStep = 5;

  // GTK keeps each scroll bar's position within its range; the controls
  // move to where the scroll bars now say.
  void FollowScrollBars() {
    realignPending_ = false;
    const int x = m_xScrollPixelsPerLine > 0 ? GetScrollPos(wxHORIZONTAL) : m_xScrollPosition;
    const int y = m_yScrollPixelsPerLine > 0 ? GetScrollPos(wxVERTICAL) : m_yScrollPosition;
    if (x == m_xScrollPosition && y == m_yScrollPosition) return;
    m_targetWindow->ScrollWindow((m_xScrollPosition - x) * m_xScrollPixelsPerLine,
                                 (m_yScrollPosition - y) * m_yScrollPixelsPerLine);
    m_xScrollPosition = x;
    m_yScrollPosition = y;
  }

  bool realignPending_ = false;

  // GTK offers no toolkit call for it; the function is looked up in the GTK
  // library that the toolkit has loaded. Without it (a GTK older than
  // 3.16) the scroll bars stay as GTK shows them.
  void ShowClassicScrollBars() {
    using SetOverlayScrolling = void (*)(void* scrolledWindow, int overlay);
    static const auto setOverlayScrolling = reinterpret_cast<SetOverlayScrolling>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (setOverlayScrolling != nullptr && GetHandle() != nullptr) {
      setOverlayScrolling(GetHandle(), 0);
    }
  }
};
