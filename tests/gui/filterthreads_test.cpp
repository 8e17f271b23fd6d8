/*
 * Runs filter jobs behind a progress dialog on a shown frame and checks what comes back: pixels,
 * progress reports, messages and the frame's enabled state. Jobs carry raw pointers into buffers
 * owned by the test, so image and destination must outlive the run. A recording link collects the
 * percentages and lets a test act from inside a running filter, while a dialog recorder, created
 * before the run, catches message boxes. Pixel results are compared byte for byte with ones
 * computed directly from the filter classes, and guard bytes behind each buffer reveal writes past
 * its end.
 */
#include "filters/ui/filterthreads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filename.h>

#include "filters/coloradjustments.h"
#include "filters/filterjobs.h"
#include "filters/iterativefilter.h"
#include "filters/nlmeansfilter.h"
#include "filters/standardfilter.h"
#include "filters/ui/workerruns.h"
#include "support/guitestsupport.h"
#include "support/recordinglink.h"
#include "support/testsupport.h"

using guitest::RecordingLink;
using testsupport::RgbImage;

namespace {

// Differs from both the default fill 0x5A and the 0 of a cleared image, so neither value running
// over the end of the image can pass for an intact guard.
constexpr std::uint8_t kGuard = 0xA5;

// The photo is loaded on the first call and kept for later ones; crop and noise are made anew from
// the same arguments each time.
RgbImage NoisyCrop(unsigned width = 96, unsigned height = 64) {
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  return testsupport::AddGaussianNoise(testsupport::Crop(flower, 900, 600, width, height), 12.0, 3);
}

// A destination buffer with guard bytes after its width*height*3 bytes.
struct Destination {
  // bytes is declared before buffer and therefore initialised first, which the size of buffer
  // relies on. A 96 x 64 image gives 18432 image bytes and a buffer of 18496.
  explicit Destination(const RgbImage& image, std::uint8_t fill = 0x5A)
      : bytes(image.pixels.size()), buffer(bytes + 64, fill) {
    std::fill(buffer.begin() + bytes, buffer.end(), kGuard);
  }
  std::vector<std::uint8_t> Image() const { return {buffer.begin(), buffer.begin() + bytes}; }
  bool GuardsIntact() const {
    return std::all_of(buffer.begin() + bytes, buffer.end(), [](std::uint8_t b) { return b == kGuard; });
  }
  std::size_t bytes;
  std::vector<std::uint8_t> buffer;
};

// Copies no pixels: the job points into image and destination. The stack tests fill their jobs by
// hand instead, because their input comes from stackPaths and source stays unset.
FilterImageJob JobFor(const RgbImage& image, Destination& destination, const FilterSettings& settings) {
  FilterImageJob job;
  job.settings = settings;
  job.source = image.data();
  job.destination = destination.buffer.data();
  job.width = static_cast<int>(image.width);
  job.height = static_cast<int>(image.height);
  return job;
}

// What the worker must deliver for AdjustedSettings, put together here from
// the filters and adjustments themselves: the filter, sharpening (amount
// 40, the 13x13 mean of radius 7), contrast 120, and for the Iterative and
// Vellic Averaging filters sharpening once more.
std::vector<std::uint8_t> Expected(FilterType type, const RgbImage& image, const FilterSettings& settings) {
  // Only the Standard branch reads settings. The other branches and the adjustments repeat the
  // numbers of AdjustedSettings as literals, so a change there must be made here too.
  const unsigned width = image.width;
  const unsigned height = image.height;
  RgbBuffer filtered;
  switch (type) {
    case FilterType::Standard:
      filtered = StandardFilter::ApplyWithReferenceEngine(image.data(), width, height, nullptr, settings);
      break;
    case FilterType::Iterative: {
      IterativeFilter filter(nullptr);
      // The 10 matches iterativeMaxIterations in AdjustedSettings. The 0.5 is not set there, so it
      // has to agree with what the worker uses when the settings leave it alone.
      filter.SetParameters(10, 0.5f);
      filtered = filter.Apply(image.data(), width, height, nullptr);
      break;
    }
    default: {
      NLMeansFilter filter;
      filter.SetParameters(30, 7);
      filtered = filter.Apply(image.data(), int(width), int(height), nullptr);
      break;
    }
  }
  EXPECT_TRUE(filtered);
  // EXPECT_TRUE does not leave the function, and the ASSERT macros cannot be used in one that
  // returns a value. The explicit return keeps a null buffer away from sharpening; the empty
  // vector then fails the caller's comparison as well.
  if (!filtered) return {};
  RgbBuffer sharpened = SharpenFilter().Apply(filtered.get(), width, height, 40, 7);
  RgbBuffer result = ContrastFilter().Apply(sharpened.get(), width, height, 120);
  // Works on the output of the contrast step, so the order matters. The new buffer is complete
  // before the assignment replaces the one it was read from.
  if (type != FilterType::Standard) result = SharpenFilter().Apply(result.get(), width, height, 40, 7);
  EXPECT_TRUE(result);
  if (!result) return {};
  return {result.get(), result.get() + image.pixels.size()};
}

// Sets the values for all three filters at once, so the tests can switch between them by type
// alone.
FilterSettings AdjustedSettings(FilterType type) {
  FilterSettings settings;
  settings.filterType = type;
  settings.SetAllNoiseLevels(40);
  settings.SetAllReductionAmounts(70);
  settings.iterativeMaxIterations = 10;
  settings.nlMeansAmount = 30;
  settings.sharpenEnabled = true;
  settings.sharpenAmount = 40;
  settings.contrastEnabled = true;
  settings.contrastAmount = 120;
  return settings;
}

std::string WriteUniformPng(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                            unsigned char r, unsigned char g, unsigned char b) {
  // The false leaves the pixels uninitialised; the rectangle below covers the whole image and
  // gives each one its colour.
  wxImage image(width, height, false);
  image.SetRGB(wxRect(0, 0, width, height), r, g, b);
  const std::string path = dir.File(name);
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
  return path;
}

// A file named like an image that holds a line of text.
std::string WriteNoImage(const testsupport::TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  FILE* file = fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  if (file != nullptr) {
    fputs("no image", file);
    fclose(file);
  }
  return path;
}

}  // namespace

