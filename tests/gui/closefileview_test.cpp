// File > Close File as the screen shows it: with "preview" ticked, whose
// square follows the mouse and stops the view from erasing its background,
// Close leaves no pixel of the closed photo or of the square behind. The
// view shows the next open photo, and after the last one an empty view.
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "imageviewfixture.h"
#include "photoframefixture.h"

namespace {

using frametest::SendMenu;

// The first pixel of screen that differs from colour, or "" for none.
std::string FirstPixelNotOf(const wxImage& screen, const wxColour& colour) {
  for (int y = 0; y < screen.GetHeight(); ++y) {
    for (int x = 0; x < screen.GetWidth(); ++x) {
      const viewtest::Rgb shown = viewtest::PixelOf(screen, x, y);
      if (!(shown == viewtest::Rgb{colour.Red(), colour.Green(), colour.Blue()})) {
        return "(" + std::to_string(x) + "," + std::to_string(y) + ") shows " +
               viewtest::Describe(shown);
      }
    }
  }
  return "";
}

class CloseFileViewTest : public frametest::PhotoFrameTest {
 protected:
  // Two photos of today's size that differ everywhere, the flower and the
  // flower mirrored, zoomed out until the whole photo is in sight: no
  // scroll bar then comes or goes on Close, whose changes would repaint the
  // view whatever Close did.
  void OpenTwoPhotos() {
    wxImage photo = viewtest::StretchedFlower(6000, 4000);
    photo.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    ASSERT_TRUE(photo.SaveFile(first, wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(photo.Mirror().SaveFile(second, wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(files.Open(frame.frame, {first, second}));
    ASSERT_NE(frame->displayedImage, nullptr);
    viewtest::ReleaseZoom(frame.frame, 5);
  }

  // "preview" ticked on the "Filter Settings" page, and the mouse over the
  // photo, so that the square's frame is drawn there.
  void PreviewUnderTheMouse() {
    frame->Notebook->SetSelection(3);
    frame->PreviewCheckBox->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, frame->PreviewCheckBox->GetId());
    tick.SetEventObject(frame->PreviewCheckBox);
    tick.SetInt(1);
    frame->PreviewCheckBox->GetEventHandler()->ProcessEvent(tick);
    viewtest::Mouse(frame.frame, wxEVT_MOTION, 150, 150);
  }

  const std::string first = directory.File("a-24mp.jpg");
  const std::string second = directory.File("b-24mp.jpg");
};

TEST_F(CloseFileViewTest, CloseWithThePreviewTickedShowsTheNextPhotoThenAnEmptyView) {
  OpenTwoPhotos();
  PreviewUnderTheMouse();
  const wxImage closedPhoto = viewtest::Screen(frame.frame);

  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->currentPath, wxString::FromUTF8(second));
  ASSERT_NE(frame->displayedImage, nullptr);
  EXPECT_EQ(frame->displayedImage->GetSize(), wxSize(6000, 4000));
  EXPECT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
  EXPECT_EQ(frame->selectedRow, 0);
  const wxImage afterClose = viewtest::ShownNow(frame.frame);
  // What the view paints when asked is what it showed by itself: nothing
  // of the closed photo stayed.
  const wxImage painted = viewtest::Screen(frame.frame);
  EXPECT_TRUE(frametest::Pixels(afterClose) == frametest::Pixels(painted))
      << "the screen still shows what the view no longer paints";
  EXPECT_FALSE(frametest::Pixels(painted) == frametest::Pixels(closedPhoto))
      << "the next photo is not shown";

  ASSERT_TRUE(SendMenu(frame.frame, QuenlorFrame::ID_CLOSEFILEMENUITEM));
  EXPECT_EQ(frame->displayedImage, nullptr);
  EXPECT_FALSE(frame->PreviewCheckBox->GetValue());
  const wxColour background = frame->ImageScrolledWindow->GetBackgroundColour();
  EXPECT_EQ(FirstPixelNotOf(viewtest::ShownNow(frame.frame), background), "")
      << "the empty view still shows the closed photo";
}

}  // namespace
