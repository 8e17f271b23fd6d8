/*
 * Decides between GPU and CPU from two flags and a pointer; a null pointer means CPU whatever the
 * flags say.
 */
#include "filters/gpupath.h"

std::atomic<bool> gpuEnabled{false};
std::atomic<bool> openClAvailable{false};
std::atomic<bool> gpuDeviceReady{false};
std::atomic<StandardFilterGpuPath*> openClFilter{nullptr};

StandardFilterGpuPath* ActiveGpuPath() {
  StandardFilterGpuPath* gpu = openClFilter.load();
  return gpuEnabled.load() && gpuDeviceReady.load() ? gpu : nullptr;
}
