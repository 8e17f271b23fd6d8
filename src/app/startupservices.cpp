#include "app/startupservices.h"

#include <wx/aui/auibook.h>

#include "filters/ui/settingspanels.h"
#include "frame/quenlorframe.h"
#include "gpu/gpustate.h"

void CreateSettingsPanelsAndOpenClFilter(QuenlorFrame& frame) {
  // The panels start hidden as children of the notebook, which the
  // filter-type commands insert them into as the "Filter Settings" page.
  auto* iterative = new IterativeFilterSettingsPanel(frame.Notebook);
  auto* stack = new StackFilterSettingsPanel(frame.Notebook);
  auto* nlMeans = new NLMeansFilterSettingsPanel(frame.Notebook);
  frame.SetFilterSettingsPanels(iterative, stack, nlMeans);

  // A machine without an OpenCL runtime leaves openClAvailable false and
  // the Standard Filter runs on the processor. GPU acceleration is off.
  CreateOpenClFilter();
}
