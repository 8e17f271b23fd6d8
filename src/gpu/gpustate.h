// The single OpenCL filter object of the process.
//
// Start-up calls CreateOpenClFilter once, before the main window is shown;
// the main window's destructor calls DestroyOpenClFilter. In between, the
// object is installed as openClFilter (filters/gpupath.h), through which the
// Standard Filter's dispatcher reaches it, and the GPU settings dialog finds
// it with InstalledOpenClFilter.
#pragma once

class OpenCLFilter;

// Creates the object, loads the OpenCL runtime, installs the object and
// stores in openClAvailable whether the runtime and all its entry points were
// found; returns that value. GPU acceleration stays off (gpuEnabled and
// gpuDeviceReady are cleared). A second call changes nothing and returns the
// recorded value.
bool CreateOpenClFilter();

// Uninstalls the object (openClFilter null, gpuDeviceReady and
// openClAvailable cleared) and deletes it. No filter run may be in progress.
void DestroyOpenClFilter();

// The installed object, or null.
OpenCLFilter* InstalledOpenClFilter();
