// Every input that once made a fuzz target crash, overflow, leak or hang is
// kept in fuzz/findings/<target>/ and read here each way a user's file is
// read: the image holder, the filters' bitmap load, the thumbnail reader and
// quenlor-cli. Each ends in a picture or in a refusal with its reason, the
// tool's in one line; under the sanitizers an overflow or a leak on the way
// fails the test.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/bitmapfiles.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/readoutcome.h"
#include "imagefiles/thumbnail.h"
#include "imagefiles/toolkitfiles.h"
#include "support/runprocess.h"
#include "support/testsupport.h"

namespace {

using testsupport::RunCli;
using testsupport::TempDir;

// The targets whose inputs are image files.
const char* const kImageTargets[] = {"imagefile", "jpegcodec"};

struct Finding {
  std::string target;
  std::string name;
  std::string Path() const { return std::string(QUENLOR_FUZZ_FINDINGS_DIR) + "/" + target + "/" + name; }
};

std::ostream& operator<<(std::ostream& out, const Finding& finding) {
  return out << finding.target << "/" << finding.name;
}

std::vector<Finding> Findings() {
  std::vector<Finding> findings;
  for (const char* target : kImageTargets) {
    const std::string folder = std::string(QUENLOR_FUZZ_FINDINGS_DIR) + "/" + target;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) continue;  // nothing found for this target yet
    for (const std::string& name : testsupport::FolderEntries(folder)) findings.push_back(Finding{target, name});
  }
  return findings;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The folder is where the tests look: a moved folder must not leave nothing
// to replay.
TEST(FuzzFindings, AreThere) { EXPECT_FALSE(Findings().empty()) << QUENLOR_FUZZ_FINDINGS_DIR; }

class FuzzFindingTest : public ::testing::TestWithParam<Finding> {
 protected:
  std::string path_ = GetParam().Path();
};

TEST_P(FuzzFindingTest, ReadsOrIsRefusedWithAReason) {
  ReadOutcome held;
  const std::unique_ptr<ImageData> holder = LoadImageFile(path_.c_str(), &held);
  ASSERT_TRUE(holder);
  ASSERT_NE(holder->GetImage(), nullptr);
  const wxImage& image = *holder->GetImage();
  if (image.IsOk()) {
    EXPECT_FALSE(held.Failed());
    EXPECT_GT(image.GetWidth(), 0);
    EXPECT_GT(image.GetHeight(), 0);
  } else {
    EXPECT_TRUE(held.Failed());
  }

  // The filters' load decides as the holder does.
  ReadOutcome loaded;
  const OwnedBitmap bitmap = LoadStandardBitmap(path_.c_str(), &InProcessToolkitCodec(), &loaded);
  EXPECT_EQ(bitmap != nullptr, image.IsOk());
  EXPECT_EQ(loaded.failure, held.failure);
  if (bitmap && image.IsOk()) {
    EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), static_cast<unsigned>(image.GetWidth()));
    EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), static_cast<unsigned>(image.GetHeight()));
  }

  // A thumbnail, or the placeholder of a file that gives none.
  const wxImage thumbnail = LoadThumbnailImage(path_.c_str());
  ASSERT_TRUE(thumbnail.IsOk());
  EXPECT_GT(thumbnail.GetWidth(), 0);
  EXPECT_GT(thumbnail.GetHeight(), 0);
}

TEST_P(FuzzFindingTest, ToolWritesAPictureOrSaysWhyNotInOneLine) {
  TempDir dir;
  const std::string output = dir.File("out.png");
  const testsupport::ProcessResult run = RunCli({"--quiet", path_, output});
  ASSERT_TRUE(run.failure.empty()) << run.failure << "\n" << run.output;
  const std::unique_ptr<ImageData> holder = LoadImageFile(path_.c_str());
  if (holder && holder->GetImage()->IsOk()) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Exists(output));
    return;
  }
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_EQ(run.output.rfind("quenlor-cli: ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find(path_), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(output));
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzFindingTest, ::testing::ValuesIn(Findings()), [](const auto& info) {
  std::string name = info.param.target + "_" + info.param.name;
  std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
});

}  // namespace
