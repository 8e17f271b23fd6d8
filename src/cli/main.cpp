// quenlor-cli: denoises image files without the desktop program.
#include <tiffio.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "cli/denoise.h"
#include "cli/interruption.h"
#include "cli/options.h"
#include "cli/toolkitondemand.h"

int main(int argc, char** argv) {
  CliOptions options;
  if (std::optional<int> exitCode = ParseCommandLine(argc, argv, options)) return *exitCode;
  const ToolkitCodec& toolkit = ToolkitCodecOnDemand();
  EndCleanlyOnInterruption(&toolkit);

  wxInitializer initializer;
  if (!initializer.IsOk()) {
    std::fprintf(stderr, "quenlor-cli: cannot initialise the image library\n");
    return 1;
  }
  delete wxLog::SetActiveTarget(new wxLogStderr);
  // FreeImage writes TIFF files through libtiff, which prints its
  // complaints about FreeImage's EXIF fields on stderr unless handlers are
  // installed. The desktop program's toolkit routes them to its log, which
  // the image code silences; this tool loads the toolkit only when a file
  // needs it, so libtiff is silenced here.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  return RunDenoise(options, &toolkit);
}
