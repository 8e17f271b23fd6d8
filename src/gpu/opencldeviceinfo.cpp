/*
 * Builds device records: null texts become empty strings, and each run of this constructor
 * advances the shared id counter.
 */
#include "gpu/opencldeviceinfo.h"

int OpenCLDeviceInfo::nextId = 0;

OpenCLDeviceInfo::OpenCLDeviceInfo(const char* name, const char* version, int computeUnits)
    : computeUnits(computeUnits),
      name(name != nullptr ? name : ""),
      version(version != nullptr ? version : ""),
      id(nextId++) {}

void OpenCLDeviceInfo::ResetIdCounter() { nextId = 0; }
