// The work of quenlor-cli: check the files, load, filter, adjust, save.
#pragma once

#include "cli/options.h"
#include "imagefiles/bitmapfiles.h"

// Runs the chosen filter from options.inputs to options.output, with the
// toolkit's readers and writers for what FreeImage cannot read or write
// (null: none). Prints one error line on stderr and returns non-zero on
// failure, with nothing written.
int RunDenoise(const CliOptions& options, const ToolkitCodec* toolkit);
