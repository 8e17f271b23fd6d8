// Loaded into quenlor-cli by the interruption tests (LD_PRELOAD): the
// rename that would put a finished temporary file in place never happens,
// and the process waits there until a signal ends it. So a test interrupts
// the tool while its temporary file exists, every time, without racing the
// write.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  const char* slash = std::strrchr(from, '/');
  const char* name = slash != nullptr ? slash + 1 : from;
  // The temporary files of the file layer: ".<name>.tmp-XXXXXX<extension>".
  if (name[0] == '.' && std::strstr(name, ".tmp-") != nullptr) {
    for (;;) pause();
  }
  using Rename = int (*)(const char*, const char*);
  static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return next(from, to);
}
