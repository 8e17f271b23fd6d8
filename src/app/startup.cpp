/*
 * Gates start-up on the processor check, then finishes the main window or gives it up.
 */
#include "app/startup.h"

#include <wx/translation.h>

#include "app/cpufeatures.h"
#include "app/startupservices.h"
#include "buildconfig.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"

bool RunStartup(QuenlorFrame& frame, const CpuFeatures& features) {
  if (!ProcessorCanRunProgram(features)) {
    ShowMessage(_("This program can only be run") + "\n" +
                    _("on processors with MMX and SSE instructions"),
                QUENLOR_PRODUCT_NAME, wxOK | wxICON_ERROR, &frame);
    // True means close handlers cannot veto, so the refused window does not keep the program
    // running.
    frame.Close(true);
    return false;
  }
  CreateSettingsPanelsAndOpenClFilter(frame);
  frame.CompleteStartup();
  frame.Show(true);
  return true;
}
