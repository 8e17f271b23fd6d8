#include "gpu/runtimelibrary.h"

#include <dlfcn.h>

OpenClRuntimeLibrary::~OpenClRuntimeLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool OpenClRuntimeLibrary::Open() {
  if (handle_ == nullptr) handle_ = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* OpenClRuntimeLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}
