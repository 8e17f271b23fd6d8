// A device buffer that is released exactly once: by Release, which clears
// the handle, or by the destructor when nothing released it before. Every
// path out of a GPU run thus frees what the run created, and no buffer is
// released twice.
#pragma once

#include <cstddef>

#include "gpu/clapi.h"

class DeviceBuffer {
 public:
  explicit DeviceBuffer(const OpenClEntryPoints& entryPoints) : entryPoints_(entryPoints) {}
  ~DeviceBuffer() { Release(); }
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;

  // A read-write buffer of that many bytes without host memory; the
  // runtime's status.
  cl_int Create(cl_context context, std::size_t bytes) {
    Release();
    cl_int status = CL_SUCCESS;
    handle_ = entryPoints_.clCreateBuffer(context, CL_MEM_READ_WRITE, bytes, nullptr, &status);
    if (status != CL_SUCCESS) {
      if (handle_ != nullptr) entryPoints_.clReleaseMemObject(handle_);
      handle_ = nullptr;
    } else if (handle_ == nullptr) {
      status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
    }
    return status;
  }

  void Release() {
    if (handle_ != nullptr) entryPoints_.clReleaseMemObject(handle_);
    handle_ = nullptr;
  }

  cl_mem get() const { return handle_; }

 private:
  const OpenClEntryPoints& entryPoints_;
  cl_mem handle_ = nullptr;
};
