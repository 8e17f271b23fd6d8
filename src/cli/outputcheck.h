// The output's side of quenlor-cli's checks: an output that cannot be
// written is refused before any input is decoded, with the one cause.
#pragma once

#include <string>

#include "imagefiles/bitmapfiles.h"

// Whether a filtered image can be written to output: a writer for its name
// (FreeImage's, or with toolkit the toolkit's fallback for the name) and a
// folder that takes the new file. Prints the one error line when not.
bool CheckOutputCanBeWritten(const std::string& output, const ToolkitCodec* toolkit);

// The cause of a write that failed although the checks above passed, from
// errno as the write left it: a full disk, a file-size limit, an I/O error.
std::string DescribeFailedWrite(int error);
