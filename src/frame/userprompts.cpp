#include "frame/userprompts.h"

#include <utility>

#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

MessagePresenter& Presenter() {
  static MessagePresenter presenter;
  return presenter;
}

BrowserLauncher& Launcher() {
  static BrowserLauncher launcher;
  return launcher;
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
