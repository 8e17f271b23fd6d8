// The OpenCL runtime library, opened with dlopen and closed on destruction.
#pragma once

class OpenClRuntimeLibrary {
 public:
  // The platform's OpenCL loader, by its fixed soname. The name is never
  // taken from a setting, the environment or the working directory: the
  // dynamic loader's own search (ld.so.cache, system folders) finds it.
  static constexpr const char* kSoname = "libOpenCL.so.1";

  OpenClRuntimeLibrary() = default;
  ~OpenClRuntimeLibrary();
  OpenClRuntimeLibrary(const OpenClRuntimeLibrary&) = delete;
  OpenClRuntimeLibrary& operator=(const OpenClRuntimeLibrary&) = delete;

  // Opens the library once; true when it is open.
  bool Open();
  bool IsOpen() const { return handle_ != nullptr; }
  // The exported symbol of that name, or null (also when not open).
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};
