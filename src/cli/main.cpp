// quenlor-cli: denoises image files without the desktop program.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "cli/denoise.h"
#include "cli/options.h"

int main(int argc, char** argv) {
  CliOptions options;
  if (std::optional<int> exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;

  wxInitializer initializer;
  if (!initializer.IsOk()) {
    std::fprintf(stderr, "quenlor-cli: cannot initialise the image library\n");
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  return RunDenoise(options);
}
