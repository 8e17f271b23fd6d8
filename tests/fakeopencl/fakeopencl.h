// The test side of the fake OpenCL runtime (fakeopencl.cpp). The fake's
// control functions are found with dlsym in the library that dlopen of
// libOpenCL.so.1 gives, which is the one the program under test opened, so
// both talk to the same fake.
#pragma once

#include <dlfcn.h>

#include <initializer_list>
#include <vector>

class FakeOpenCl {
 public:
  FakeOpenCl() {
    handle_ = dlopen("libOpenCL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    Find("fakecl_set_platforms", setPlatforms_);
    Find("fakecl_fail_creation", failCreation_);
    Find("fakecl_call_count", callCount_);
    Find("fakecl_context_calls", contextCalls_);
    Find("fakecl_live_contexts", liveContexts_);
    Find("fakecl_live_queues", liveQueues_);
    Find("fakecl_reset", reset_);
    Find("fakecl_last_context_device", lastContextDevice_);
  }
  ~FakeOpenCl() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  FakeOpenCl(const FakeOpenCl&) = delete;
  FakeOpenCl& operator=(const FakeOpenCl&) = delete;

  // False when the process did not get the fake (LD_LIBRARY_PATH unset).
  bool IsLoaded() const { return reset_ != nullptr; }

  void SetPlatforms(std::initializer_list<int> devicesPerPlatform) {
    const std::vector<int> counts(devicesPerPlatform);
    setPlatforms_(counts.data(), static_cast<int>(counts.size()));
  }
  void FailContextCreation(int status) { failCreation_(0, status); }
  void FailQueueCreation(int status) { failCreation_(1, status); }
  int CallCount() const { return callCount_(); }
  int ContextCalls() const { return contextCalls_(); }
  int LiveContexts() const { return liveContexts_(); }
  int LiveQueues() const { return liveQueues_(); }
  void Reset() { reset_(); }
  int LastContextDevice() const { return lastContextDevice_(); }

 private:
  template <typename Function>
  void Find(const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(handle_, name));
  }

  void* handle_ = nullptr;
  void (*setPlatforms_)(const int*, int) = nullptr;
  void (*failCreation_)(int, int) = nullptr;
  int (*callCount_)() = nullptr;
  int (*contextCalls_)() = nullptr;
  int (*liveContexts_)() = nullptr;
  int (*liveQueues_)() = nullptr;
  void (*reset_)() = nullptr;
  int (*lastContextDevice_)() = nullptr;
};
