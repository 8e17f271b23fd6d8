/*
 * Stores a filter's progress in atomics and hands the abort flag back.
 */
#include "filters/progress.h"

void ProgressSink::Report(int percent) {
  percent_.store(percent, std::memory_order_relaxed);
  OnReport(percent);
}

bool ProgressSink::IsAborted() const { return aborted_.load(std::memory_order_acquire); }

void ProgressSink::RequestAbort() { aborted_.store(true, std::memory_order_release); }

bool ProgressReporter::Update(int percent) {
  if (sink_ == nullptr) return true;
  sink_->Report(percent);
  // Read after reporting, so an abort requested inside OnReport already counts.
  return !sink_->IsAborted();
}
