/*
 * Runs FilterAllFiles on small images in temporary directories and checks which copies it writes,
 * what they hold, which list positions it counts as failed and which percentages it reports. Sinks
 * derived from ProgressSink connect the tests to the run: one records the reports and can request
 * an abort, another performs an action from inside a report, so that the event falls at a known
 * point of the run. Expected results come from calling FilterAndAdjust directly, or from a second
 * run that is not disturbed.
 */
#include "filters/filterallfiles.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "filters/filterjobs.h"
#include "imagefiles/imagedata.h"
#include "support/testsupport.h"

using testsupport::RgbImage;
using testsupport::TempDir;

namespace {

// Records every report and asks to abort once a report reaches threshold
// (0: never).
class ThresholdSink : public ProgressSink {
 public:
  explicit ThresholdSink(int threshold = 0) : threshold_(threshold) {}
  const std::vector<int>& reports() const { return reports_; }

 protected:
  void OnReport(int percent) override {
    reports_.push_back(percent);
    // The request is repeated at each later report that reaches the threshold. With 34, a report
    // of 1 passes quietly, while 34 and the closing 100 both ask.
    if (threshold_ > 0 && percent >= threshold_) RequestAbort();
  }

 private:
  int threshold_;
  std::vector<int> reports_;
};

// A small noisy photograph written as a PNG; each file a different crop.
std::string WritePhoto(const TempDir& dir, const std::string& name, unsigned seed) {
  // Static, so the photograph is decoded once and shared by later calls. Each seed moves the crop
  // 40 pixels along: seed 1 starts at 840, seed 5 at 1000. The seed also drives the noise, so
  // equal seeds are meant to give equal files in different directories.
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  const RgbImage crop =
      testsupport::AddGaussianNoise(testsupport::Crop(flower, 800 + seed * 40, 500, 64, 48), 10.0, seed);
  // Passing false leaves the pixels uncleared, which is fine because the copy below fills all 64 *
  // 48 * 3 = 9216 bytes.
  wxImage image(crop.width, crop.height, false);
  std::copy(crop.pixels.begin(), crop.pixels.end(), image.GetData());
  const std::string path = dir.File(name);
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be used
  // in a function that returns a string.
  EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
  return path;
}

// The filter type is left at its default. The tests that compute an expected image pass
// FilterType::Standard themselves, so they depend on that default being the Standard filter.
FilterSettings StandardSettings() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(40);
  settings.SetAllReductionAmounts(70);
  return settings;
}

// The quickest filter, for the tests about the run rather than the image.
FilterSettings QuickSettings() {
  FilterSettings settings;
  settings.filterType = FilterType::NLMeans;
  settings.nlMeansAmount = 30;
  return settings;
}

std::string FileText(const std::string& path) {
  // Binary mode keeps the bytes exactly as stored, which the comparisons of encoded files need. A
  // file that cannot be opened yields an empty string, not an error.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The search resumes just after the last match, so order counts and a repeated value needs as many
// occurrences: {1, 34} is found in {1, 9, 34}, but {34, 1} is not. An empty needle is found in any
// list.
bool IsSubsequence(const std::vector<int>& needle, const std::vector<int>& haystack) {
  auto at = haystack.begin();
  for (int value : needle) {
    at = std::find(at, haystack.end(), value);
    if (at == haystack.end()) return false;
    ++at;
  }
  return true;
}

}  // namespace

