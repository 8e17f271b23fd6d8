// Shared pieces of the main window's tests: a fresh working directory, a
// recorder that answers message boxes and catches browser launches, and
// helpers to build, pump and destroy the window.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "support/testsupport.h"

namespace frametest {

// Runs the test in a new, empty working directory and goes back afterwards.
// The directories live until the process ends: GTK's file choosers, which
// the main window creates hidden, keep watching the folder they were made
// in and report a folder that vanished in a modal dialog of their own.
class FreshWorkingDirectory {
 public:
  FreshWorkingDirectory() {
    static testsupport::TempDir root;
    static int count = 0;
    path_ = root.File(std::to_string(++count));
    EXPECT_EQ(mkdir(path_.c_str(), 0700), 0);
    char buffer[4096];
    previous_ = getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
    EXPECT_EQ(chdir(path_.c_str()), 0);
  }
  ~FreshWorkingDirectory() { EXPECT_EQ(chdir(previous_.c_str()), 0); }
  FreshWorkingDirectory(const FreshWorkingDirectory&) = delete;
  FreshWorkingDirectory& operator=(const FreshWorkingDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& previous() const { return previous_; }

 private:
  std::string path_;
  std::string previous_;
};

// Points TMPDIR, where Undo's copies go, at a new empty folder for the
// lifetime of the object, so that a test sees every file made there.
class FreshTemporaryFolder {
 public:
  FreshTemporaryFolder() {
    const char* previous = getenv("TMPDIR");
    hadPrevious_ = previous != nullptr;
    if (hadPrevious_) previous_ = previous;
    setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  ~FreshTemporaryFolder() {
    if (hadPrevious_) {
      setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  FreshTemporaryFolder(const FreshTemporaryFolder&) = delete;
  FreshTemporaryFolder& operator=(const FreshTemporaryFolder&) = delete;
  const std::string& path() const { return folder_.path(); }
  std::vector<std::string> Entries() const { return testsupport::FolderEntries(folder_.path()); }

 private:
  testsupport::TempDir folder_;
  bool hadPrevious_ = false;
  std::string previous_;
};

struct Message {
  std::string text;
  std::string caption;
  long style = 0;
};

// Replaces the message box and the browser for the lifetime of the object.
// Messages are answered with `answer`; browser launches are recorded.
class RecordedPrompts {
 public:
  explicit RecordedPrompts(int answer = wxOK) {
    SetMessagePresenter([this, answer](const wxString& text, const wxString& caption, long style,
                                       wxWindow*) {
      messages.push_back({text.utf8_string(), caption.utf8_string(), style});
      return answer;
    });
    SetBrowserLauncher([this](const wxString& address) {
      addresses.push_back(address.utf8_string());
      return true;
    });
  }
  ~RecordedPrompts() {
    SetMessagePresenter(nullptr);
    SetBrowserLauncher(nullptr);
  }
  std::vector<Message> messages;
  std::vector<std::string> addresses;
};

// Lets the toolkit handle what is pending (realising, sizing, painting).
// Painting waits for GTK's frame clock, so this lets some time pass too.
inline void Pump() {
  for (int i = 0; i < 10; ++i) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    wxMilliSleep(10);
  }
}

// Destroys a top-level window the way the toolkit does after a close.
inline void DestroyFrame(QuenlorFrame* frame) {
  if (frame != nullptr) {
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
}

// What a user's choice of a menu command sends the window; true when a
// handler took it.
inline bool SendMenu(QuenlorFrame* frame, long id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  return frame->GetEventHandler()->ProcessEvent(event);
}

// What a click on a button sends.
inline void Press(wxWindow* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// What a click on a row of the images grid sends.
inline void Select(QuenlorFrame* frame, int row) {
  wxGridEvent select(frame->ImagesGrid->GetId(), wxEVT_GRID_SELECT_CELL, frame->ImagesGrid, row, 1);
  frame->ImagesGrid->GetEventHandler()->ProcessEvent(select);
}

// Answers the window's file dialogs with the files chosen last, for the
// lifetime of the object. Paths are the UTF-8 bytes on disk, which the file
// dialog hands over.
class FileChoices {
 public:
  FileChoices() {
    SetFileChooser([this](wxFileDialog&) { return next_; });
  }
  ~FileChoices() { SetFileChooser(nullptr); }
  FileChoices(const FileChoices&) = delete;
  FileChoices& operator=(const FileChoices&) = delete;

  void Choose(const std::vector<std::string>& paths) {
    next_.Clear();
    for (const std::string& path : paths) next_.Add(wxString::FromUTF8(path));
  }
  // File > Open of these files; true when the window took the command.
  bool Open(QuenlorFrame* frame, const std::vector<std::string>& paths) {
    Choose(paths);
    return SendMenu(frame, QuenlorFrame::ID_OPENFILEMENUITEM);
  }

 private:
  wxArrayString next_;
};

// The RGB bytes of an image.
inline std::vector<unsigned char> Pixels(const wxImage& image) {
  const unsigned char* data = image.GetData();
  return std::vector<unsigned char>(data, data + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3);
}

// The main window, destroyed at the end of the scope.
struct ScopedFrame {
  ScopedFrame() : frame(new QuenlorFrame(nullptr, wxID_ANY)) {}
  ~ScopedFrame() { DestroyFrame(frame); }
  QuenlorFrame* operator->() const { return frame; }
  QuenlorFrame* frame;
};

// Saves what the window's client area shows, for a person to look at.
inline void SaveScreenshot(wxWindow* window, const std::string& path) {
  window->Refresh();
  window->Update();
  Pump();
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  {
    wxClientDC source(window);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
  }
  ASSERT_TRUE(bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

}  // namespace frametest
