// How the main window reaches the user outside its own controls: modal
// message boxes and the web browser. Both go through replaceable functions,
// so that tests can answer a message and see which page would have opened
// without a dialog or a browser ever appearing.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// Shows a modal message box; returns the button pressed (wxOK, wxYES, ...).
using MessagePresenter =
    std::function<int(const wxString& message, const wxString& caption, long style,
                      wxWindow* parent)>;
// Opens an address in the default browser; returns whether that started.
using BrowserLauncher = std::function<bool(const wxString& address)>;

int ShowMessage(const wxString& message, const wxString& caption, long style, wxWindow* parent);
bool OpenInBrowser(const wxString& address);

// Install another presenter or launcher; an empty function restores the
// toolkit's message box or default browser.
void SetMessagePresenter(MessagePresenter presenter);
void SetBrowserLauncher(BrowserLauncher launcher);
