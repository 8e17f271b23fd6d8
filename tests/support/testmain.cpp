// main() of the headless tests: wxWidgets' base is initialised (wxImage and
// its handlers need it), but no display is opened.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer initializer(argc, argv);
  if (!initializer.IsOk()) {
    fprintf(stderr, "wxWidgets could not be initialised\n");
    return 2;
  }
  // Log messages go to stderr, never to a dialog.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  return RUN_ALL_TESTS();
}