TEST(FilterImageWithProgress, EachFilterDeliversItsAdjustedResultAndNoByteMore) {
  guitest::ShownFrame frame;
  const RgbImage image = NoisyCrop();
  for (FilterType type : {FilterType::Standard, FilterType::Iterative, FilterType::NLMeans}) {
    const FilterSettings settings = AdjustedSettings(type);
    // A new destination and link for each filter, so that neither bytes nor reports of the
    // previous round can satisfy the checks.
    Destination destination(image);
    RecordingLink link;
    const FilterImageRun run = FilterImageWithProgress(frame.get(), JobFor(image, destination, settings), link);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.succeeded) << static_cast<int>(type);
    EXPECT_FALSE(run.cancelled);
    // Comparing inside EXPECT_TRUE makes a failure print the filter's number rather than pixel
    // bytes.
    EXPECT_TRUE(destination.Image() == Expected(type, image, settings)) << static_cast<int>(type);
    EXPECT_TRUE(destination.GuardsIntact()) << static_cast<int>(type);
    // Must be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(link.reports().empty());
    EXPECT_EQ(link.reports().back(), 100);
    EXPECT_TRUE(frame->IsEnabled());
  }
}

TEST(FilterImageWithProgress, CancelClickedOnTheDialogStopsTheStandardFilterBetweenLevels) {
  guitest::ShownFrame frame;
  const RgbImage image = NoisyCrop();
  Destination destination(image);
  bool abortArrived = false;
  RecordingLink link(0, [&abortArrived](RecordingLink& self, int call) {
    // Acts on the first report only, so Cancel is clicked once and the closing report passes
    // straight through.
    if (call != 1) return;
    // Before its first level the filter waits until the click on the real
    // dialog has come back as an abort request.
    self.HandOvers().PostAndWait(guitest::ClickProgressDialogCancel);
    abortArrived = guitest::WaitOnWorker([&self] { return self.IsAborted(); });
  });
  guitest::ModalDialogRecorder dialogs;
  const FilterImageRun run =
      FilterImageWithProgress(frame.get(), JobFor(image, destination, AdjustedSettings(FilterType::Standard)), link);
  EXPECT_TRUE(abortArrived);
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.succeeded);
  // A cancel is no failure to tell.
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(run.failureMessage.empty());
  // One level report, then only the worker's closing 100.
  EXPECT_EQ(link.reports(), (std::vector<int>{0, 100}));
  // The buffer started out as 0x5A, so the zeros show that a cancelled run clears the image. A
  // stack of mismatched sizes, by contrast, leaves the buffer as it was.
  EXPECT_EQ(destination.Image(), std::vector<std::uint8_t>(destination.bytes, 0));
  EXPECT_TRUE(destination.GuardsIntact());
}

