// "Filter all images": every open image file through the selected filter
// and the colour adjustments, each result saved as a new JPEG file next to
// its source. No window is involved: progress and cancel go through a sink.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "filters/filtersettings.h"
#include "filters/progress.h"
#include "imagefiles/readoutcome.h"

// The JPEG quality of the filtered copies (the preset of "Save As").
constexpr int kFilteredCopyQuality = 90;

struct FilterAllFilesSummary {
  std::vector<std::string> written;        // the files written, in list order
  std::vector<std::size_t> failed;         // indices of files not loaded, filtered or saved
  std::vector<ReadOutcome> failedReads;    // for each of failed, what reading the file found (None: it was read)
  bool cancelled = false;                  // the user stopped the run between files
};

// The name of the filtered copy of source: the path without its extension,
// then "_filtered.jpg" (photo.png gives photo_filtered.jpg). When a file of
// that name exists, "_2_filtered.jpg", "_3_filtered.jpg" and so on: an
// existing file is never replaced. Empty when no free name is found.
std::string FilteredFileName(const std::string& source);

// Filters the files at paths (narrow strings as the file system takes
// them) in order with the filter of settings.filterType; the Stack type has
// no single-image filter here and fails every file. Before file i of n it
// reports i*100/n + 1 and stops when the user has cancelled; inside the file
// the filter's own reports are scaled into the file's share of the bar and
// cannot stop it, so a file once started is always finished and never
// written half filtered. A file that cannot be loaded, filtered or saved is
// skipped and counted. Ends with a report of 100. No exception leaves it.
FilterAllFilesSummary FilterAllFiles(const std::vector<std::string>& paths, const FilterSettings& settings,
                                     ProgressSink& sink);
