// The messages that take turns in the status bar's first field.
#include <wx/translation.h>

#include "frame/quenlorframe.h"
#include "frame/weblinks.h"

namespace {

// The construction shows the web-site message, so the rotation starts with
// the next one.
unsigned statusMessageIndex = 1;

}  // namespace

void QuenlorFrame::OnStatusMessageTimer(wxTimerEvent& /*event*/) {
  wxString text;
  switch (statusMessageIndex % 3) {
    case 0:
      text = _("Our website - ") + kProductWebAddress;
      break;
    case 1:
      text = _("Our other software - ") + kOtherSoftwareAddressB;
      break;
    default:
      text = _("Our other software - ") + kOtherSoftwareAddressC;
      break;
  }
  SetStatusText(text, 0);
  ++statusMessageIndex;
}
