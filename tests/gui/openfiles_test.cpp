/*
 * Runs OpenFilesWithProgress on small PNG files it writes itself and checks the three things that
 * call leaves behind: the grid's rows, the counts reported to the link, and, if asked for, the
 * first photograph in full. A RecordingLink stands between test and run: it keeps the reports and,
 * given a number, cancels at that report. The fixture's grid starts with no rows and two columns,
 * the thumbnail in column 0 and the path in column 1. Rows pile up from run to run, so a test that
 * opens files twice empties the grid in between.
 */
#include <gtest/gtest.h>
#include <wx/grid.h>

#include <cstring>
#include <string>
#include <vector>

#include "filters/ui/workerruns.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "imagefiles/ui/photoforview.h"
#include "support/guitestsupport.h"
#include "support/recordinglink.h"
#include "support/testsupport.h"

using guitest::RecordingLink;

namespace {

class OpenFilesTest : public ::testing::Test {
 protected:
  // The frame is the grid's parent and destroys it, so grid_ is a plain pointer, and frame_ must
  // be declared before it.
  OpenFilesTest() : grid_(new wxGrid(frame_.get(), wxID_ANY)) { grid_->CreateGrid(0, 2); }

  // n image files of different sizes; file i is (20 + 10 i) x 30.
  wxArrayString MakeFiles(int n) {
    wxArrayString paths;
    for (int i = 0; i < n; ++i) {
      wxImage image(20 + 10 * i, 30, true);
      const std::string path = dir_.File("image" + std::to_string(i) + ".png");
      EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
      paths.Add(wxString::FromUTF8(path));
    }
    return paths;
  }

  std::vector<wxString> PathColumn() const {
    std::vector<wxString> cells;
    for (int row = 0; row < grid_->GetNumberRows(); ++row) cells.push_back(grid_->GetCellValue(row, 1));
    return cells;
  }

  testsupport::TempDir dir_;
  guitest::ShownFrame frame_;
  wxGrid* grid_;
};

}  // namespace

TEST_F(OpenFilesTest, ThreeFilesGiveThreeRowsInOrderAndReportsOneTwoThreeThree) {
  const wxArrayString paths = MakeFiles(3);
  RecordingLink link;
  const WorkerRun run = OpenFilesWithProgress(frame_.get(), grid_, paths, link);
  EXPECT_TRUE(run.started);
  EXPECT_FALSE(run.cancelled);
  // Every row is in the grid as soon as the run returns.
  ASSERT_EQ(grid_->GetNumberRows(), 3);
  EXPECT_EQ(PathColumn(), (std::vector<wxString>{paths[0], paths[1], paths[2]}));
  // 20 x 30 is portrait, 30 x 30 square, 40 x 30 landscape.
  const wxSize boxes[] = {wxSize(26, 40), wxSize(100, 100), wxSize(100, 75)};
  // The portrait is 40 high, and 40 * 20 / 30 = 26.67 is cut to 26; the landscape is 100 wide and
  // 100 * 30 / 40 = 75 high.
  for (int row = 0; row < 3; ++row) {
    wxGridCellRenderer* renderer = grid_->GetCellRenderer(row, 0);
    auto* image = dynamic_cast<ImageCellRenderer*>(renderer);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBitmap().GetSize(), boxes[row]) << row;
    // GetCellRenderer hands out a counted reference, which the caller has to give back.
    renderer->DecRef();
  }
  // One report comes per file, then a closing one with the total, hence the second 3.
  EXPECT_EQ(link.reports(), (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(guitest::FindProgressDialog(), nullptr);
  EXPECT_TRUE(frame_->IsEnabled());
}

TEST_F(OpenFilesTest, CancelAtTheSecondOfFiveFilesKeepsTwoRows) {
  const wxArrayString paths = MakeFiles(5);
  RecordingLink link(2);
  OpenFilesWithProgress(frame_.get(), grid_, paths, link);
  EXPECT_EQ(PathColumn(), (std::vector<wxString>{paths[0], paths[1]}));
  // The closing report carries the number of files asked for, 5, and not the 2 that were opened.
  EXPECT_EQ(link.reports(), (std::vector<int>{1, 2, 5}));
}

TEST_F(OpenFilesTest, AnUnreadableFileStillGetsARowAndNoPathsGiveNone) {
  wxArrayString paths = MakeFiles(1);
  paths.Add(wxString::FromUTF8(dir_.File("missing.jpg")));
  RecordingLink link;
  OpenFilesWithProgress(frame_.get(), grid_, paths, link);
  ASSERT_EQ(grid_->GetNumberRows(), 2);
  EXPECT_EQ(grid_->GetCellValue(1, 1), paths[1]);

  // The second run must start from an empty grid, or the rows of the first would be counted with
  // it.
  grid_->DeleteRows(0, 2);
  RecordingLink none;
  const WorkerRun run = OpenFilesWithProgress(frame_.get(), grid_, wxArrayString(), none);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(grid_->GetNumberRows(), 0);
  // No file is reported, but the closing report still comes, with a total of 0.
  EXPECT_EQ(none.reports(), std::vector<int>{0});
}

TEST_F(OpenFilesTest, TheFirstFileIsReadWholeForTheViewAlsoWhenCancelledThere) {
  const wxArrayString paths = MakeFiles(3);
  RecordingLink link(1);
  PhotoForView first;
  first.original = wxImage(7, 7, true);  // the photo shown before, let go by the worker
  OpenFilesWithProgress(frame_.get(), grid_, paths, link, &first);
  EXPECT_EQ(PathColumn(), std::vector<wxString>{paths[0]});
  EXPECT_EQ(link.reports(), (std::vector<int>{1, 3}));
  ASSERT_NE(first.holder, nullptr);
  ASSERT_TRUE(first.holder->GetImage()->IsOk());
  EXPECT_EQ(first.holder->GetImage()->GetSize(), wxSize(20, 30));
  EXPECT_FALSE(first.outcome.Failed());
  // The compare view's original: the same pixels, in memory of its own.
  ASSERT_TRUE(first.original.IsOk());
  EXPECT_EQ(first.original.GetSize(), wxSize(20, 30));
  EXPECT_NE(first.original.GetData(), first.holder->GetImage()->GetData());
  // Three bytes a pixel, so 1800 bytes are compared.
  EXPECT_EQ(std::memcmp(first.original.GetData(), first.holder->GetImage()->GetData(), 20 * 30 * 3), 0);

  // A first file that cannot be read says why.
  grid_->DeleteRows(0, grid_->GetNumberRows());
  wxArrayString missing;
  missing.Add(wxString::FromUTF8(dir_.File("missing.jpg")));
  // The same PhotoForView goes in again, still filled by the run before: the failed read must
  // replace its image, outcome and original, not leave the old photograph there.
  OpenFilesWithProgress(frame_.get(), grid_, missing, &first);
  EXPECT_EQ(grid_->GetNumberRows(), 1);
  ASSERT_NE(first.holder, nullptr);
  EXPECT_FALSE(first.holder->GetImage()->IsOk());
  EXPECT_EQ(first.outcome.failure, ReadFailure::Missing);
  EXPECT_FALSE(first.original.IsOk());
}
