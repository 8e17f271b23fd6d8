#include "filters/filterallfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <utility>

#include "filters/bitmapfilter.h"
#include "filters/planeset.h"
#include "filters/standardfilter.h"
#include "imagefiles/bitmapfiles.h"
#include "imagefiles/toolkitfiles.h"

namespace {

// The highest number tried for a free name before giving up.
constexpr int kMaxNameNumber = 9999;

// Shows a filter's 0..100 as a share [from, to] of the parent's bar. It
// keeps its own abort flag, which nothing sets: the user's Cancel reaches
// the run between files only.
class FileShareSink : public ProgressSink {
 public:
  FileShareSink(ProgressSink& parent, int from, int to) : parent_(parent), from_(from), to_(to) {}
  void Report(int percent) override {
    ProgressSink::Report(percent);
    const long long span = static_cast<long long>(to_) - from_;
    parent_.Report(from_ + static_cast<int>(span * std::clamp(percent, 0, 100) / 100));
  }

 private:
  ProgressSink& parent_;
  int from_;
  int to_;
};

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// A file's pixels as a standard bitmap, or null and why it cannot be read.
struct LoadedFile {
  OwnedBitmap bitmap;
  ReadOutcome read;
};

LoadedFile LoadFile(const std::string& path) {
  LoadedFile loaded;
  loaded.bitmap = LoadStandardBitmap(path.c_str(), &InProcessToolkitCodec(), &loaded.read);
  return loaded;
}

// Decodes the next file on another thread while the current one is
// filtered and saved: a decode keeps one core busy, and the encode and the
// write of the current file leave the others idle. A file that could not be
// read that early (one that appeared only meanwhile, say) is read again at
// its turn.
class FileAhead {
 public:
  ~FileAhead() { Drop(); }

  void Start(const std::string& path) {
    Drop();
    try {
      pending_ = std::async(std::launch::async, LoadFile, path);
    } catch (const std::exception&) {
      // No thread to spare: the file is read at its turn.
    }
  }

  // The file at path, read ahead when it was, else now.
  LoadedFile Take(const std::string& path) {
    LoadedFile loaded;
    if (pending_.valid()) {
      try {
        loaded = pending_.get();
      } catch (...) {
        // Memory ran out on the other thread: try once more here.
      }
    }
    return loaded.bitmap ? std::move(loaded) : LoadFile(path);
  }

 private:
  // A decode under way cannot be stopped; its result is thrown away.
  void Drop() {
    if (!pending_.valid()) return;
    try {
      pending_.get();
    } catch (...) {
      // Nobody wants the file any more.
    }
  }

  std::future<LoadedFile> pending_;
};

bool FilterOneFile(OwnedBitmap bitmap, const std::string& source, const FilterSettings& settings,
                   ProgressSink& share, std::unique_ptr<PlaneSet>& planes, std::string* written) {
  if (!bitmap) return false;
  const std::size_t count = PixelCount(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()));
  // The Standard Filter's planes serve every file of the run, so that only
  // a larger file meets fresh memory.
  const bool standardOnCpu = settings.filterType == FilterType::Standard && !StandardFilter::WillRunOnGpu();
  if (standardOnCpu && (!planes || planes->count() < count)) {
    planes.reset();
    planes = PlaneSet::Allocate(count);
  }
  ProgressReporter reporter(&share);
  if (!FilterBitmapPixels(bitmap.get(), settings.filterType, settings, &reporter, planes.get())) return false;
  const std::string target = FilteredFileName(source);
  if (target.empty() || !SaveStandardBitmap(bitmap.get(), target.c_str(), kFilteredCopyQuality,
                                            QualityScope::EveryFormat, &InProcessToolkitCodec())) {
    return false;
  }
  *written = target;
  return true;
}

}  // namespace

std::string FilteredFileName(const std::string& source) {
  const std::size_t slash = source.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = source.rfind('.');
  // A dot that starts the name (".hidden") or sits in a folder name is no
  // extension.
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  const std::string stem = hasExtension ? source.substr(0, dot) : source;
  std::string candidate = stem + "_filtered.jpg";
  for (int number = 2; Exists(candidate); ++number) {
    if (number > kMaxNameNumber) return std::string();
    candidate = stem + "_" + std::to_string(number) + "_filtered.jpg";
  }
  return candidate;
}

FilterAllFilesSummary FilterAllFiles(const std::vector<std::string>& paths, const FilterSettings& settings,
                                     ProgressSink& sink) {
  FilterAllFilesSummary summary;
  ProgressReporter reporter(&sink);
  const std::size_t count = paths.size();
  FileAhead ahead;
  std::unique_ptr<PlaneSet> planes;
  for (std::size_t i = 0; i < count; ++i) {
    if (!reporter.Update(static_cast<int>(i * 100 / count + 1))) {
      summary.cancelled = true;
      break;
    }
    if (settings.filterType == FilterType::Stack) {
      summary.failed.push_back(i);
      summary.failedReads.emplace_back();
      continue;
    }
    // With more than 100 files a file's share can be empty; never let the
    // bar run backwards.
    const int from = static_cast<int>(i * 100 / count + 1);
    FileShareSink share(sink, from, std::max(from, static_cast<int>((i + 1) * 100 / count)));
    std::string written;
    bool ok = false;
    ReadOutcome read;
    try {
      LoadedFile loaded = ahead.Take(paths[i]);
      read = loaded.read;
      if (i + 1 < count) ahead.Start(paths[i + 1]);
      ok = FilterOneFile(std::move(loaded.bitmap), paths[i], settings, share, planes, &written);
    } catch (...) {
      ok = false;  // memory ran out in a library: count the file, go on
    }
    if (ok) {
      summary.written.push_back(written);
    } else {
      summary.failed.push_back(i);
      summary.failedReads.push_back(read);
    }
  }
  sink.Report(100);
  return summary;
}
