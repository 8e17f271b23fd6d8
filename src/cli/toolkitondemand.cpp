#include "cli/toolkitondemand.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// The folder of the running program, with its trailing slash.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

// The module's codec once it is loaded, for a thread that must not wait
// for a load in progress (AbandonOnDemand).
std::atomic<const ToolkitCodec*> loadedCodec{nullptr};

const ToolkitCodec* LoadModule() {
  const std::string path = ProgramFolder() + kToolkitModuleName;
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Entry = const ToolkitCodec* (*)();
  Entry entry = module != nullptr ? reinterpret_cast<Entry>(::dlsym(module, "QuenlorToolkitCodec")) : nullptr;
  if (entry == nullptr) {
    const char* reason = ::dlerror();
    std::fprintf(stderr, "quenlor-cli: cannot load the toolkit's image readers and writers from %s: %s\n",
                 path.c_str(), reason != nullptr ? reason : "no entry point");
    return nullptr;
  }
  const ToolkitCodec* codec = entry();  // the module stays loaded until the tool ends
  loadedCodec.store(codec);
  return codec;
}

const ToolkitCodec* Module() {
  static const ToolkitCodec* const loaded = LoadModule();
  return loaded;
}

FIBITMAP* ReadOnDemand(const char* path, ReadOutcome* outcome) {
  const ToolkitCodec* codec = Module();
  return codec != nullptr ? codec->read(path, outcome) : nullptr;
}

bool WriteOnDemand(FIBITMAP* bitmap, const char* path, int quality) {
  const ToolkitCodec* codec = Module();
  return codec != nullptr && codec->write(bitmap, path, quality);
}

// A module that is not loaded has written nothing.
void AbandonOnDemand() {
  if (const ToolkitCodec* codec = loadedCodec.load()) codec->abandonWrites();
}

}  // namespace

const ToolkitCodec& ToolkitCodecOnDemand() {
  static const ToolkitCodec codec{ReadOnDemand, WriteOnDemand, AbandonOnDemand};
  return codec;
}
