// The seam between the Standard Filter and its OpenCL pipeline.
//
// The filters library cannot depend on the GPU library (which builds on the
// filters), so the dispatcher sees the OpenCL object only through this
// interface, which the GPU library implements and installs at start-up.
#pragma once

#include <atomic>
#include <cstdint>

#include "filters/buffers.h"

class ProgressReporter;

// 18 values in channel order Y, Cr, Cb; per channel: noise low, mid, high,
// then reduction low, mid, high.
struct GpuFilterParameters {
  int values[18] = {};
};

class StandardFilterGpuPath {
 public:
  virtual ~StandardFilterGpuPath() = default;
  // A new filtered buffer, or null when the GPU run failed.
  virtual RgbBuffer Apply(const std::uint8_t* rgb, unsigned width, unsigned height,
                          const GpuFilterParameters& parameters, ProgressReporter* reporter) = 0;
};

// Process-wide GPU state. None of it is stored, so GPU acceleration is off
// at every start. Written on the GUI thread, read by the filter workers.
extern std::atomic<bool> gpuEnabled;
extern std::atomic<bool> openClAvailable;
extern std::atomic<bool> gpuDeviceReady;
// The single OpenCL filter object, or null before start-up creates it.
extern std::atomic<StandardFilterGpuPath*> openClFilter;

// The GPU path that the Standard Filter takes now: the OpenCL object when
// GPU acceleration is enabled and its device ready, else null (the CPU).
StandardFilterGpuPath* ActiveGpuPath();
