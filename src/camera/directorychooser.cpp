/*
 * Requests go to one stored function, or to the dialog itself while that is empty.
 */
#include "camera/directorychooser.h"

#include <utility>

#include <wx/dirdlg.h>

namespace {

// Built on first use, so even callers during static initialisation find it constructed.
DirectoryChooser& Chooser() {
  static DirectoryChooser chooser;
  return chooser;
}

}  // namespace

wxString ChooseDirectory(wxDirDialog& dialog) {
  if (Chooser()) {
    return Chooser()(dialog);
  }
  if (dialog.ShowModal() != wxID_OK) {
    return wxString();
  }
  return dialog.GetPath();
}

void SetDirectoryChooser(DirectoryChooser chooser) { Chooser() = std::move(chooser); }