TEST(FilterImageWithProgress, IntermediateImagesAreShownBeforeTheFilterGoesOn) {
  guitest::ShownFrame frame;
  const RgbImage image = NoisyCrop();
  FilterSettings settings = AdjustedSettings(FilterType::Iterative);
  settings.iterativeMaxIterations = 10;  // intermediate images after iterations 0, 3, 6, 9
  Destination destination(image);
  RecordingLink link;
  // What the callback sees at the moment it is called; the values are kept and checked after the
  // run, when percentage and frame state have moved on.
  struct Shown {
    wxSize size;
    int percentWhenShown;
    bool onGuiThread;
    bool frameEnabled;
  };
  std::vector<Shown> shown;
  FilterImageJob job = JobFor(image, destination, settings);
  job.showIntermediate = [&](const wxImage& intermediate) {
    shown.push_back(Shown{intermediate.GetSize(), link.Percent(), wxThread::IsMain(), frame->IsEnabled()});
  };
  const FilterImageRun run = FilterImageWithProgress(frame.get(), job, link);
  EXPECT_TRUE(run.succeeded);
  // Also keeps the loop below within the four entries of percents.
  ASSERT_EQ(shown.size(), 4u);
  // With 10 iterations each one counts for 10 percent, so the images after iterations 0, 3, 6 and
  // 9 arrive at 0, 30, 60 and 90.
  const int percents[] = {0, 30, 60, 90};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].size, wxSize(image.width, image.height));
    // The filter waited: it had not reported the next iteration yet.
    EXPECT_EQ(shown[i].percentWhenShown, percents[i]) << i;
    EXPECT_TRUE(shown[i].onGuiThread);
    EXPECT_FALSE(shown[i].frameEnabled);
  }
  // Handing out intermediate images must not alter the final result, which Expected computes
  // without any.
  EXPECT_TRUE(destination.Image() == Expected(FilterType::Iterative, image, settings));
}

TEST(FilterImageWithProgress, TheStackFilterAveragesFilesOfOneSize) {
  guitest::ShownFrame frame;
  testsupport::TempDir dir;
  FilterImageJob job;
  job.settings.filterType = FilterType::Stack;
  job.stackPaths.Add(wxString::FromUTF8(WriteUniformPng(dir, "a.png", 6, 4, 10, 20, 30)));
  job.stackPaths.Add(wxString::FromUTF8(WriteUniformPng(dir, "b.png", 6, 4, 11, 21, 32)));
  // Needed only for its size, 6 * 4 * 3 = 72 bytes; its pixels are not used.
  const RgbImage sized = testsupport::Uniform(6, 4, 0, 0, 0);
  Destination destination(sized);
  job.destination = destination.buffer.data();
  job.width = 6;
  job.height = 4;
  guitest::ModalDialogRecorder dialogs;
  const FilterImageRun run = FilterImageWithProgress(frame.get(), job);
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.stackOutcome, StackOutcome::Averaged);
  // Red averages 10 and 11 to 10.5 and green 20 and 21 to 20.5, which must come out as 10 and 20;
  // blue averages 30 and 32 to exactly 31.
  EXPECT_EQ(destination.Image(), testsupport::Uniform(6, 4, 10, 20, 31).pixels);
  EXPECT_TRUE(destination.GuardsIntact());
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(FilterImageWithProgress, AStackOfDifferentSizesShowsTheMessageAndLeavesTheDestination) {
  guitest::ShownFrame frame;
  testsupport::TempDir dir;
  // The expected messages need the paths before the files exist. WriteUniformPng builds its path
  // from the same folder and name, so they agree.
  const std::string first = dir.File("a.png");
  const std::string second = dir.File("b.png");
  const struct {
    const char* name;
    int secondHeight;
    int destinationHeight;
    std::string message;
  } cases[] = {{"second image differs", 5, 4,
                "All images must be of the same dimensions!\n" + second +
                    " is 6 x 5 pixels, but the first image is 6 x 4."},
               {"destination differs", 4, 7,
                "Stack Filter failed because " + first +
                    " changed while it was being read, so the image stays as it is."}};
  // In the first case the files disagree, 6 x 4 against 6 x 5. In the second both are 6 x 4 but
  // the destination is 6 x 7. Both give SizeMismatch and are told apart by the message. Each round
  // writes both files again under the same names.
  for (const auto& c : cases) {
    FilterImageJob job;
    job.settings.filterType = FilterType::Stack;
    job.stackPaths.Add(wxString::FromUTF8(WriteUniformPng(dir, "a.png", 6, 4, 10, 20, 30)));
    job.stackPaths.Add(wxString::FromUTF8(WriteUniformPng(dir, "b.png", 6, c.secondHeight, 11, 21, 32)));
    const RgbImage sized = testsupport::Uniform(6, c.destinationHeight, 0, 0, 0);
    Destination destination(sized);
    job.destination = destination.buffer.data();
    job.width = 6;
    job.height = c.destinationHeight;
    guitest::ModalDialogRecorder dialogs;
    const FilterImageRun run = FilterImageWithProgress(frame.get(), job);
    EXPECT_FALSE(run.succeeded) << c.name;
    EXPECT_EQ(run.stackOutcome, StackOutcome::SizeMismatch) << c.name;
    // Still the initial fill: the sizes must be found wrong before anything is written.
    EXPECT_EQ(destination.Image(), std::vector<std::uint8_t>(destination.bytes, 0x5A)) << c.name;
    EXPECT_TRUE(destination.GuardsIntact());
    ASSERT_EQ(dialogs.shown().size(), 1u) << c.name;
    EXPECT_EQ(dialogs.shown()[0].message, c.message);
    EXPECT_EQ(run.failureMessage.utf8_string(), c.message);
    EXPECT_EQ(dialogs.shown()[0].caption, "Error");
    EXPECT_TRUE(dialogs.shown()[0].style & wxICON_ERROR);
    EXPECT_TRUE(dialogs.shown()[0].onGuiThread);
  }
}

