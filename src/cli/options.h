// Command-line options of quenlor-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "filters/filtersettings.h"

struct CliOptions {
  FilterType filter = FilterType::Standard;
  std::vector<std::string> inputs;  // one, or several for the Stack Filter
  std::string output;
  // Every filter parameter and colour adjustment, as the desktop program's
  // controls would set them.
  FilterSettings settings;
  int quality = 90;  // JPEG quality of the output
  bool quiet = false;
};

// Parses the command line into options. When parsing ends the program
// (--help, a bad option or value) it prints the help or one error line and
// returns the exit code; otherwise nullopt.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options);
