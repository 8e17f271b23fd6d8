#include "app/quenlorapp.h"

#include <wx/image.h>

#include "app/cpufeatures.h"
#include "app/startup.h"
#include "frame/language.h"
#include "frame/quenlorframe.h"

bool QuenlorApp::OnInit() {
  // The image files fall back to the toolkit's readers and writers.
  wxInitAllImageHandlers();
  // The toolkit adopts the user's locale; numbers in files keep their dot.
  KeepNumbersInCLocale();

  auto* frame = new QuenlorFrame(nullptr, wxID_ANY);
  DetectCpuFeatures();
  if (!RunStartup(*frame, cpuFeatures)) {
    return false;
  }
  SetTopWindow(frame);
  return true;
}
