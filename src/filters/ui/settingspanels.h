// The settings pages of the Iterative, Stack and Vellic Averaging filters.
//
// Start-up creates each panel once, hidden, with the main window's notebook
// (or the main window) as parent; the main window keeps them for the whole
// run and inserts the one of the selected filter type as its "Filter
// Settings" page. The position and size arguments are ignored: each panel
// has its own layout, placed by GTK's measured sizes, and scrolls when the
// notebook gives it less room than that needs. The panels write the global
// filterSettings on the GUI thread; workers read a copy taken when their run
// starts.
#pragma once

#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "common/scrolledpage.h"

class StackFilterSettingsPanel : public ScrolledPage {
 public:
  StackFilterSettingsPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize);

 private:
  const wxWindowID ID_STATICTEXT1;
  wxStaticText* StaticText1;
};

class IterativeFilterSettingsPanel : public ScrolledPage {
 public:
  IterativeFilterSettingsPanel(wxWindow* parent, wxWindowID id = wxID_ANY,
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Copies the two text boxes into filterSettings: the iteration count when
  // it is a plain unsigned decimal number that fits 32 bits, else 50; the
  // smoothing factor when it is a finite number (a dot as decimal
  // separator, whatever the locale), else 0.5. The boxes keep what the user
  // typed. Called right before an Iterative or "Filter all images" run.
  void ApplySettings();

 private:
  void OnResize(wxSizeEvent& event);

  const wxWindowID ID_STATICTEXT1;
  const wxWindowID ID_TEXTCTRL1;
  const wxWindowID ID_STATICTEXT2;
  const wxWindowID ID_TEXTCTRL2;
  const wxWindowID ID_STATICTEXT3;
  wxStaticText* StaticText1;
  wxTextCtrl* IterationsTextCtrl;
  wxStaticText* StaticText2;
  wxTextCtrl* SmoothingTextCtrl;
  wxStaticText* StaticText3;
};

class NLMeansFilterSettingsPanel : public ScrolledPage {
 public:
  NLMeansFilterSettingsPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize);

 private:
  // The values reach filterSettings only when the user finishes moving a
  // slider (the scroll-changed event), not while it is dragged.
  void OnAmountSliderScrollChanged(wxScrollEvent& event);
  void OnSpeedSliderScrollChanged(wxScrollEvent& event);

  const wxWindowID ID_STATICTEXT1;
  const wxWindowID ID_SLIDER1;
  const wxWindowID ID_STATICTEXT2;
  const wxWindowID ID_SLIDER2;
  const wxWindowID ID_STATICTEXT3;
  wxStaticText* StaticText1;
  wxSlider* AmountSlider;
  wxStaticText* StaticText2;
  wxSlider* SpeedSlider;
  wxStaticText* StaticText3;
};

// The parsing rules of IterativeFilterSettingsPanel::ApplySettings; false
// when the text does not qualify.
bool ParseIterationCount(const wxString& text, std::uint32_t* count);
bool ParseSmoothingFactor(const wxString& text, float* factor);
