// The one way the program runs a worker thread: with a progress dialog, the
// rest of the program disabled, and the GUI thread alive while it waits.
//
// wxThread::Wait() blocks the GUI thread completely on GTK: no repaint, no
// Cancel, no timer, and a worker waiting for the GUI thread would wait
// forever. RunWorker therefore waits by pumping: it processes pending
// events, copies the worker's progress into the dialog, turns the dialog's
// Cancel into the link's abort flag and runs what the worker handed over,
// until the worker has finished; only then does it join.
#pragma once

#include <wx/progdlg.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "filters/handover.h"

class wxWindow;

struct ProgressDialogSetup {
  wxWindow* parent = nullptr;  // the main window; disabled for the whole run
  wxString title;
  wxString message;
  // The value that means "done" in the worker's progress units (100 for
  // the filters, the number of files for the open-files worker).
  int maximum = 100;
  int style = wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_SMOOTH;
  // The worker cannot tell how far it is (one photo read or written in one
  // call): the bar moves to and fro instead of showing the reports.
  bool pulse = false;
};

struct WorkerRun {
  // False when the toolkit could not create or start the thread: the worker
  // never ran and was not waited for.
  bool started = false;
  // The user pressed Cancel in the dialog at some point of the run.
  bool cancelled = false;
};

// Runs worker (a joinable thread, not yet created) to its end and joins it:
// shows the progress dialog, disables every other top-level window, calls
// Create() and Run(), pumps as described above, runs the hand-overs still
// queued after the worker has ended, joins, destroys the dialog and closes
// the link's queue; the window that had the keyboard focus has it again.
// Call it on the GUI thread, with the link the worker was given. The
// dialog shows at most maximum - 1 until the end: the filters report 100
// before their last steps, and an auto-hiding dialog that hides at its
// maximum would give the main window back while the worker runs.
// The caller still owns worker and deletes it afterwards.
WorkerRun RunWorker(wxThread& worker, WorkerLink& link, const ProgressDialogSetup& setup);

// Lets RunWorker give the keyboard focus back to the window of topLevel that
// had it last also when a dialog that has just closed still holds it, as
// the file dialogs of Open and Save As do when their run starts. Call it
// once, when topLevel is made.
void FollowKeyboardFocus(wxWindow* topLevel);
