// How the camera dialog asks for a directory: through a replaceable
// function, so that tests can choose or cancel without a dialog appearing.
#pragma once

#include <functional>

#include <wx/string.h>

class wxDirDialog;

// Shows the directory dialog modally; the chosen directory, or an empty
// text when the user cancelled.
using DirectoryChooser = std::function<wxString(wxDirDialog& dialog)>;

wxString ChooseDirectory(wxDirDialog& dialog);
// An empty function restores the dialog itself.
void SetDirectoryChooser(DirectoryChooser chooser);