TEST(FilteredFileName, ReplacesTheExtensionAndNeverNamesAnExistingFile) {
  TempDir dir;
  // Only the last extension goes, so archive.tar.gz keeps its .tar. A leading dot does not start
  // an extension, and neither does a dot in a folder's name.
  const struct {
    std::string source, name;
  } cases[] = {
      {dir.File("photo.png"), dir.File("photo_filtered.jpg")},
      {dir.File("archive.tar.gz"), dir.File("archive.tar_filtered.jpg")},
      {dir.File("noextension"), dir.File("noextension_filtered.jpg")},
      {dir.File(".hidden"), dir.File(".hidden_filtered.jpg")},
      {"/some.folder/raw", "/some.folder/raw_filtered.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(FilteredFileName(c.source), c.name) << c.source;

  // The unnamed stream is destroyed at the end of the statement, so the file is closed and on disk
  // before the next line asks for a name. The number goes before the suffix and starts at 2.
  std::ofstream(dir.File("taken_filtered.jpg")) << "x";
  EXPECT_EQ(FilteredFileName(dir.File("taken.jpg")), dir.File("taken_2_filtered.jpg"));
  std::ofstream(dir.File("taken_2_filtered.jpg")) << "x";
  EXPECT_EQ(FilteredFileName(dir.File("taken.jpg")), dir.File("taken_3_filtered.jpg"));
}

TEST(FilterAllFiles, FiltersEveryFileIntoANewJpegWithPerFileReportsInOrder) {
  TempDir dir;
  const std::vector<std::string> paths = {WritePhoto(dir, "a.png", 1), WritePhoto(dir, "b.png", 2),
                                          WritePhoto(dir, "c.png", 3)};
  ThresholdSink sink;
  const FilterSettings settings = StandardSettings();
  const FilterAllFilesSummary summary = FilterAllFiles(paths, settings, sink);

  EXPECT_FALSE(summary.cancelled);
  EXPECT_TRUE(summary.failed.empty());
  EXPECT_EQ(summary.written, (std::vector<std::string>{dir.File("a_filtered.jpg"), dir.File("b_filtered.jpg"),
                                                       dir.File("c_filtered.jpg")}));
  // The per-file reports, with the filters' scaled reports between them.
  const std::vector<int>& reports = sink.reports();
  // Three files divide the range at 1, 34 and 67, reported as each file's turn comes, and 100
  // closes the run. Other values may lie between these, hence a subsequence and not equality.
  EXPECT_TRUE(IsSubsequence({1, 34, 67, 100}, reports));
  EXPECT_GT(reports.size(), 4u) << "the filters' own reports did not come through";
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.front(), 1);
  EXPECT_EQ(reports.back(), 100);

  // Each copy is its source filtered (up to JPEG's loss).
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const RgbImage source = testsupport::LoadRgb(paths[i]);
    const RgbImage written = testsupport::LoadRgb(summary.written[i]);
    ASSERT_EQ(written.width, source.width);
    ASSERT_EQ(written.height, source.height);
    const RgbBuffer expected = FilterAndAdjust(FilterType::Standard, source.data(), source.width,
                                               source.height, settings, nullptr);
    ASSERT_TRUE(expected);
    // The first bound leaves room for JPEG loss only. The second asks for 3 dB more than against
    // the unfiltered source, about half the mean squared error, so a copy that was merely
    // re-encoded would fail.
    const double filteredPsnr = testsupport::Psnr(written, expected.get());
    EXPECT_GT(filteredPsnr, 35.0) << summary.written[i];
    EXPECT_GT(filteredPsnr, testsupport::Psnr(written, source) + 3.0) << "the copy is not the filtered image";
  }
}

TEST(FilterAllFiles, CancelAfterTheFirstFileLeavesExactlyOneCopy) {
  TempDir dir;
  const std::vector<std::string> paths = {WritePhoto(dir, "a.png", 1), WritePhoto(dir, "b.png", 2),
                                          WritePhoto(dir, "c.png", 3)};
  ThresholdSink sink(34);  // the report before the second file
  const FilterAllFilesSummary summary = FilterAllFiles(paths, QuickSettings(), sink);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.written, std::vector<std::string>{dir.File("a_filtered.jpg")});
  EXPECT_FALSE(std::filesystem::exists(dir.File("b_filtered.jpg")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("c_filtered.jpg")));
  // A cancelled run still closes with 100.
  EXPECT_EQ(sink.reports().back(), 100);
}

