// The toolkit's readers and writers for quenlor-cli, loaded on first use.
//
// They live in a module beside the tool (quenlor-cli-toolkit.so), because
// linking the window toolkit into the tool would load its graphical
// libraries at every start, which costs more than decoding a photograph,
// while only files that FreeImage cannot read or write (cursors, a few
// writers) need it.
#pragma once

#include "imagefiles/bitmapfiles.h"

// The file name of the module, which sits in the tool's own folder.
constexpr const char* kToolkitModuleName = "quenlor-cli-toolkit.so";

// A codec whose first read or write loads the module. When it cannot be
// loaded, that read or write fails after one line on stderr that names the
// module and the reason.
const ToolkitCodec& ToolkitCodecOnDemand();
