#include "app/startupservices.h"

#include "filters/gpupath.h"
#include "frame/quenlorframe.h"

void CreateSettingsPanelsAndOpenClFilter(QuenlorFrame& /*frame*/) {
  // The settings panels and the OpenCL filter object are not part of this
  // build yet: the main window keeps no panels, and without an OpenCL
  // object the Standard Filter runs on the processor.
  gpuEnabled = false;
  gpuDeviceReady = false;
  openClAvailable = false;
}
