/*
 * Owns the process's one OpenCL filter and publishes a raw pointer to it, together with flags that
 * say whether it can be used.
 */
#include "gpu/gpustate.h"

#include <memory>

#include "filters/gpupath.h"
#include "gpu/openclfilter.h"

namespace {
std::unique_ptr<OpenCLFilter> theOpenClFilter;
}

bool CreateOpenClFilter() {
  if (theOpenClFilter) return openClAvailable.load();
  theOpenClFilter = std::make_unique<OpenCLFilter>();
  gpuEnabled = false;
  gpuDeviceReady = false;
  openClAvailable = theOpenClFilter->Initialize();
  openClFilter = theOpenClFilter.get();
  return openClAvailable.load();
}

void DestroyOpenClFilter() {
  gpuDeviceReady = false;
  openClAvailable = false;
  // The published pointer goes null before the object is deleted, so it does not outlive it.
  openClFilter = nullptr;
  theOpenClFilter.reset();
}

OpenCLFilter* InstalledOpenClFilter() { return theOpenClFilter.get(); }
