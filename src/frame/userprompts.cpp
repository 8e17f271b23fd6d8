/*
 * Each prompt calls its installed replacement if there is one and otherwise falls back to the
 * toolkit. The replacements live in function-local statics, which the setters overwrite through
 * the returned reference.
 */
#include "frame/userprompts.h"

#include <utility>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

// Built on first call, so it is ready even if used during another file's static initialisation.
MessagePresenter& Presenter() {
  static MessagePresenter presenter;
  return presenter;
}

BrowserLauncher& Launcher() {
  static BrowserLauncher launcher;
  return launcher;
}

FileChooser& Chooser() {
  static FileChooser chooser;
  return chooser;
}

}  // namespace

int ShowMessage(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
  if (Presenter()) {
    return Presenter()(message, caption, style, parent);
  }
  return wxMessageBox(message, caption, style, parent);
}

bool OpenInBrowser(const wxString& address) {
  if (Launcher()) {
    return Launcher()(address);
  }
  return wxLaunchDefaultBrowser(address);
}

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }

void SetBrowserLauncher(BrowserLauncher launcher) { Launcher() = std::move(launcher); }

wxArrayString ChooseFiles(wxFileDialog& dialog) {
  // The replacement gets the dialog before it is shown.
  if (Chooser()) {
    return Chooser()(dialog);
  }
  wxArrayString paths;
  if (dialog.ShowModal() != wxID_OK) {
    return paths;
  }
  // wxWidgets does not allow GetPath on a dialog with wxFD_MULTIPLE, hence the two branches.
  if (dialog.HasFlag(wxFD_MULTIPLE)) {
    dialog.GetPaths(paths);
  } else {
    paths.Add(dialog.GetPath());
  }
  return paths;
}

void SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }
