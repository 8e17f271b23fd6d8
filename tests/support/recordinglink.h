// A worker link that records what the worker reports, for the window tests
// (header only).
#pragma once

#include <wx/thread.h>

#include <functional>
#include <mutex>
#include <vector>

#include "filters/handover.h"

namespace guitest {

class RecordingLink : public WorkerLink {
 public:
  // abortAtCall: answer "abort" from that report on (1-based; 0: never).
  // onReport runs on the worker thread after each report is recorded.
  explicit RecordingLink(int abortAtCall = 0, std::function<void(RecordingLink&, int call)> onReport = {})
      : abortAtCall_(abortAtCall), onReport_(std::move(onReport)) {}

  std::vector<int> reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 protected:
  void OnReport(int percent) override {
    int call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(percent);
      call = static_cast<int>(reports_.size());
    }
    if (abortAtCall_ > 0 && call >= abortAtCall_) RequestAbort();
    if (onReport_) onReport_(*this, call);
  }

 private:
  int abortAtCall_;
  std::function<void(RecordingLink&, int)> onReport_;
  mutable std::mutex mutex_;
  std::vector<int> reports_;
};

}  // namespace guitest