TEST(FilterAllFiles, ACancelInsideAFileFinishesThatFileWholeAndStopsThere) {
  // The Iterative Filter would hand back a half-filtered image on a cancel;
  // it must not see one inside "Filter all images".
  FilterSettings settings;
  settings.filterType = FilterType::Iterative;
  settings.iterativeMaxIterations = 6;
  TempDir cancelledDir;
  TempDir referenceDir;
  // Seed 4 is used for a.png in both directories, so the two runs start from the same picture and
  // their copies can be compared byte by byte.
  const std::vector<std::string> cancelledPaths = {WritePhoto(cancelledDir, "a.png", 4),
                                                   WritePhoto(cancelledDir, "b.png", 5)};
  const std::vector<std::string> referencePaths = {WritePhoto(referenceDir, "a.png", 4)};

  // The report before file 0 is 1, which stays below the threshold. The second file's turn would
  // come only at 51, so the abort is requested while file 0 is being filtered.
  ThresholdSink cancelling(2);  // the first report inside file 0
  const FilterAllFilesSummary cancelled = FilterAllFiles(cancelledPaths, settings, cancelling);
  ThresholdSink plain;
  const FilterAllFilesSummary reference = FilterAllFiles(referencePaths, settings, plain);

  EXPECT_TRUE(cancelled.cancelled);
  ASSERT_EQ(cancelled.written.size(), 1u);
  ASSERT_EQ(reference.written.size(), 1u);
  EXPECT_EQ(FileText(cancelled.written[0]), FileText(reference.written[0]));
}

