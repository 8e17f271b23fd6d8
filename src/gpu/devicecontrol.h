// What the GPU settings dialog needs of the OpenCL object: list the devices,
// choose one, build the kernels for it.
#pragma once

#include <vector>

#include "gpu/opencldeviceinfo.h"

class OpenClDeviceControl {
 public:
  virtual ~OpenClDeviceControl() = default;
  // One record per device of every platform; ids 0, 1, 2 ... in list order.
  virtual std::vector<OpenCLDeviceInfo> EnumerateDevices() = 0;
  // Creates the context and command queue for the device with that id.
  virtual bool SelectDevice(int id) = 0;
  // Builds the pipeline's kernels for the selected device.
  virtual bool BuildKernels() = 0;
};
