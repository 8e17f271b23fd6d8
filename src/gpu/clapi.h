// The OpenCL interface as the program uses it: the types come from the
// headers, the functions from the runtime library opened at run time.
//
// Nothing links the OpenCL library. The 22 functions below are looked up by
// name in the runtime that OpenClRuntimeLibrary opens; a runtime that lacks
// any of them is treated as no runtime at all.
#pragma once

// The program speaks the OpenCL 1.0 interface; 1.2 is the oldest version the
// headers describe, and its deprecated calls (clCreateCommandQueue,
// clEnqueueTask) are exactly the 1.0 ones the program needs.
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#ifndef CL_USE_DEPRECATED_OPENCL_1_2_APIS
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS
#endif
#include <CL/cl.h>

// X-lists of the entry points, in lookup order. The first two are enough to
// list platforms and devices; the other twenty serve contexts, buffers,
// programs, kernels and execution.
#define QUENLOR_CL_DISCOVERY_ENTRY_POINTS(X) \
  X(clGetPlatformIDs)                        \
  X(clGetDeviceIDs)

#define QUENLOR_CL_OTHER_ENTRY_POINTS(X) \
  X(clGetDeviceInfo)                     \
  X(clCreateContext)                     \
  X(clCreateCommandQueue)                \
  X(clReleaseCommandQueue)               \
  X(clReleaseContext)                    \
  X(clCreateBuffer)                      \
  X(clReleaseMemObject)                  \
  X(clEnqueueWriteBuffer)                \
  X(clEnqueueReadBuffer)                 \
  X(clCreateProgramWithSource)           \
  X(clBuildProgram)                      \
  X(clGetProgramBuildInfo)               \
  X(clCreateKernel)                      \
  X(clReleaseProgram)                    \
  X(clSetKernelArg)                      \
  X(clReleaseKernel)                     \
  X(clEnqueueNDRangeKernel)              \
  X(clEnqueueTask)                       \
  X(clFlush)                             \
  X(clFinish)

// One function pointer per entry point, named after its function; null until
// looked up.
struct OpenClEntryPoints {
#define QUENLOR_CL_DECLARE_ENTRY_POINT(name) decltype(&::name) name = nullptr;
  QUENLOR_CL_DISCOVERY_ENTRY_POINTS(QUENLOR_CL_DECLARE_ENTRY_POINT)
  QUENLOR_CL_OTHER_ENTRY_POINTS(QUENLOR_CL_DECLARE_ENTRY_POINT)
#undef QUENLOR_CL_DECLARE_ENTRY_POINT
};
