// The start-up duties that need the built main window.
#include <wx/translation.h>

#include "frame/quenlorframe.h"
#include "frame/settingsfile.h"
#include "frame/userprompts.h"
#include "frame/weblinks.h"

void QuenlorFrame::CompleteStartup() {
  // A working directory without a readable settings file is a first start,
  // also when the file cannot be written there (then every start is one).
  // A FIFO, a device or a folder of that name is no readable file, and the
  // write below leaves it alone.
  if (ReadSettingsFileText(kSettingsFileName)) {
    return;
  }
  // A failed write is not reported: the program works without the file.
  SaveSettings();

  const wxString message =
      _("Please watch a brief video tutorial\nbefore using the program for the first time.") +
      "\n\n" + _("Open the video tutorial in your web browser now?");
  if (ShowMessage(message, _("Video tutorial"), wxYES_NO | wxICON_INFORMATION, this) == wxYES) {
    OpenInBrowser(kVideoTutorialAddress);
  }
}
