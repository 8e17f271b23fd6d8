#include "cli/denoise.h"

#include <wx/image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "cli/terminalprogress.h"
#include "filters/iterativefilter.h"
#include "filters/nlmeansfilter.h"
#include "filters/postfilterchain.h"
#include "filters/stackfilter.h"
#include "filters/standardfilter.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"

namespace fs = std::filesystem;

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "quenlor-cli: %s\n", message.c_str()); }

// A readable regular file, or an error line.
bool CheckReadable(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    Fail("cannot read " + path + ": no such file");
    return false;
  }
  if (!fs::is_regular_file(status)) {
    Fail("cannot read " + path + ": not a file");
    return false;
  }
  std::ifstream probe(path, std::ios::binary);
  if (!probe) {
    Fail("cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

bool CheckOutput(const CliOptions& options) {
  for (const std::string& input : options.inputs) {
    if (SamePath(input, options.output)) {
      Fail("the output " + options.output + " is an input file; choose another name");
      return false;
    }
  }
  std::error_code error;
  if (fs::is_directory(options.output, error)) {
    Fail("cannot write " + options.output + ": it is a directory");
    return false;
  }
  fs::path folder = fs::path(options.output).parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, error)) {
    Fail("cannot write " + options.output + ": no folder " + folder.string());
    return false;
  }
  return true;
}

std::unique_ptr<ImageData> LoadInput(const std::string& path) {
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  if (!holder) {
    Fail("out of memory while loading " + path);
    return nullptr;
  }
  if (holder->GetImage() == nullptr || !holder->GetImage()->IsOk()) {
    const std::optional<ImageHeaderSize> size = ReadImageHeaderSize(path.c_str());
    if (size && !ImageSizeIsWithinLimits(*size)) {
      Fail("cannot read " + path + ": the image is too large (" + std::to_string(size->width) + "x" +
           std::to_string(size->height) + " pixels; at most " + std::to_string(kMaxImagePixels / 1'000'000) +
           " megapixels and " + std::to_string(kMaxImageSide) + " pixels a side)");
    } else {
      Fail("cannot read " + path + ": not an image file in a format that can be read");
    }
    return nullptr;
  }
  return holder;
}

bool Save(ImageData& holder, const CliOptions& options) {
  if (!SaveImageFile(&holder, options.output.c_str(), options.quality, QualityScope::JpegOnly)) {
    Fail("cannot write " + options.output +
         ": the folder is not writable, the disk is full, or the extension names no format "
         "that can be written");
    return false;
  }
  return true;
}

// The chosen filter on the holder's pixels; null with an error line on failure.
RgbBuffer Filter(const CliOptions& options, const wxImage& image, ProgressReporter& reporter) {
  const unsigned width = image.GetWidth();
  const unsigned height = image.GetHeight();
  const FilterSettings& settings = options.settings;
  switch (options.filter) {
    case FilterType::Standard: {
      RgbBuffer filtered = StandardFilter::Apply(image.GetData(), width, height, true, &reporter,
                                                 settings);
      return ApplyPostFilterChain(std::move(filtered), width, height,
                                  PostFilterChainMode::SharpenFirst, settings);
    }
    case FilterType::Iterative: {
      // The command line shows no intermediate images.
      IterativeFilter filter(nullptr);
      filter.SetParameters(settings.iterativeMaxIterations, settings.iterativeSmoothing);
      RgbBuffer filtered = filter.Apply(image.GetData(), width, height, &reporter);
      return ApplyPostFilterChain(std::move(filtered), width, height,
                                  PostFilterChainMode::SharpenFirstAndLast, settings);
    }
    case FilterType::NLMeans: {
      NLMeansFilter filter;
      filter.SetParameters(settings.nlMeansAmount, settings.nlMeansSpeed);
      RgbBuffer filtered = filter.Apply(image.GetData(), width, height, &reporter);
      return ApplyPostFilterChain(std::move(filtered), width, height,
                                  PostFilterChainMode::SharpenFirstAndLast, settings);
    }
    case FilterType::Stack:
      break;  // averages files, not one image: see RunStack
  }
  return nullptr;
}

// The Stack Filter averages the input files; no colour adjustment follows.
int RunStack(const CliOptions& options) {
  TerminalProgressSink sink("Averaging", options.quiet);
  ProgressReporter reporter(&sink);
  StackResult result = StackImageFiles(options.inputs, &reporter);
  sink.Finish();
  if (!result.Succeeded()) {
    Fail(DescribeStackFailure(result, options.inputs));
    return 1;
  }
  wxImage image(result.width, result.height, false);
  if (!image.IsOk()) {
    Fail("out of memory");
    return 1;
  }
  std::memcpy(image.GetData(), result.pixels.get(), PixelCount(result.width, result.height) * 3);
  ImageData holder;
  holder.SetImage(&image);
  if (!Save(holder, options)) return 1;
  if (!options.quiet) std::fprintf(stderr, "Wrote %s\n", options.output.c_str());
  return 0;
}


}  // namespace

int RunDenoise(const CliOptions& options) {
  for (const std::string& input : options.inputs) {
    if (!CheckReadable(input)) return 1;
  }
  if (!CheckOutput(options)) return 1;
  if (options.filter == FilterType::Stack) return RunStack(options);

  std::unique_ptr<ImageData> holder = LoadInput(options.inputs.front());
  if (!holder) return 1;
  wxImage& image = *holder->GetImage();

  TerminalProgressSink sink("Filtering", options.quiet);
  ProgressReporter reporter(&sink);
  RgbBuffer result = Filter(options, image, reporter);
  sink.Finish();
  if (!result) {
    Fail("out of memory while filtering");
    return 1;
  }
  std::memcpy(image.GetData(), result.get(), PixelCount(image.GetWidth(), image.GetHeight()) * 3);
  if (!Save(*holder, options)) return 1;
  if (!options.quiet) std::fprintf(stderr, "Wrote %s\n", options.output.c_str());
  return 0;
}
