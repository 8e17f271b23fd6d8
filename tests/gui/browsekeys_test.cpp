// Up and Down in the images grid browse the open photos, pressed through the
// X server as a keyboard would: after a click on a row has read its photo
// on a worker under a progress dialog, and after Open, "Filter image", Undo
// and Save As have held the window disabled the same way (Open and Save As
// right after their file dialog had the keyboard), the grid still has the
// keyboard, and the row shown is the grid's current row.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "frame/userprompts.h"
#include "photoframefixture.h"
#include "support/guitestsupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the toolkit's own event loop, not a yield: a command that the X
// events start from it runs its worker under a progress dialog and pumps
// events itself, which a yield inside a yield would not. action runs at the
// first tick; the loop ends once done() holds with no progress dialog up,
// or after 20 seconds. The result says whether done() held.
bool RunLoopUntil(const std::function<void()>& action, const std::function<bool()>& done) {
  wxGUIEventLoop loop;
  bool acted = false;
  bool held = false;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!acted) {
      acted = true;
      action();
      return;
    }
    held = guitest::FindProgressDialog() == nullptr && !wxIsBusy() && done();
    if (held || Clock::now() > end) {
      poll.Stop();
      loop.Exit();
    }
  });
  poll.Start(20);
  loop.Run();
  return held;
}

class BrowseKeysTest : public frametest::PhotoFrameTest {
 protected:
  BrowseKeysTest() {
    for (const std::string& path : photos) frametest::WriteFile(path, frametest::ReadFile(frametest::kOpenedPhoto));
    frame->SetSize(1200, 800);
    frametest::Pump();
  }

  // The grid's current row and the photo shown are those of row.
  bool Shows(int row) const {
    return frame->currentPath == wxString::FromUTF8(photos[row]) && frame->selectedRow == row &&
           frame->ImagesGrid->GetGridCursorRow() == row;
  }

  // A point inside the path cell of row, on the screen.
  wxPoint RowCentre(int row) const {
    wxGrid* grid = frame->ImagesGrid;
    const wxRect cell = grid->CellToRect(row, 1);
    return grid->GetGridWindow()->ClientToScreen(
        grid->CalcScrolledPosition(wxPoint(cell.GetLeft() + 20, cell.GetTop() + cell.GetHeight() / 2)));
  }

  // Clicks the path cell of row with the mouse, once the row stays put on
  // the screen: on a loaded machine the window may still be taking its
  // size when the click is due, and a click aimed from an older layout
  // lands on another row.
  void ClickRow(int row) {
    wxPoint aim = RowCentre(row);
    int unchanged = 0;
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(5); unchanged < 3 && Clock::now() < end;) {
      wxMilliSleep(20);
      wxTheApp->Yield(true);
      const wxPoint now = RowCentre(row);
      unchanged = now == aim && frame->IsShownOnScreen() ? unchanged + 1 : 0;
      aim = now;
    }
    simulator.MouseMove(aim);
    wxTheApp->Yield(true);
    simulator.MouseClick();
  }

  // Why a click on row was not taken, for a failure's message.
  std::string AfterTheClickOn(int row) const {
    const wxPoint pointer = wxGetMousePosition();
    return "the click on row " + std::to_string(row + 1) + " was not taken; shown: " +
           frame->currentPath.utf8_string() + ", grid's current row " +
           std::to_string(frame->ImagesGrid->GetGridCursorRow() + 1) + ", pointer at " + std::to_string(pointer.x) +
           "," + std::to_string(pointer.y) + ", row's centre at " + std::to_string(RowCentre(row).x) + "," +
           std::to_string(RowCentre(row).y);
  }

  // Shows the window's own file dialog as a person meets it: it takes the
  // keyboard from the images grid (without a window manager the keyboard
  // goes where the pointer is), and is closed with the pointer back over
  // the grid; paths are what the person chose in it.
  void ChooseInTheFileDialog(const std::vector<std::string>& paths) {
    SetFileChooser([this, paths](wxFileDialog& dialog) {
      const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
      const wxWindow* grid = frame->ImagesGrid->GetGridWindow();
      wxTimer poll;
      poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!dialog.IsShownOnScreen()) return;
        const bool taken = wxWindow::FindFocus() != grid;
        if (!taken && Clock::now() < end) {
          simulator.MouseMove(dialog.GetScreenRect().GetPosition() + wxPoint(200, 200));
          return;
        }
        EXPECT_TRUE(taken) << "the file dialog never took the keyboard";
        poll.Stop();
        simulator.MouseMove(RowCentre(0));
        dialog.EndModal(wxID_CANCEL);
      });
      poll.Start(20);
      dialog.ShowModal();
      wxArrayString chosen;
      for (const std::string& path : paths) chosen.Add(wxString::FromUTF8(path));
      return chosen;
    });
  }

  // Presses key (with modifiers) and waits until row is shown.
  void PressAndExpect(int key, int modifiers, int row) {
    EXPECT_TRUE(RunLoopUntil([&] { simulator.Char(key, modifiers); }, [&] { return Shows(row); }))
        << "row " << row + 1 << " is not shown after the key; shown: " << frame->currentPath.utf8_string()
        << ", grid's current row " << frame->ImagesGrid->GetGridCursorRow() + 1;
  }

  const std::string photos[3] = {directory.File("zdjęcie_1.jpg"), directory.File("zdjęcie_2.jpg"),
                                 directory.File("zdjęcie_3.jpg")};
  wxUIActionSimulator simulator;
};