TEST(FilterAllFiles, AnUnreadableFileIsCountedAndSkipped) {
  TempDir dir;
  const std::string junk = dir.File("junk.jpg");
  std::ofstream(junk) << "not an image";
  const std::vector<std::string> paths = {WritePhoto(dir, "a.png", 1), junk, dir.File("missing.png"),
                                          WritePhoto(dir, "d.png", 2)};
  ThresholdSink sink;
  const FilterAllFilesSummary summary = FilterAllFiles(paths, QuickSettings(), sink);
  // Failures are positions in paths, while written holds only the successes in list order. Here
  // written[1] therefore belongs to paths[3], and the two lists must not be indexed alike once a
  // file has failed.
  EXPECT_EQ(summary.failed, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(summary.written, (std::vector<std::string>{dir.File("a_filtered.jpg"), dir.File("d_filtered.jpg")}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("junk_filtered.jpg")));
  EXPECT_EQ(sink.reports().back(), 100);
}

TEST(FilterAllFiles, AnExistingFileOfTheOutputNameIsKept) {
  TempDir dir;
  const std::vector<std::string> paths = {WritePhoto(dir, "a.png", 1)};
  std::ofstream(dir.File("a_filtered.jpg")) << "the user's own file";
  ThresholdSink sink;
  const FilterAllFilesSummary summary = FilterAllFiles(paths, QuickSettings(), sink);
  EXPECT_EQ(FileText(dir.File("a_filtered.jpg")), "the user's own file");
  EXPECT_EQ(summary.written, std::vector<std::string>{dir.File("a_2_filtered.jpg")});
  EXPECT_TRUE(testsupport::LoadRgb(dir.File("a_2_filtered.jpg")).width == 64);
}

TEST(FilterAllFiles, NothingToDoReportsOnlyTheFinalHundred) {
  TempDir dir;
  ThresholdSink empty;
  // With an empty list there is no opening 1 either, as no file's turn ever comes.
  const FilterAllFilesSummary none = FilterAllFiles({}, StandardSettings(), empty);
  EXPECT_TRUE(none.written.empty());
  EXPECT_EQ(empty.reports(), std::vector<int>{100});

  // The Stack Filter works on a list of files, not file by file.
  FilterSettings stack = StandardSettings();
  stack.filterType = FilterType::Stack;
  ThresholdSink sink;
  const FilterAllFilesSummary summary = FilterAllFiles({WritePhoto(dir, "a.png", 1)}, stack, sink);
  EXPECT_TRUE(summary.written.empty());
  // The unsupported filter is recorded as a failure of the file at position 0, and the run returns
  // normally without a copy.
  EXPECT_EQ(summary.failed, std::vector<std::size_t>{0});
  EXPECT_FALSE(std::filesystem::exists(dir.File("a_filtered.jpg")));
}

// The copies hold the bytes of the holder's way, which the run took file
// by file before it filtered in FreeImage's bitmaps and read the next file
// ahead: load into the holder, filter its image, save the holder at
// quality 90. The sizes change from file to file (the second one with
// padded rows), so that working memory is both renewed and reused.
TEST(FilterAllFiles, CopiesHoldTheBytesOfTheHolderPath) {
  TempDir dir;
  static const RgbImage flower = testsupport::LoadRgb(testsupport::FlowerPhotoPath());
  std::vector<std::string> paths;
  // Rows of 101 pixels take 303 bytes, which four-byte alignment pads to 304; 64 and 48 pixels
  // give 192 and 144 and need no padding. The third file repeats the second one's size, and the
  // fourth is smaller.
  const struct {
    unsigned width, height;
  } sizes[] = {{64, 48}, {101, 67}, {101, 67}, {48, 40}};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const RgbImage crop = testsupport::AddGaussianNoise(
        testsupport::Crop(flower, 600 + 30 * unsigned(i), 400, sizes[i].width, sizes[i].height), 12.0, unsigned(i));
    wxImage image(crop.width, crop.height, false);
    std::copy(crop.pixels.begin(), crop.pixels.end(), image.GetData());
    ImageData holder;
    holder.SetImage(&image);
    paths.push_back(dir.File("photo" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(SaveImageFile(&holder, paths.back().c_str(), 92));
  }
  for (bool adjusted : {false, true}) {
    SCOPED_TRACE(adjusted);
    FilterSettings settings = StandardSettings();
    // The amount below is set in both passes, so this switch alone decides whether gamma is
    // applied.
    settings.gammaEnabled = adjusted;
    settings.gammaAmount = 80;
    ThresholdSink sink;
    const FilterAllFilesSummary summary = FilterAllFiles(paths, settings, sink);
    ASSERT_EQ(summary.written.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      std::unique_ptr<ImageData> holder = LoadImageFile(paths[i].c_str());
      ASSERT_TRUE(holder && holder->GetImage()->IsOk());
      wxImage& image = *holder->GetImage();
      const RgbBuffer filtered =
          FilterAndAdjust(FilterType::Standard, image.GetData(), image.GetWidth(), image.GetHeight(), settings, nullptr);
      ASSERT_TRUE(filtered);
      // The result goes back into the holder's own image, so that the save below encodes the
      // filtered pixels through the holder.
      std::copy(filtered.get(), filtered.get() + std::size_t(image.GetWidth()) * image.GetHeight() * 3,
                image.GetData());
      const std::string reference = dir.File("reference.jpg");
      ASSERT_TRUE(SaveImageFile(holder.get(), reference.c_str(), kFilteredCopyQuality));
      EXPECT_EQ(FileText(summary.written[i]), FileText(reference)) << paths[i];
      // Frees the name for the second pass, which would otherwise find photo0_filtered.jpg taken
      // and write photo0_2_filtered.jpg.
      std::filesystem::remove(summary.written[i]);
    }
  }
}

// Calls a function at the first report of a given value.
class ActingSink : public ProgressSink {
 public:
  ActingSink(int at, std::function<void()> act) : at_(at), act_(std::move(act)) {}

 protected:
  void OnReport(int percent) override {
    // The exchange empties act_ before the call, so the action runs once even if the same
    // percentage is reported again.
    if (percent == at_ && act_) std::exchange(act_, nullptr)();
  }

 private:
  int at_;
  std::function<void()> act_;
};

// A file is read at its turn, as the list stands then: one that appears
// while the file before it is filtered (after the run has looked ahead) is
// filtered all the same.
TEST(FilterAllFiles, AFileThatAppearsDuringTheRunIsFilteredAtItsTurn) {
  TempDir dir;
  TempDir elsewhere;
  const std::string late = dir.File("late.png");
  // The picture is prepared in another directory, so that late.png is absent when the run starts
  // and the sink needs only to copy it into place.
  const std::string made = WritePhoto(elsewhere, "late.png", 2);
  const std::vector<std::string> paths = {WritePhoto(dir, "a.png", 1), late};
  // 51: the report before the second file.
  ActingSink sink(51, [&] { std::filesystem::copy_file(made, late); });
  const FilterAllFilesSummary summary = FilterAllFiles(paths, QuickSettings(), sink);
  EXPECT_TRUE(summary.failed.empty());
  EXPECT_EQ(summary.written, (std::vector<std::string>{dir.File("a_filtered.jpg"), dir.File("late_filtered.jpg")}));
}
