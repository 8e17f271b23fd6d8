#include "app/quenlorapp.h"

#include <wx/image.h>
#include <wx/translation.h>

#include "app/cpufeatures.h"
#include "app/startupservices.h"
#include "buildconfig.h"
#include "frame/language.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"

bool QuenlorApp::OnInit() {
  // The image files fall back to the toolkit's readers and writers.
  wxInitAllImageHandlers();
  // The toolkit adopts the user's locale; numbers in files keep their dot.
  KeepNumbersInCLocale();

  auto* frame = new QuenlorFrame(nullptr, wxID_ANY);

  DetectCpuFeatures();
  if (!ProcessorCanRunProgram(cpuFeatures)) {
    ShowMessage(_("This program can only be run") + "\n" +
                    _("on processors with MMX and SSE instructions"),
                QUENLOR_PRODUCT_NAME, wxOK | wxICON_ERROR, frame);
    frame->Destroy();
    return false;
  }

  CreateSettingsPanelsAndOpenClFilter(*frame);
  frame->CompleteStartup();

  frame->Show(true);
  SetTopWindow(frame);
  return true;
}
