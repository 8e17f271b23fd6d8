// Progress shown on the terminal: a bar redrawn in place when stderr is a
// terminal, plain lines otherwise (logs, pipes).
#pragma once

#include <string>

#include "filters/progress.h"

class TerminalProgressSink : public ProgressSink {
 public:
  TerminalProgressSink(std::string label, bool quiet);
  ~TerminalProgressSink() override;

  // Ends the bar's line.
  void Finish();

 protected:
  void OnReport(int percent) override;

 private:
  std::string label_;
  bool quiet_;
  bool interactive_;
  int lastShown_ = -1;
  bool finished_ = false;
};
