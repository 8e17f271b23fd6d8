// How the main window reaches the user outside its own controls: modal
// message boxes, file choosers and the web browser. Each goes through a
// replaceable function, so that tests can answer a message, choose files
// and see which page would have opened without a dialog or a browser ever
// appearing.
#pragma once

#include <functional>

#include <wx/string.h>

#include <wx/arrstr.h>

class wxFileDialog;
class wxWindow;

// Shows a modal message box; returns the button pressed (wxOK, wxYES, ...).
using MessagePresenter =
    std::function<int(const wxString& message, const wxString& caption, long style,
                      wxWindow* parent)>;
// Opens an address in the default browser; returns whether that started.
using BrowserLauncher = std::function<bool(const wxString& address)>;
// Shows a file dialog modally; returns the full paths chosen, in the
// dialog's order, or none when the user cancelled.
using FileChooser = std::function<wxArrayString(wxFileDialog& dialog)>;

int ShowMessage(const wxString& message, const wxString& caption, long style, wxWindow* parent);
bool OpenInBrowser(const wxString& address);
wxArrayString ChooseFiles(wxFileDialog& dialog);

// Install another presenter or launcher; an empty function restores the
// toolkit's message box or default browser.
void SetMessagePresenter(MessagePresenter presenter);
void SetBrowserLauncher(BrowserLauncher launcher);
// An empty function restores the dialog itself.
void SetFileChooser(FileChooser chooser);
