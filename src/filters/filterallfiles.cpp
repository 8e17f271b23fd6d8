#include "filters/filterallfiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <wx/image.h>

#include "filters/filterjobs.h"
#include "imagefiles/imagedata.h"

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

bool FilterOneFile(const std::string& source, const FilterSettings& settings, ProgressSink& share,
                   std::string* written) {
  std::unique_ptr<ImageData> holder = LoadImageFile(source.c_str());
  if (!holder || holder->GetImage() == nullptr || !holder->GetImage()->IsOk()) return false;
  wxImage& image = *holder->GetImage();
  const unsigned width = static_cast<unsigned>(image.GetWidth());
  const unsigned height = static_cast<unsigned>(image.GetHeight());
  ProgressReporter reporter(&share);
  RgbBuffer result = FilterAndAdjust(settings.filterType, image.GetData(), width, height, settings, &reporter);
  if (!result) return false;
  std::memcpy(image.GetData(), result.get(), PixelCount(width, height) * 3);
  result.reset();
  const std::string target = FilteredFileName(source);
  if (target.empty() || !SaveImageFile(holder.get(), target.c_str(), kFilteredCopyQuality)) return false;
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
  for (std::size_t i = 0; i < count; ++i) {
    if (!reporter.Update(static_cast<int>(i * 100 / count + 1))) {
      summary.cancelled = true;
      break;
    }
    if (settings.filterType == FilterType::Stack) {
      summary.failed.push_back(i);
      continue;
    }
    // With more than 100 files a file's share can be empty; never let the
    // bar run backwards.
    const int from = static_cast<int>(i * 100 / count + 1);
    FileShareSink share(sink, from, std::max(from, static_cast<int>((i + 1) * 100 / count)));
    std::string written;
    bool ok = false;
    try {
      ok = FilterOneFile(paths[i], settings, share, &written);
    } catch (...) {
      ok = false;  // memory ran out in a library: count the file, go on
    }
    if (ok) {
      summary.written.push_back(written);
    } else {
      summary.failed.push_back(i);
    }
  }
  sink.Report(100);
  return summary;
}
