// The work of quenlor-cli: check the files, load, filter, adjust, save.
#pragma once

#include "cli/options.h"

// Runs the chosen filter from options.inputs to options.output. Prints one
// error line on stderr and returns non-zero on failure, with nothing written.
int RunDenoise(const CliOptions& options);
