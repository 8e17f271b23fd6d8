// How long the real main window's GUI thread stays blocked while a
// photographer opens a big photo, clicks its row, filters it, undoes the
// run and saves it as PNG or JPEG: at 24 and 40 megapixels, the photos made
// at run time as JPEG files.
//
// A timer ticks every 2 ms on the GUI thread; its ticks only arrive while
// that thread processes events, so the longest gap between two ticks (or
// between the action's start or end and the nearest tick) is the longest
// time the window could not repaint or answer. That gap is each
// benchmark's time; "action_ms" is the whole action, from the command to
// its end.
//
// It drives the window through its commands only, so the same file builds
// against an earlier checkout of the program as well: build both and run
// the two binaries in turn to compare them in one sitting. The PNG save is
// also measured as the GUI thread's own write, the way Save As wrote before
// a worker did, for a comparison within one run. It needs a display:
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/bench/bench_photoloading_bench
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "benchsupport.h"
#include "filters/filtersettings.h"
#include "frame/quenlorframe.h"
#include "frame/savejpgfiledialog.h"
#include "frame/userprompts.h"
#include "imagefiles/imagedata.h"
#include "windowbenchmain.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest stretch without a timer tick between Start() and Stop().
class GuiThreadWatch : public wxEvtHandler {
 public:
  GuiThreadWatch() : timer_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
  }

  void Start() {
    longest_ = Clock::duration::zero();
    started_ = last_ = Clock::now();
    timer_.Start(2);
  }
  // Ends the watch; the time since the last tick counts as a block too.
  void Stop() {
    Tick();
    timer_.Stop();
    action_ = last_ - started_;
  }
  double LongestBlockSeconds() const { return std::chrono::duration<double>(longest_).count(); }
  double ActionMilliseconds() const { return std::chrono::duration<double, std::milli>(action_).count(); }

 private:
  void Tick() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }

  wxTimer timer_;
  Clock::time_point started_;
  Clock::time_point last_;
  Clock::duration longest_{};
  Clock::duration action_{};
};

// Two photos of one size as JPEG files, and the main window.
class PhotoWindow {
 public:
  PhotoWindow(unsigned width, unsigned height)
      : first_(folder_.Path("first.jpg")), second_(folder_.Path("second.jpg")) {
    benchsupport::SaveNoisyPhoto(width, height, {first_, second_}, 90);
    // A failed step would otherwise wait for a click on its message; the
    // report that a save succeeded is not worth a line.
    SetMessagePresenter([](const wxString& message, const wxString&, long style, wxWindow*) {
      if ((style & wxICON_ERROR) != 0) std::fprintf(stderr, "message: %s\n", message.utf8_str().data());
      return wxOK;
    });
    // Save As to a .jpg asks for the quality: the preset is taken.
    SetJpegQualityAsker([](wxWindow*, int*) { return wxID_OK; });
    filterSettings = FilterSettings();
    frame = new QuenlorFrame(nullptr, wxID_ANY);
    frame->SetSize(1400, 800);
    frame->Show();
    Settle();
  }
  ~PhotoWindow() {
    frame->Destroy();
    Settle();
    SetJpegQualityAsker(nullptr);
    SetMessagePresenter(nullptr);
  }

  void Open(bool both) {
    SetFileChooser([this, both](wxFileDialog&) {
      wxArrayString paths;
      paths.Add(first_);
      if (both) paths.Add(second_);
      return paths;
    });
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    frame->GetEventHandler()->ProcessEvent(open);
    SetFileChooser(nullptr);
  }

  void SelectRow(int row) {
    wxGridEvent select(frame->ImagesGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->ImagesGrid, row, 1);
    frame->ImagesGrid->GetEventHandler()->ProcessEvent(select);
  }

  void FilterImage() {
    wxCommandEvent press(wxEVT_BUTTON, frame->FilterImageButton->GetId());
    press.SetEventObject(frame->FilterImageButton);
    frame->FilterImageButton->GetEventHandler()->ProcessEvent(press);
  }

  void Undo() {
    wxCommandEvent undo(wxEVT_MENU, QuenlorFrame::ID_UNDOMENUITEM);
    frame->GetEventHandler()->ProcessEvent(undo);
  }

  // File > Save As of the photo shown to name in the benchmark's folder.
  void SaveAs(const char* name) {
    const std::string target = folder_.Path(name);
    SetFileChooser([target](wxFileDialog&) {
      wxArrayString paths;
      paths.Add(target);
      return paths;
    });
    wxCommandEvent saveAs(wxEVT_MENU, QuenlorFrame::ID_SAVEASMENUITEM);
    frame->GetEventHandler()->ProcessEvent(saveAs);
    SetFileChooser(nullptr);
  }

