// The Open dialog reads no file while the user highlights it: GTK's preview
// would decode the highlighted file whole on the GUI thread, past the
// program's checks of image files, and a FIFO named like a photo would make
// it wait for good.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/timer.h>

#include "framefixture.h"
#include "support/fiforeleaser.h"

namespace {

TEST(OpenDialogTest, HighlightingAFifoNamedLikeAPhotoLeavesTheDialogAnswering) {
  frametest::FreshWorkingDirectory directory;
  frametest::ScopedFrame frame;
  frame->Show();
  frametest::Pump();
  const std::string folder = directory.File("zdjęcia");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string fifo = folder + "/fifo.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testsupport::FifoReleaser releaser(fifo);

  wxFileDialog& dialog = *frame->OpenFileDialog;
  dialog.SetDirectory(wxString::FromUTF8(folder));
  // The dialog is told to highlight the FIFO once it is on screen, then
  // left alone for a second, in which the releaser would let a reader that
  // waits on the FIFO go; then it is closed, with the FIFO still highlighted.
  std::string highlighted;
  int ticksSinceHighlight = -1;
  wxTimer poll;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (ticksSinceHighlight < 0) {
      if (!dialog.IsShownOnScreen()) return;
      dialog.SetPath(wxString::FromUTF8(fifo));
      ticksSinceHighlight = 0;
    } else if (++ticksSinceHighlight > 150) {
      poll.Stop();
      wxArrayString paths;
      dialog.GetPaths(paths);
      if (!paths.empty()) highlighted = paths[0].utf8_string();
      dialog.EndModal(wxID_CANCEL);
    }
  });
  poll.Start(20);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  poll.Stop();

  EXPECT_EQ(highlighted, fifo) << "the FIFO was never highlighted";
  EXPECT_FALSE(releaser.released()) << "the GUI thread waited on the highlighted FIFO";
}

}  // namespace
