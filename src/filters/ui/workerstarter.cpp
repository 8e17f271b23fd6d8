#include "filters/ui/workerstarter.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// How long one pass sleeps when nothing is happening. The worker's
// hand-overs wake it at once; this bounds the delay of progress updates,
// timers and repaints.
constexpr std::chrono::milliseconds kIdlePass{15};
// How often a pulsing bar takes a step: GTK moves it a tenth of its width
// each time, so a step on every pass would be a blur.
constexpr std::chrono::milliseconds kPulseStep{100};

// The window that took the keyboard focus last in each top-level window
// that FollowKeyboardFocus was given; GUI thread only.
std::map<const wxWindow*, wxWeakRef<wxWindow>>& LastFocused() {
  static std::map<const wxWindow*, wxWeakRef<wxWindow>> lastFocused;
  return lastFocused;
}

// Where the keyboard focus goes once the run is over: where it is now, or,
// while no window of the program has it (a file dialog has just closed and
// the window manager has not yet given the focus back), where it was last
// in parent's top-level window.
wxWindow* FocusToGiveBack(wxWindow* parent) {
  if (wxWindow* focused = wxWindow::FindFocus()) return focused;
  const wxWindow* topLevel = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
  const auto last = LastFocused().find(topLevel);
  return last != LastFocused().end() ? last->second.get() : nullptr;
}

bool StartThread(wxThread& worker) {
  if (worker.Create() != wxTHREAD_NO_ERROR) return false;
  // A created thread whose Run() failed must not be waited for: Wait() on
  // a thread that never ran does not return.
  return worker.Run() == wxTHREAD_NO_ERROR;
}

}  // namespace

WorkerRun RunWorker(wxThread& worker, WorkerLink& link, const ProgressDialogSetup& setup) {
  WorkerRun run;
  const int maximum = std::max(1, setup.maximum);
  HandOverQueue& handOvers = link.HandOvers();
  // Disabling the main window takes the keyboard focus from the window
  // that had it (GTK lets no insensitive widget keep it), and enabling it
  // again gives it to none: the images grid would no longer take Up and
  // Down after its click opened a photo. The focus goes back once the
  // window is enabled again, unless that window went meanwhile.
  const wxWeakRef<wxWindow> focused(FocusToGiveBack(setup.parent));
  {
    wxProgressDialog dialog(setup.title, setup.message, maximum, setup.parent, setup.style);
    wxWindowDisabler disabler(&dialog);

    run.started = StartThread(worker);
    if (run.started) {
      auto lastPulse = std::chrono::steady_clock::now() - kPulseStep;
      while (worker.IsAlive()) {
        if (wxTheApp != nullptr) wxTheApp->Yield(true);
        handOvers.RunPending();
        bool goOn = true;
        if (!setup.pulse) {
          goOn = dialog.Update(std::clamp(link.Percent(), 0, maximum - 1), wxEmptyString);
        } else if (std::chrono::steady_clock::now() - lastPulse >= kPulseStep) {
          lastPulse = std::chrono::steady_clock::now();
          goOn = dialog.Pulse();
        }
        if (!goOn || dialog.WasCancelled()) {
          run.cancelled = true;
          link.RequestAbort();
        }
        handOvers.WaitForTask(kIdlePass);
      }
      // Rows and messages posted just before the end still belong to this
      // run: the caller reads the grid as soon as we return.
      handOvers.RunPending();
      worker.Wait();
    }
  }
  handOvers.Close();
  if (focused && focused->IsEnabled() && focused->IsShownOnScreen()) focused->SetFocus();
  return run;
}

void FollowKeyboardFocus(wxWindow* topLevel) {
  topLevel->Bind(wxEVT_CHILD_FOCUS, [topLevel](wxChildFocusEvent& event) {
    LastFocused()[topLevel] = event.GetWindow();
    event.Skip();
  });
  topLevel->Bind(wxEVT_DESTROY, [topLevel](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == topLevel) LastFocused().erase(topLevel);
    event.Skip();
  });
}