  // The write that Save As makes of a .png name, made by the GUI thread.
  void WritePngOnGuiThread(const char* name) {
    if (!SaveImageFile(frame->displayedImageData.get(), folder_.Path(name).c_str(), 100)) {
      std::fprintf(stderr, "the PNG could not be written\n");
    }
  }

  // Lets the toolkit paint whatever is pending.
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
  }

  QuenlorFrame* frame = nullptr;

 private:
  benchsupport::TempFolder folder_;
  std::string first_;
  std::string second_;
};

// One window per size for the whole run: making a 40 MP photo takes longer
// than any action measured here. They go before the toolkit does.
std::map<unsigned, std::unique_ptr<PhotoWindow>> windows;

PhotoWindow& WindowFor(unsigned megapixels) {
  std::unique_ptr<PhotoWindow>& window = windows[megapixels];
  if (!window) {
    window = megapixels == 24 ? std::make_unique<PhotoWindow>(6000, 4000)
                              : std::make_unique<PhotoWindow>(8000, 5000);
  }
  return *window;
}

// What one benchmark does on the window of its size: setUp once, then in
// each iteration before, the measured action and after.
struct Steps {
  std::function<void(PhotoWindow&)> setUp;
  std::function<void(PhotoWindow&)> before;
  std::function<void(PhotoWindow&)> action;
  std::function<void(PhotoWindow&)> after;
};

// The benchmark's time is the longest block of the action; "action_ms" the
// whole action.
void RunSteps(benchmark::State& state, const Steps& steps) {
  PhotoWindow& window = WindowFor(static_cast<unsigned>(state.range(0)));
  if (steps.setUp) {
    steps.setUp(window);
    PhotoWindow::Settle();
  }
  GuiThreadWatch watch;
  double actionSum = 0;
  for (auto _ : state) {
    if (steps.before) {
      steps.before(window);
      PhotoWindow::Settle();
    }
    watch.Start();
    steps.action(window);
    watch.Stop();
    state.SetIterationTime(watch.LongestBlockSeconds());
    actionSum += watch.ActionMilliseconds();
    PhotoWindow::Settle();
    if (steps.after) {
      steps.after(window);
      PhotoWindow::Settle();
    }
  }
  state.counters["action_ms"] = benchmark::Counter(actionSum, benchmark::Counter::kAvgIterations);
}

void OpenOne(PhotoWindow& window) { window.Open(false); }

// File > Open of one photo until it is shown.
void BM_Open(benchmark::State& state) { RunSteps(state, {nullptr, nullptr, OpenOne, nullptr}); }

// A click on the other row of two open photos until it is shown.
void BM_RowClick(benchmark::State& state) {
  int row = 0;
  RunSteps(state, {[](PhotoWindow& window) { window.Open(true); }, nullptr,
                   [&row](PhotoWindow& window) {
                     row = 1 - row;
                     window.SelectRow(row);
                   },
                   nullptr});
}

// "Filter image" with the Standard Filter until its result is shown; the
// run is undone again outside the measurement.
void BM_FilterImage(benchmark::State& state) {
  RunSteps(state, {OpenOne, nullptr, [](PhotoWindow& window) { window.FilterImage(); },
                   [](PhotoWindow& window) { window.Undo(); }});
}

// Edit > Undo of one "Filter image" run, made outside the measurement.
void BM_Undo(benchmark::State& state) {
  RunSteps(state, {OpenOne, [](PhotoWindow& window) { window.FilterImage(); },
                   [](PhotoWindow& window) { window.Undo(); }, nullptr});
}

// File > Save As of the photo shown to a .png name, until the message that
// it was saved.
void BM_SaveAsPng(benchmark::State& state) {
  RunSteps(state, {OpenOne, nullptr, [](PhotoWindow& window) { window.SaveAs("saved.png"); }, nullptr});
}

// The same write made by the GUI thread itself: what Save As to .png
// blocked the window for when it wrote the file there.
void BM_SaveAsPngOnGuiThread(benchmark::State& state) {
  RunSteps(state, {OpenOne, nullptr, [](PhotoWindow& window) { window.WritePngOnGuiThread("saved.png"); },
                   nullptr});
}

// File > Save As to a .jpg name at the preset quality.
void BM_SaveAsJpg(benchmark::State& state) {
  RunSteps(state, {OpenOne, nullptr, [](PhotoWindow& window) { window.SaveAs("saved.jpg"); }, nullptr});
}

void Register(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(24)->Arg(40)->ArgName("MP")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Open)->Apply(Register);
BENCHMARK(BM_RowClick)->Apply(Register);
BENCHMARK(BM_FilterImage)->Apply(Register);
BENCHMARK(BM_Undo)->Apply(Register);
BENCHMARK(BM_SaveAsPng)->Apply(Register);
BENCHMARK(BM_SaveAsPngOnGuiThread)->Apply(Register);
BENCHMARK(BM_SaveAsJpg)->Apply(Register);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::RunWindowBenchmarks(argc, argv, [] { windows.clear(); });
}
