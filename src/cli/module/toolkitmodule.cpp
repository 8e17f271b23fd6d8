// The toolkit's image readers and writers as a module that quenlor-cli
// loads only when a file needs them (see toolkitondemand.h): the window
// toolkit's libraries take longer to load than a photograph to decode, and
// most files never need them.
#include <wx/image.h>

#include "imagefiles/toolkitfiles.h"

extern "C" __attribute__((visibility("default"))) const ToolkitCodec* QuenlorToolkitCodec() {
  // The tool has set up the toolkit's base; its readers and writers are
  // registered here, once.
  static const bool registered = [] {
    wxInitAllImageHandlers();
    return true;
  }();
  (void)registered;
  return &InProcessToolkitCodec();
}
