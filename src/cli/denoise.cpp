#include "cli/denoise.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/hugepageheap.h"
#include "cli/outputcheck.h"
#include "cli/terminalprogress.h"
#include "filters/bitmapfilter.h"
#include "filters/pixelrows.h"
#include "filters/planeset.h"
#include "filters/stackfilter.h"
#include "imagefiles/bitmapfiles.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/readoutcome.h"

namespace fs = std::filesystem;

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "quenlor-cli: %s\n", message.c_str()); }

// The line that says why path gave no picture. The tool's own wording,
// except for damage, which both programs tell in the same sentence.
std::string UnreadableLine(const std::string& path, const ReadOutcome& outcome,
                           const std::optional<ImageHeaderSize>& size) {
  switch (outcome.failure) {
    case ReadFailure::Missing:
      return "cannot read " + path + ": no such file";
    case ReadFailure::NotAFile:
      return "cannot read " + path + ": not a file";
    case ReadFailure::NoPermission:
      return "cannot read " + path + ": " + std::strerror(outcome.errorNumber);
    case ReadFailure::OutOfMemory:
      return "out of memory while loading " + path;
    case ReadFailure::TooLarge:
      if (size) {
        return "cannot read " + path + ": the image is too large (" + std::to_string(size->width) + "x" +
               std::to_string(size->height) + " pixels; at most " +
               std::to_string(kMaxImagePixels / 1'000'000) + " megapixels and " +
               std::to_string(kMaxImageSide) + " pixels a side)";
      }
      break;
    case ReadFailure::EndsEarly:
    case ReadFailure::Corrupt:
      return DescribeReadFailure(outcome, wxString::FromUTF8(path)).utf8_string();
    case ReadFailure::None:
    case ReadFailure::NotAnImage:
      break;
  }
  return "cannot read " + path + ": not an image file in a format that can be read";
}

// A readable regular file, or an error line.
bool CheckReadable(const std::string& path) {
  const ReadOutcome outcome = CheckFileIsReadable(path.c_str());
  if (!outcome.Failed()) return true;
  Fail(UnreadableLine(path, outcome, std::nullopt));
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

bool CheckOutput(const CliOptions& options, const ToolkitCodec* toolkit) {
  for (const std::string& input : options.inputs) {
    if (SamePath(input, options.output)) {
      Fail("the output " + options.output + " is an input file; choose another name");
      return false;
    }
  }
  return CheckOutputCanBeWritten(options.output, toolkit);
}

// The input as a standard bitmap, or an error line and null.
OwnedBitmap LoadInput(const std::string& path, const ToolkitCodec* toolkit) {
  ReadOutcome outcome;
  OwnedBitmap bitmap = LoadStandardBitmap(path.c_str(), toolkit, &outcome);
  if (bitmap) {
    // Damage that cost no rows: the picture is whole, and the user hears
    // of the file's state once.
    if (!outcome.warning.empty()) {
      std::fprintf(stderr, "quenlor-cli: warning: %s is damaged but every row was read: %s\n", path.c_str(),
                   outcome.warning.c_str());
    }
    return bitmap;
  }
  Fail(UnreadableLine(path, outcome, ReadImageHeaderSize(path.c_str())));
  return nullptr;
}

// The name and the folder were checked before the work: what fails here is
// the write itself.
bool Save(FIBITMAP* bitmap, const CliOptions& options, const ToolkitCodec* toolkit) {
  errno = 0;
  if (!SaveStandardBitmap(bitmap, options.output.c_str(), options.quality, QualityScope::JpegOnly, toolkit)) {
    Fail("cannot write " + options.output + ": " + DescribeFailedWrite(errno));
    return false;
  }
  return true;
}

// The Stack Filter averages the input files; no colour adjustment follows.
int RunStack(const CliOptions& options, const ToolkitCodec* toolkit) {
  TerminalProgressSink sink("Averaging", options.quiet);
  ProgressReporter reporter(&sink);
  StackResult result = StackImageFiles(options.inputs, &reporter);
  sink.Finish();
  if (!result.Succeeded()) {
    Fail(DescribeStackFailure(result, options.inputs));
    return 1;
  }
  OwnedBitmap bitmap(FreeImage_Allocate(result.width, result.height, 24));
  if (!bitmap) {
    Fail("out of memory");
    return 1;
  }
  CopyPixels(PixelRows::Rgb(result.pixels.get(), result.width), BitmapRows(bitmap.get()), result.width,
             result.height);
  if (!Save(bitmap.get(), options, toolkit)) return 1;
  if (!options.quiet) std::fprintf(stderr, "Wrote %s\n", options.output.c_str());
  return 0;
}

}  // namespace

int RunDenoise(const CliOptions& options, const ToolkitCodec* toolkit) {
  for (const std::string& input : options.inputs) {
    if (!CheckReadable(input)) return 1;
  }
  if (!CheckOutput(options, toolkit)) return 1;
  if (options.filter == FilterType::Stack) return RunStack(options, toolkit);

  const std::string& input = options.inputs.front();
  // Memory is set aside ahead of the decode only for a size that the file
  // is long enough to hold: a header alone may claim any size.
  const std::optional<ImageHeaderSize> size = ReadSizeTheFileHolds(input.c_str());
  const bool sizeKnown = size.has_value();
  if (sizeKnown) {
    // Room on huge pages for the file's bytes, the decoded image and the
    // Standard Filter's working planes, with some to spare.
    const std::size_t pixels = PixelCount(size->width, size->height);
    std::error_code error;
    const std::size_t fileBytes = static_cast<std::size_t>(fs::file_size(input, error));
    ServeLargeBlocksFromHugePages((error ? 0 : fileBytes) + pixels * 4 + PlaneSet::kPlanes * pixels * 4 +
                                  (std::size_t(64) << 20));
  }
  // The Standard Filter's working memory is mapped on other threads while
  // this one decodes the file: fresh memory costs about as much to map as
  // the filter takes to run.
  PlanesInAdvance planesInAdvance;
  if (options.filter == FilterType::Standard && sizeKnown) {
    planesInAdvance.Start(PixelCount(size->width, size->height));
  }
  OwnedBitmap bitmap = LoadInput(input, toolkit);
  if (!bitmap) return 1;
  const std::unique_ptr<PlaneSet> planes = planesInAdvance.Take();

  TerminalProgressSink sink("Filtering", options.quiet);
  ProgressReporter reporter(&sink);
  bool filtered = false;
  try {
    filtered = FilterBitmapPixels(bitmap.get(), options.filter, options.settings, &reporter, planes.get());
  } catch (const std::exception&) {
    filtered = false;  // memory ran out inside a library
  }
  sink.Finish();
  if (!filtered) {
    Fail("out of memory while filtering");
    return 1;
  }
  if (!Save(bitmap.get(), options, toolkit)) return 1;
  if (!options.quiet) std::fprintf(stderr, "Wrote %s\n", options.output.c_str());
  return 0;
}
