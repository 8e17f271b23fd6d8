/*
 * Turns percentages into a redrawn bar or sparse log lines, with lastShown_ holding back reports
 * that would add nothing, and ends the bar's line once, at the latest in the destructor.
 */
#include "cli/terminalprogress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

TerminalProgressSink::TerminalProgressSink(std::string label, bool quiet)
    : label_(std::move(label)), quiet_(quiet), interactive_(isatty(STDERR_FILENO) == 1) {}

TerminalProgressSink::~TerminalProgressSink() { Finish(); }

void TerminalProgressSink::OnReport(int percent) {
  if (quiet_) return;
  percent = std::clamp(percent, 0, 100);
  if (interactive_) {
    if (percent == lastShown_) return;
    constexpr int kWidth = 40;
    // Rounds down: 33 % gives 13 marks and 27 spaces. The literal must hold at least kWidth marks,
    // as the precision can only shorten it.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d %%", label_.c_str(), filled,
                 "########################################", kWidth - filled, "", percent);
    std::fflush(stderr);
  } else {
    // Plain lines in steps of ten, so a log gets a handful of lines.
    if (lastShown_ >= 0 && percent / 10 == lastShown_ / 10 && percent != 100) return;
    // Only a repeated 100 gets this far.
    if (percent == lastShown_) return;
    std::fprintf(stderr, "%s: %d %%\n", label_.c_str(), percent);
  }
  lastShown_ = percent;
}

void TerminalProgressSink::Finish() {
  if (finished_) return;
  finished_ = true;
  // A bar that was never drawn leaves no empty line.
  if (!quiet_ && interactive_ && lastShown_ >= 0) std::fprintf(stderr, "\n");
}
