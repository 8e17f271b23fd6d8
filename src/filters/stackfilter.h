// The Stack Filter: the per-pixel mean of a series of photographs of one
// scene, taken with the same framing and size. Averaging n exposures divides
// the noise's standard deviation by sqrt(n).
//
// The files are read one at a time into a single 32-bit sum per sample, so
// memory holds one decoded image and the sums, however long the series (up
// to sixteen million images, where the sums of 255s would overflow). Each
// image is converted to standard RGB first, so greyscale, palettised and
// 16-bit files average with the others.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "filters/buffers.h"
#include "filters/progress.h"
#include "imagefiles/readoutcome.h"

enum class StackOutcome {
  Averaged,        // pixels holds the mean
  NoImages,        // the list was empty; nothing was written
  UnreadableFile,  // file fileIndex could not be read as an image
  SizeMismatch,    // file fileIndex is fileWidth x fileHeight, not width x height
  OutOfMemory,     // the sums or a decoded image did not fit in memory
};

struct StackResult {
  StackOutcome outcome = StackOutcome::NoImages;
  // width*height*3 bytes, rows top to bottom; null unless Averaged.
  RgbBuffer pixels;
  // The size of the first image, which every other image must share (0 when
  // the first image could not be read).
  unsigned width = 0;
  unsigned height = 0;
  // The index into the list of the file that failed or did not match.
  std::size_t fileIndex = 0;
  // That file's size, for SizeMismatch.
  unsigned fileWidth = 0;
  unsigned fileHeight = 0;
  // What reading that file found, for UnreadableFile (EndsEarly: it is
  // damaged) and OutOfMemory.
  ReadOutcome read;

  bool Succeeded() const { return outcome == StackOutcome::Averaged; }
};

// Averages the image files at paths (narrow strings as the file system
// takes them, see imagefiles/filepath.h) in list order. Each mean drops its
// fraction: (10, 20, 30) and (11, 21, 32) give (10, 20, 31). A list of one
// file gives a copy of it.
// Reports 0..99 once per output row while the means are formed, then 100,
// which is also the only report when the run fails or the list is empty.
// The answers of reporter (may be null) are ignored: a started run goes to
// its end. The first file that fails or has another size ends the run.
// No exception leaves it.
StackResult StackImageFiles(const std::vector<std::string>& paths, ProgressReporter* reporter);

// The size of the image that StackImageFiles makes of a list whose first
// file is path: that file's size as the run will decode it. False when the
// file cannot be read. Only the header is read, except for camera RAW
// files, whose developed picture may be turned against the sensor's size.
bool ReadStackImageSize(const std::string& path, unsigned* width, unsigned* height);

// A one-line English description of a failed result for logs and the
// command line, naming the file at result.fileIndex of paths; a damaged
// file is told in the sentence of DescribeReadFailure.
std::string DescribeStackFailure(const StackResult& result, const std::vector<std::string>& paths);
