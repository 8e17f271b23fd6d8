// One open camera and the frames it hands out.
//
// Cameras are opened through OpenCV's V4L2 back end only: the default order
// tries GStreamer first, which takes more than a second to find that there
// is no camera and prints its own warnings. OpenCV's log messages about a
// missing or failing camera are kept out of the user's terminal.
//
// How a device number becomes an open capture is a function the owner can
// give: the program always uses OpenCameraDevice, and tests give one that
// opens a video or image sequence, so that the capture and conversion code
// runs on frames they know.
#pragma once

#include <functional>
#include <memory>

#include <opencv2/core/mat.hpp>

namespace cv {
class VideoCapture;
}

// Opens deviceIndex into capture; true when capture is then open.
using CaptureOpener = std::function<bool(cv::VideoCapture& capture, int deviceIndex)>;

// The camera /dev/video<deviceIndex>, through V4L2.
bool OpenCameraDevice(cv::VideoCapture& capture, int deviceIndex);

class CameraCapture {
 public:
  explicit CameraCapture(CaptureOpener opener = OpenCameraDevice);
  ~CameraCapture();
  CameraCapture(const CameraCapture&) = delete;
  CameraCapture& operator=(const CameraCapture&) = delete;

  // Opens the camera when none is open yet; true when one is open
  // afterwards. A wrapper that has a camera keeps it and opens no other.
  bool Open(int deviceIndex);
  bool IsOpen() const { return capture_ != nullptr; }
  // The next frame, or null without a camera or when it delivered none.
  // The frame belongs to the wrapper and is valid until the next query or
  // the release.
  const cv::Mat* QueryFrame();
  // Closes the camera; the wrapper may open one again.
  void Release();

 private:
  CaptureOpener opener_;
  std::unique_ptr<cv::VideoCapture> capture_;
  cv::Mat frame_;
};
