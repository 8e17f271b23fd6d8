// A camera frame as a toolkit image.
#pragma once

#include <memory>

#include <opencv2/core/mat.hpp>
#include <wx/image.h>

// A new image of the frame: OpenCV's blue, green, red samples become the
// toolkit's red, green, blue, and whatever padding ends each stored row is
// left out, so the image has exactly the frame's width and height. Null for
// an empty frame, for any type other than 8-bit three-channel (reading three
// bytes per pixel of another type would run past its rows), and when memory
// runs out.
std::unique_ptr<wxImage> BgrMatToWxImage(const cv::Mat& frame);