// A file cut short is named in the count's message, with its cause, on a
// line of its own; a file that is no image at all is only counted.
TEST(FilterAllImagesWithProgress, NamesACutFileAndItsCauseBelowTheCount) {
  guitest::ShownFrame frame;
  testsupport::TempDir dir;
  const std::string cut = WriteUniformPng(dir, "ucięty.png", 320, 240, 90, 120, 30);
  const off_t whole = static_cast<off_t>(wxFileName::GetSize(wxString::FromUTF8(cut)).GetValue());
  // Half of more than 200 bytes still includes the PNG signature and header, so the cut file is
  // recognised as an image, unlike junk.png.
  ASSERT_GT(whole, 200);
  ASSERT_EQ(::truncate(cut.c_str(), whole / 2), 0);
  const std::string junk = WriteNoImage(dir, "junk.png");
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(cut));
  paths.Add(wxString::FromUTF8(junk));
  paths.Add(wxString::FromUTF8(WriteUniformPng(dir, "c.png", 32, 24, 30, 120, 90)));
  guitest::ModalDialogRecorder dialogs;
  const FilterAllImagesRun run = FilterAllImagesWithProgress(frame.get(), paths, FilterSettings());
  EXPECT_EQ(run.summary.written, std::vector<std::string>{dir.File("c_filtered.jpg")});
  // Positions in paths, counted from 0: the cut file and the junk file.
  EXPECT_EQ(run.summary.failed, (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(wxFileExists(wxString::FromUTF8(dir.File("ucięty_filtered.jpg"))));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message,
            "2 of 3 images could not be filtered and saved.\n" + cut + " is damaged: it ends before its last row.");
}

TEST(FilterAllImagesWithProgress, WritesCopiesAndTellsHowManyFilesFailed) {
  guitest::ShownFrame frame;
  testsupport::TempDir dir;
  const std::string junk = WriteNoImage(dir, "junk.png");
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(WriteUniformPng(dir, "a.png", 32, 24, 90, 120, 30)));
  paths.Add(wxString::FromUTF8(junk));
  paths.Add(wxString::FromUTF8(WriteUniformPng(dir, "c.png", 32, 24, 30, 120, 90)));
  FilterSettings settings;
  settings.filterType = FilterType::NLMeans;
  settings.nlMeansAmount = 20;
  RecordingLink link;
  guitest::ModalDialogRecorder dialogs;
  const FilterAllImagesRun run = FilterAllImagesWithProgress(frame.get(), paths, settings, link);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.summary.written, (std::vector<std::string>{dir.File("a_filtered.jpg"), dir.File("c_filtered.jpg")}));
  // The failure sits in the middle of the list, so the copy of c.png shows that the run goes on
  // after a bad file.
  EXPECT_EQ(run.summary.failed, std::vector<std::size_t>{1});
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].message, "1 of 3 images could not be filtered and saved.");
  const std::vector<int> reports = link.reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), 1);
  EXPECT_EQ(reports.back(), 100);
  // Equal neighbours are allowed. Together with the first and last values this keeps every report
  // between 1 and 100.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_TRUE(frame->IsEnabled());
}
