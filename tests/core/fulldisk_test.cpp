// Every writer of the program against a full disk, simulated by a limit on
// the size of files in a child process: the write reports failure, the
// previous file stays as it was, and no partial or temporary file is left.

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filters/filterallfiles.h"
#include "imagefiles/imagedata.h"
#include "support/childprocess.h"
#include "support/runprocess.h"
#include "support/testsupport.h"

namespace {

using testsupport::ChildReport;
using testsupport::LimitFileSize;
using testsupport::ProcessResult;
using testsupport::RunCli;
using testsupport::RunInChild;
using testsupport::TempDir;

// Far smaller than any output below: noise does not compress.
constexpr rlim_t kFullDiskBytes = 16 * 1024;
const char kPreviousContent[] = "the file that was there before";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// A noisy photograph-sized tile: a few hundred kilobytes in any format.
void WriteNoisyImage(const std::string& path, unsigned seed) {
  std::mt19937 random(seed);
  wxImage image(256, 256, false);
  std::generate(image.GetData(), image.GetData() + 256 * 256 * 3, [&random] { return std::uint8_t(random()); });
  ImageData holder;
  holder.SetImage(&image);
  ASSERT_TRUE(SaveImageFile(&holder, path.c_str(), 95)) << path;
}

// ---- quenlor-cli -------------------------------------------------------------

struct CliWrite {
  const char* name;
  const char* output;  // the extension chooses FreeImage's or the toolkit's writer
  bool stack;          // the Stack Filter over two files instead of one file filtered
};

std::ostream& operator<<(std::ostream& out, const CliWrite& write) { return out << write.name; }

const CliWrite kCliWrites[] = {
    {"Png", "out.png", false},          {"Jpeg", "out.jpg", false}, {"Tiff", "out.tif", false},
    {"ToolkitAnymap", "out.pnm", false}, {"StackToPng", "out.png", true},
};

class CliFullDiskTest : public ::testing::TestWithParam<CliWrite> {
 protected:
  void SetUp() override {
    inputs_ = {dir_.File("a.png")};
    if (GetParam().stack) inputs_.push_back(dir_.File("b.png"));
    for (std::size_t i = 0; i < inputs_.size(); ++i) ASSERT_NO_FATAL_FAILURE(WriteNoisyImage(inputs_[i], i + 1));
    output_ = dir_.File(GetParam().output);
    ASSERT_NO_FATAL_FAILURE(WriteText(output_, kPreviousContent));
    before_ = testsupport::FolderEntries(dir_.path());
  }

  ChildReport RunCliWithLimit(rlim_t bytes) {
    std::vector<std::string> arguments{"--quiet"};
    if (GetParam().stack) arguments.insert(arguments.end(), {"--filter", "stack"});
    arguments.insert(arguments.end(), inputs_.begin(), inputs_.end());
    arguments.push_back(output_);
    return RunInChild([&](ChildReport& report) {
      if (!LimitFileSize(bytes)) return;
      const ProcessResult run = RunCli(arguments);
      report.status = run.exitCode;
      std::snprintf(report.text, sizeof report.text, "%s", run.output.c_str());
    });
  }

  TempDir dir_;
  std::vector<std::string> inputs_;
  std::string output_;
  std::vector<std::string> before_;
};

TEST_P(CliFullDiskTest, FailsClearlyAndKeepsThePreviousFile) {
  const ChildReport report = RunCliWithLimit(kFullDiskBytes);
  EXPECT_EQ(report.status, 1) << report.text;
  EXPECT_EQ(std::string(report.text).rfind("quenlor-cli: cannot write " + output_, 0), 0u) << report.text;
  EXPECT_EQ(ReadText(output_), kPreviousContent);
  EXPECT_EQ(testsupport::FolderEntries(dir_.path()), before_);
}

// The same run with room to write replaces the file: the limit, not the
// run, made the difference above.
TEST_P(CliFullDiskTest, ReplacesThePreviousFileWithRoomToWrite) {
  const ChildReport report = RunCliWithLimit(RLIM_INFINITY);
  EXPECT_EQ(report.status, 0) << report.text;
  std::unique_ptr<ImageData> written = LoadImageFile(output_.c_str());
  ASSERT_TRUE(written);
  ASSERT_TRUE(written->GetImage()->IsOk());
  EXPECT_EQ(written->GetImage()->GetWidth(), 256);
  EXPECT_EQ(testsupport::FolderEntries(dir_.path()), before_);
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliFullDiskTest, ::testing::ValuesIn(kCliWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- "Filter all images" ------------------------------------------------------

FilterSettings QuickSettings() {
  FilterSettings settings;
  settings.filterType = FilterType::Standard;
  settings.SetAllNoiseLevels(40);
  settings.SetAllReductionAmounts(60);
  return settings;
}

// The copies are new files, so nothing old is at stake; what matters is that
// a copy cut short by the full disk is counted as failed and never left
// behind as a truncated JPEG under its final name.
TEST(FilterAllFilesFullDisk, CountsEveryFileAsFailedAndLeavesNoPartialCopy) {
  TempDir dir;
  const std::vector<std::string> paths{dir.File("first.png"), dir.File("second.png")};
  for (std::size_t i = 0; i < paths.size(); ++i) ASSERT_NO_FATAL_FAILURE(WriteNoisyImage(paths[i], 7 + i));
  const std::vector<std::string> before = testsupport::FolderEntries(dir.path());

  auto run = [&paths](rlim_t bytes) {
    return RunInChild([&](ChildReport& report) {
      if (!LimitFileSize(bytes)) return;
      testsupport::RecordingSink sink;
      const FilterAllFilesSummary summary = FilterAllFiles(paths, QuickSettings(), sink);
      report.status = static_cast<int>(summary.written.size() * 10 + summary.failed.size());
    });
  };
  const ChildReport full = run(kFullDiskBytes);
  EXPECT_EQ(full.status, 2) << "written x 10 + failed; " << full.text;
  EXPECT_EQ(testsupport::FolderEntries(dir.path()), before);

  const ChildReport room = run(RLIM_INFINITY);
  EXPECT_EQ(room.status, 20) << "written x 10 + failed; " << room.text;
  EXPECT_EQ(testsupport::FolderEntries(dir.path()).size(), before.size() + 2);
}

}  // namespace
