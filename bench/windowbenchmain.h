// The start and end of a benchmark that drives the real main window (header
// only): the toolkit started without its main loop, asserts and logs sent
// to stderr instead of modal dialogs, and the benchmarks run in between.
#pragma once

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <functional>

namespace benchsupport {

class WindowBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

inline void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
  std::fprintf(stderr, "wx assert in %s (%s:%d): %s %s\n", func.utf8_str().data(),
               file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
}

// main() of a window benchmark; beforeCleanup lets the windows go while the
// toolkit still runs.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeCleanup = {}) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new WindowBenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "This benchmark needs a display: run it under xvfb-run.\n");
    return 2;
  }
  wxSetAssertHandler(PrintAssert);
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  benchmark::RunSpecifiedBenchmarks();
  if (beforeCleanup) beforeCleanup();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

}  // namespace benchsupport
