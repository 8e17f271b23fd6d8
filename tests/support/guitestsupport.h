// Helpers shared by the window tests (header only: the headless tests link
// the support library without a display).
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

// A shown top-level frame standing in for the main window; destroyed with
// the test.
class ShownFrame {
 public:
  ShownFrame() : frame_(new wxFrame(nullptr, wxID_ANY, "test window", wxDefaultPosition, wxSize(400, 300))) {
    frame_->Show();
    wxTheApp->Yield(true);
  }
  ~ShownFrame() {
    frame_->Destroy();
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
  }
  ShownFrame(const ShownFrame&) = delete;
  ShownFrame& operator=(const ShownFrame&) = delete;
  wxFrame* get() const { return frame_; }
  wxFrame* operator->() const { return frame_; }

 private:
  wxFrame* frame_;
};

// A joinable thread that runs a function.
class FunctionThread : public wxThread {
 public:
  explicit FunctionThread(std::function<void()> body) : wxThread(wxTHREAD_JOINABLE), body_(std::move(body)) {}

 protected:
  ExitCode Entry() override {
    body_();
    return nullptr;
  }

 private:
  std::function<void()> body_;
};

// The progress dialog on screen, or null.
inline wxGenericProgressDialog* FindProgressDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window)) {
      if (!dialog->IsBeingDeleted()) return dialog;
    }
  }
  return nullptr;
}

// Answers every modal dialog with OK instead of showing it, and records the
// messages of message boxes: a modal box would hang a headless run.
class ModalDialogRecorder : public wxModalDialogHook {
 public:
  ModalDialogRecorder() { Register(); }
  struct Shown {
    std::string message;
    std::string caption;
    long style;
    bool onGuiThread;
  };
  const std::vector<Shown>& shown() const { return shown_; }

 protected:
  int Enter(wxDialog* dialog) override {
    Shown entry{"", dialog->GetTitle().utf8_string(), 0, wxThread::IsMain()};
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      entry.message = box->GetMessage().utf8_string();
      entry.style = box->GetMessageDialogStyle();
    }
    shown_.push_back(entry);
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}

 private:
  std::vector<Shown> shown_;
};

// Processes events until done() holds or the deadline has passed; the
// result says whether done() held.
template <typename Done>
bool YieldUntil(Done done, std::chrono::seconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return true;
}

// Blocks the calling worker thread until done() holds or the deadline has
// passed; the result says whether done() held.
template <typename Done>
bool WaitOnWorker(Done done, std::chrono::seconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxMilliSleep(2);
  }
  return true;
}

// Clicks the Cancel button of the progress dialog on screen, as a user
// would (GUI thread).
inline void ClickProgressDialogCancel() {
  wxGenericProgressDialog* dialog = FindProgressDialog();
  ASSERT_NE(dialog, nullptr);
  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(YieldUntil([cancel] { return cancel->IsShownOnScreen(); }));
  wxUIActionSimulator simulator;
  const wxRect rect = cancel->GetScreenRect();
  simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
  wxTheApp->Yield(true);
  simulator.MouseClick();
}

}  // namespace guitest
