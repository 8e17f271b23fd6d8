// The OpenCL filter object: it loads the OpenCL runtime, lists the devices,
// prepares one device (context, command queue, the ten kernels) and runs the
// Standard Filter on it.
//
// One instance exists (see gpustate.h). EnumerateDevices, SelectDevice and
// BuildKernels run on the GUI thread inside the modal GPU settings dialog,
// Apply on the filter worker; they never overlap, so the object has no lock.
// Without the runtime library, or with any of its 22 entry points missing,
// every operation fails and none calls through a missing pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "filters/buffers.h"
#include "filters/gpupath.h"
#include "gpu/clapi.h"
#include "gpu/devicecontrol.h"
#include "gpu/kernelsources.h"
#include "gpu/localworksize.h"
#include "gpu/opencldeviceinfo.h"
#include "gpu/runtimelibrary.h"

class ProgressReporter;

class OpenCLFilter final : public StandardFilterGpuPath, public OpenClDeviceControl {
 public:
  // Loads nothing yet: Initialize does. Tests may hand in their own kernel
  // texts.
  explicit OpenCLFilter(KernelSourceProvider kernelSources = EmbeddedKernelSource);
  // Releases the kernels, the queue and the context, then unloads the
  // runtime.
  ~OpenCLFilter() override;
  OpenCLFilter(const OpenCLFilter&) = delete;
  OpenCLFilter& operator=(const OpenCLFilter&) = delete;

  // Runtime: true when the library and all 22 entry points were found. Logs
  // nothing.
  bool Initialize();
  bool LoadRuntime();
  bool ResolveEntryPoints();

  // Every device of every platform, ids from 0; replaces the id map. Empty
  // without a runtime. Logs nothing.
  std::vector<OpenCLDeviceInfo> EnumerateDevices() override;
  // Makes the device with that id current, with a context and a command
  // queue of its own. Selecting the current device again changes nothing and
  // makes no OpenCL call. Failures are logged.
  bool SelectDevice(int id) override;
  // Builds the ten kernels for the selected device, in their fixed order;
  // stops and logs at the first that fails.
  bool BuildKernels() override;
  // One program, one kernel; null (logged) on failure.
  cl_kernel BuildKernel(const char* source, const char* kernelName, cl_device_id device);

  // The Standard Filter on the device: a new width*height*3 buffer, or null
  // when a step failed (logged) or the device is not ready. Reports progress
  // after each of its 71 steps, rising and below 100, and ignores the
  // answer: a GPU run always goes on to its result.
  RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                  const GpuFilterParameters& parameters, ProgressReporter* reporter) override;

  // The work-group size of the 2-D launches, from the selected device's
  // limits (see ChooseLocalWorkSizeFor). A limit that cannot be read counts
  // as 1.
  LocalWorkSize ChooseLocalWorkSize(unsigned width, unsigned height) const;
  // The work-group size and the rounded-up global size of the 2-D launches
  // (see ChooseLaunchShapeFor), from the same limits.
  LaunchShape ChooseLaunchShape(unsigned width, unsigned height) const;

  bool IsRuntimeComplete() const { return entryPointsComplete; }
  bool HasContext() const { return context != nullptr && commandQueue != nullptr; }
  bool KernelsReady() const;

  // The looked-up entry points. Tests interpose on them to count calls or to
  // make one fail.
  OpenClEntryPoints& EntryPoints() { return entryPoints; }

 private:
  friend class GpuPipelineRun;

  void ReleaseKernels();
  // The selected device's work-group limits; a limit that cannot be read
  // counts as 1.
  WorkGroupLimits DeviceWorkGroupLimits() const;
  void ReleaseContext();
  bool ReadDeviceText(cl_device_id id, cl_device_info what, std::vector<char>& text) const;

  // Number of brightness bands of the noise estimate.
  const int bandCount = 4;
  int selectedDeviceId = 0;
  // The current run's work sizes.
  unsigned workGroupCount = 0;
  std::map<int, cl_device_id> devicesById;
  std::size_t globalSize2D[2] = {0, 0};
  std::size_t globalSize1D = 0;
  std::size_t groupBandSize = 0;
  std::size_t bandSize = 0;
  std::size_t localSize2D[2] = {0, 0};

  cl_device_id device = nullptr;
  cl_command_queue commandQueue = nullptr;
  cl_context context = nullptr;
  cl_device_id contextDevice = nullptr;
  cl_program program = nullptr;

  cl_kernel rgb2ycrcbKernel = nullptr;
  cl_kernel ycrcb2rgbKernel = nullptr;
  cl_kernel medianKernel = nullptr;
  cl_kernel weightedMeanKernel = nullptr;
  cl_kernel clearKernel = nullptr;
  cl_kernel estimateKernel = nullptr;
  cl_kernel sigmaKernel = nullptr;
  cl_kernel reduceKernel = nullptr;
  cl_kernel thresholdKernel = nullptr;
  cl_kernel residualKernel = nullptr;

  OpenClRuntimeLibrary runtimeModule;
  OpenClEntryPoints entryPoints;
  bool entryPointsComplete = false;
  KernelSourceProvider kernelSources;

  // The kernel members in build order (the order of GpuKernel).
  cl_kernel& KernelMember(GpuKernel kernel);
};
