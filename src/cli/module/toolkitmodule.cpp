// The toolkit's image readers and writers as a module that quenlor-cli
// loads only when a file needs them (see toolkitondemand.h): the window
// toolkit's libraries take longer to load than a photograph to decode, and
// most files never need them.
#include <wx/image.h>

#include "imagefiles/toolkitfiles.h"

namespace {

// The toolkit's readers and writers, registered while the module is loaded.
// The tool set up the toolkit's base before the module's library came, so
// the toolkit's own clean-up never learns of them: they go when the module
// ends, before the toolkit's library does. The BMP reader is one of the
// toolkit's standard handlers, which only a started window toolkit
// registers by itself.
struct ImageHandlers {
  ImageHandlers() {
    wxImage::InitStandardHandlers();
    wxInitAllImageHandlers();
  }
  ~ImageHandlers() { wxImage::CleanUpHandlers(); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ToolkitCodec* QuenlorToolkitCodec() {
  static const ImageHandlers handlers;
  return &InProcessToolkitCodec();
}
