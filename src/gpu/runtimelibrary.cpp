#include "gpu/runtimelibrary.h"

#include <dlfcn.h>

OpenClRuntimeLibrary::~OpenClRuntimeLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool OpenClRuntimeLibrary::Open() {
  // RTLD_NODELETE: the loader keeps its list of platforms for the life of the
  // process and never frees it; unloading the library would leave that list
  // unreachable, which the leak checker rightly reports.
  if (handle_ == nullptr) handle_ = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return handle_ != nullptr;
}

void* OpenClRuntimeLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}
