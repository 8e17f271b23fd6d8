#include "camera/cameracapture.h"

#include <utility>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>

namespace {

// OpenCV logs a camera that cannot be opened or read as a warning on
// stderr. The dialog answers those cases itself, quietly, so OpenCV says
// nothing while it opens, reads or closes a capture.
class QuietOpenCvLog {
 public:
  QuietOpenCvLog()
      : previous_(cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT)) {}
  ~QuietOpenCvLog() { cv::utils::logging::setLogLevel(previous_); }
  QuietOpenCvLog(const QuietOpenCvLog&) = delete;
  QuietOpenCvLog& operator=(const QuietOpenCvLog&) = delete;

 private:
  cv::utils::logging::LogLevel previous_;
};

}  // namespace

bool OpenCameraDevice(cv::VideoCapture& capture, int deviceIndex) {
  return capture.open(deviceIndex, cv::CAP_V4L2);
}

CameraCapture::CameraCapture(CaptureOpener opener) : opener_(std::move(opener)) {}

CameraCapture::~CameraCapture() { Release(); }

bool CameraCapture::Open(int deviceIndex) {
  if (capture_ != nullptr) {
    return true;
  }
  if (!opener_) {
    return false;
  }
  QuietOpenCvLog quiet;
  auto capture = std::make_unique<cv::VideoCapture>();
  try {
    if (!opener_(*capture, deviceIndex) || !capture->isOpened()) {
      return false;
    }
  } catch (const cv::Exception&) {
    return false;
  }
  capture_ = std::move(capture);
  return true;
}

const cv::Mat* CameraCapture::QueryFrame() {
  if (capture_ == nullptr) {
    return nullptr;
  }
  QuietOpenCvLog quiet;
  try {
    if (!capture_->read(frame_) || frame_.empty()) {
      return nullptr;
    }
  } catch (const cv::Exception&) {
    return nullptr;
  }
  return &frame_;
}

void CameraCapture::Release() {
  if (capture_ == nullptr) {
    return;
  }
  QuietOpenCvLog quiet;
  try {
    capture_->release();
  } catch (const cv::Exception&) {
    // The device is gone either way; nothing is left to close.
  }
  capture_.reset();
  frame_.release();
}