TEST_F(BrowseKeysTest, DownAfterAClickOpenedARowShowsTheNextRow) {
  ASSERT_TRUE(files.Open(frame.frame, {photos[0], photos[1], photos[2]}));
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 3);

  ASSERT_TRUE(RunLoopUntil([&] { ClickRow(1); }, [&] { return Shows(1); })) << AfterTheClickOn(1);
  PressAndExpect(WXK_DOWN, wxMOD_NONE, 2);
  PressAndExpect(WXK_UP, wxMOD_NONE, 1);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(BrowseKeysTest, DownStillBrowsesAfterOpenFilterImageAndUndo) {
  ASSERT_TRUE(files.Open(frame.frame, {photos[0], photos[1], photos[2]}));
  ASSERT_TRUE(RunLoopUntil([&] { ClickRow(2); }, [&] { return Shows(2); })) << AfterTheClickOn(2);

  // Open from its key, with the grid holding the keyboard: the first photo
  // is shown, and its row is the grid's current one.
  files.Choose({photos[0], photos[1], photos[2]});
  ASSERT_TRUE(RunLoopUntil([&] { simulator.Char('o', wxMOD_CONTROL); },
                           [&] { return frame->ImagesGrid->GetNumberRows() == 3 && Shows(0); }))
      << "Ctrl-O did not open the photos";
  PressAndExpect(WXK_DOWN, wxMOD_NONE, 1);

  frametest::Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  ASSERT_TRUE(Shows(1));
  PressAndExpect(WXK_DOWN, wxMOD_NONE, 2);

  frametest::Press(frame->FilterImageButton);
  ASSERT_EQ(frame->undoHistory.Count(), 1u) << "the filter run did not succeed";
  ASSERT_TRUE(frametest::SendMenu(frame.frame, QuenlorFrame::ID_UNDOMENUITEM));
  ASSERT_FALSE(frame->undoHistory.HasItems());
  PressAndExpect(WXK_UP, wxMOD_NONE, 1);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(BrowseKeysTest, DownStillBrowsesAfterTheFileDialogsOfSaveAsAndOpenHeldTheKeyboard) {
  ASSERT_TRUE(files.Open(frame.frame, {photos[0], photos[1], photos[2]}));
  ASSERT_TRUE(RunLoopUntil([&] { ClickRow(1); }, [&] { return Shows(1); })) << AfterTheClickOn(1);

  const std::string copy = directory.File("kopia.png");
  ChooseInTheFileDialog({copy});
  ASSERT_TRUE(frametest::SendMenu(frame.frame, QuenlorFrame::ID_SAVEASMENUITEM));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Image saved successfully");
  PressAndExpect(WXK_DOWN, wxMOD_NONE, 2);

  ChooseInTheFileDialog({photos[0], photos[1], photos[2]});
  ASSERT_TRUE(RunLoopUntil([&] { simulator.Char('o', wxMOD_CONTROL); },
                           [&] { return frame->ImagesGrid->GetNumberRows() == 3 && Shows(0); }))
      << "Ctrl-O did not open the photos";
  PressAndExpect(WXK_DOWN, wxMOD_NONE, 1);
}

}  // namespace
