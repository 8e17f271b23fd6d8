// Progress reporting that works across threads and without a display.
//
// A running filter calls ProgressReporter::Update(percent); the reporter
// forwards to a ProgressSink, whose percent and abort flag are atomics, so a
// worker thread may report while another thread (the GUI thread pumping a
// progress dialog, a terminal bar, a test) reads them and requests an abort.
// A sink never touches a window itself.
#pragma once

#include <atomic>

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;

  // Reporting side (the thread that runs the filter).
  virtual void Report(int percent);
  virtual bool IsAborted() const;

  // Observing side (any thread).
  int Percent() const { return percent_.load(std::memory_order_relaxed); }
  virtual void RequestAbort();

 protected:
  // Called after every Report on the reporting thread; observers that need
  // to see each value (a terminal bar, a test) override it.
  virtual void OnReport(int /*percent*/) {}

 private:
  std::atomic<int> percent_{0};
  std::atomic<bool> aborted_{false};
};

// The narrow channel that the filters see: one percentage in, "may I go on?"
// out. It does not own its sink.
class ProgressReporter {
 public:
  explicit ProgressReporter(ProgressSink* sink) : sink_(sink) {}

  // Shows percent (0..100); false once the user has asked to abort.
  bool Update(int percent);

 private:
  ProgressSink* sink_;
};
