// A photo read whole for the image view, away from the GUI thread.
//
// Decoding a photo of today's cameras and copying its pixels takes seconds
// at 24 to 40 megapixels; done on the GUI thread it would freeze the
// window. A worker makes everything the view needs here, and the GUI thread
// only takes it over. Nothing here touches a window.
#pragma once

#include <wx/image.h>

#include <memory>
#include <string>

#include "imagefiles/imagedata.h"
#include "imagefiles/readoutcome.h"

struct PhotoForView {
  // The holder of the file's image (not valid when the file cannot be
  // read); null only when memory ran out.
  std::unique_ptr<ImageData> holder;
  // A copy of the holder's image as read, which the compare view shows
  // beside the filtered one; not valid when the holder's image is not.
  wxImage original;
  // Why the holder's image is not valid, for the GUI thread to word.
  ReadOutcome outcome;
};

// Reads the file at fileName (as the file system takes it) for the view.
// Any thread; the result belongs to the caller, who hands it to the GUI
// thread only once the reading thread is done with it.
PhotoForView ReadPhotoForView(const std::string& fileName);
