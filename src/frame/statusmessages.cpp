// The messages that take turns in the status bar's first field.
#include <wx/translation.h>

#include "frame/quenlorframe.h"
#include "frame/statusmessages.h"
#include "frame/weblinks.h"

namespace {

// The construction shows the web-site message, so the rotation starts with
// the next one.
unsigned statusMessageIndex = 1;

}  // namespace

wxString StatusMessage(unsigned k) {
  switch (k % kStatusMessageCount) {
    case 0:
      return _("Our website - ") + kProductWebAddress;
    case 1:
      return _("Our other software - ") + kOtherSoftwareAddressB;
    default:
      return _("Our other software - ") + kOtherSoftwareAddressC;
  }
}

void QuenlorFrame::OnStatusMessageTimer(wxTimerEvent& /*event*/) {
  SetStatusText(StatusMessage(statusMessageIndex), 0);
  ++statusMessageIndex;
}
