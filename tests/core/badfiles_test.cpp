// Files that are broken, hostile or merely unusual, given to the image
// holder and to quenlor-cli. Each ends in a clear error or in a correct
// image of what is readable; never in a crash, a hang or a huge allocation.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/craftedfiles.h"
#include "support/bmpwriter.h"
#include "imagefiles/freeimage.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/readoutcome.h"
#include "support/childprocess.h"
#include "support/runprocess.h"
#include "support/testsupport.h"
#include "support/unprivilegedcli.h"

namespace {

using testsupport::BecomeUnprivileged;
using testsupport::ChildReport;
using testsupport::ProcessResult;
using testsupport::RunInChild;
using testsupport::RunCli;
using testsupport::TempDir;
using craftedfiles::Bytes;

struct Unloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, Unloader>;

void WriteBytes(const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(craftedfiles::WriteFile(path, bytes)) << path;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// ---- Fixtures: every file is made here; no image is shipped -------------

constexpr unsigned kWidth = 48;
constexpr unsigned kHeight = 40;

// The colour of pixel (x, y), top row first: distinct in every channel.
std::uint8_t Level(unsigned x, unsigned y, unsigned channel) {
  return static_cast<std::uint8_t>(x * 5 + y * 3 + channel * 80);
}

// FreeImage stores the bottom row first.
template <typename Pixel>
Pixel* TopRow(FIBITMAP* bitmap, unsigned y) {
  return reinterpret_cast<Pixel*>(FreeImage_GetScanLine(bitmap, FreeImage_GetHeight(bitmap) - 1 - y));
}

void SaveBitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const std::string& path, int flags = 0) {
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), flags)) << path;
}

// 16 bits per channel; v * 257 is exactly v in 8 bits.
void Write16BitTiff(const std::string& path) {
  BitmapPtr bitmap(FreeImage_AllocateT(FIT_RGB16, kWidth, kHeight));
  ASSERT_TRUE(bitmap);
  for (unsigned y = 0; y < kHeight; ++y) {
    FIRGB16* row = TopRow<FIRGB16>(bitmap.get(), y);
    for (unsigned x = 0; x < kWidth; ++x) {
      row[x] = FIRGB16{static_cast<WORD>(Level(x, y, 0) * 257), static_cast<WORD>(Level(x, y, 1) * 257),
                       static_cast<WORD>(Level(x, y, 2) * 257)};
    }
  }
  SaveBitmap(bitmap.get(), FIF_TIFF, path, TIFF_NONE);
}

void WriteGreyPng(const std::string& path) {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth, kHeight, 8));
  ASSERT_TRUE(bitmap);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  for (unsigned i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  for (unsigned y = 0; y < kHeight; ++y) {
    BYTE* row = TopRow<BYTE>(bitmap.get(), y);
    for (unsigned x = 0; x < kWidth; ++x) row[x] = Level(x, y, 1);
  }
  SaveBitmap(bitmap.get(), FIF_PNG, path);
}

RGBQUAD GifPaletteColour(unsigned index) {
  return RGBQUAD{BYTE(index * 15), BYTE(255 - index * 9), BYTE(index * 61), 0};
}
unsigned GifIndex(unsigned x, unsigned y) { return (x / 3 + y / 5 * 7) % 16; }

void WritePaletteGif(const std::string& path) {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth, kHeight, 8));
  ASSERT_TRUE(bitmap);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  for (unsigned i = 0; i < 256; ++i) palette[i] = GifPaletteColour(i % 16);
  for (unsigned y = 0; y < kHeight; ++y) {
    BYTE* row = TopRow<BYTE>(bitmap.get(), y);
    for (unsigned x = 0; x < kWidth; ++x) row[x] = static_cast<BYTE>(GifIndex(x, y));
  }
  SaveBitmap(bitmap.get(), FIF_GIF, path);
}

// The Windows V5 header, as image editors write BMP files by default:
// FreeImage refuses it, the toolkit's reader takes it.
void WriteV5Bmp(const std::string& path) {
  bmpwriter::Picture picture{kWidth, kHeight, {}};
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      for (unsigned c = 0; c < 3; ++c) picture.rgb.push_back(Level(x, y, c));
    }
  }
  const std::optional<Bytes> bytes = bmpwriter::Write(picture, {bmpwriter::InfoHeader::V5, bmpwriter::Encoding::Rgb24});
  ASSERT_TRUE(bytes);
  WriteBytes(path, *bytes);
}

// Noise: it does not compress, so half of the file holds half of the rows.
void WriteNoiseImage(const std::string& path, FREE_IMAGE_FORMAT format, int flags) {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth * 4, kHeight * 4, 24));
  ASSERT_TRUE(bitmap);
  std::mt19937 random(11);
  for (unsigned y = 0; y < FreeImage_GetHeight(bitmap.get()); ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap.get(), y);
    for (unsigned i = 0; i < FreeImage_GetLine(bitmap.get()); ++i) row[i] = static_cast<BYTE>(random());
  }
  SaveBitmap(bitmap.get(), format, path, flags);
}

// An icon of the test pattern, and the same with one of its fields
// replaced: what FreeImage's icon reader trusts.
Bytes PatternIcon() { return craftedfiles::Icon24(kWidth, kHeight, Level); }

Bytes PatternIconWith(std::size_t field, std::uint64_t value, int size) {
  Bytes icon = PatternIcon();
  craftedfiles::PutLittleEndian(icon, field, value, size);
  return icon;
}

// Icons of 256 pixels hold their image as a PNG file.
void WritePngIcon(const std::string& path) {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth, kHeight, 24));
  ASSERT_TRUE(bitmap);
  for (unsigned y = 0; y < kHeight; ++y) {
    RGBTRIPLE* row = TopRow<RGBTRIPLE>(bitmap.get(), y);
    for (unsigned x = 0; x < kWidth; ++x) row[x] = RGBTRIPLE{Level(x, y, 2), Level(x, y, 1), Level(x, y, 0)};
  }
  std::unique_ptr<FIMEMORY, void (*)(FIMEMORY*)> memory(FreeImage_OpenMemory(), FreeImage_CloseMemory);
  ASSERT_TRUE(FreeImage_SaveToMemory(FIF_PNG, bitmap.get(), memory.get(), PNG_DEFAULT));
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(FreeImage_AcquireMemory(memory.get(), &data, &size));
  WriteBytes(path, craftedfiles::IconHolding(Bytes(data, data + size), kWidth, kHeight, 32));
}

void Truncate(const std::string& path, double keep) {
  Bytes bytes = craftedfiles::ReadFile(path);
  ASSERT_GT(bytes.size(), 1000u);
  bytes.resize(static_cast<std::size_t>(bytes.size() * keep));
  WriteBytes(path, bytes);
}

// ---- The table -------------------------------------------------------------

enum class Outcome {
  kError,        // no image, and the tool says it cannot read the file
  kExactImage,   // kWidth x kHeight, every pixel as ExpectedColour says
  kDamaged,      // no image, and the tool says that the file ends before its last row
  kCorrupt       // no image, and the tool says that some of the file's data is corrupt
};

bool GivesNoImage(Outcome outcome) { return outcome != Outcome::kExactImage; }

struct BadFile {
  const char* name;
  const char* fileName;
  std::function<void(const std::string& path)> make;
  Outcome outcome;
  const char* cliMessage;  // part of the tool's error line (kError only)
  std::function<std::uint8_t(unsigned x, unsigned y, unsigned channel)> expected;
};

std::ostream& operator<<(std::ostream& out, const BadFile& file) { return out << file.name; }

const char kUnreadable[] = "not an image file in a format that can be read";

const BadFile kBadFiles[] = {
    {"EmptyFile", "empty.jpg", [](const std::string& p) { WriteBytes(p, {}); }, Outcome::kError,
     kUnreadable, nullptr},
    {"RandomBytes", "noise.png",
     [](const std::string& p) {
       std::mt19937 random(5);
       Bytes bytes(4096);
       for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
       WriteBytes(p, bytes);
     },
     Outcome::kError, kUnreadable, nullptr},
    {"TruncatedJpeg", "cut.jpg",
     [](const std::string& p) {
       WriteNoiseImage(p, FIF_JPEG, 90);
       Truncate(p, 0.5);
     },
     Outcome::kDamaged, nullptr, nullptr},
    {"TruncatedPng", "cut.png",
     [](const std::string& p) {
       WriteNoiseImage(p, FIF_PNG, PNG_DEFAULT);
       Truncate(p, 0.5);
     },
     Outcome::kDamaged, nullptr, nullptr},
    {"DecompressionBomb", "bomb.png",
     [](const std::string& p) { WriteBytes(p, craftedfiles::PngClaiming(100000, 100000)); }, Outcome::kError,
     "the image is too large (100000x100000 pixels; at most 250 megapixels and 1048576 pixels a side)", nullptr},
    // 400 megapixels, 1.2 GB as 24-bit: an allocation that succeeds on an
    // ordinary machine, unlike the 30 GB above, and so has to be refused
    // before any decoder makes it.
    {"LargeButAllocatableClaim", "large.png",
     [](const std::string& p) { WriteBytes(p, craftedfiles::PngClaiming(20000, 20000)); }, Outcome::kError,
     "the image is too large (20000x20000 pixels; at most 250 megapixels and 1048576 pixels a side)", nullptr},
    {"Tiff16Bit", "deep.tif", Write16BitTiff, Outcome::kExactImage, nullptr, Level},
    {"GreyscalePng", "grey.png", WriteGreyPng, Outcome::kExactImage, nullptr,
     [](unsigned x, unsigned y, unsigned) { return Level(x, y, 1); }},
    {"PalettisedGif", "palette.gif", WritePaletteGif, Outcome::kExactImage, nullptr,
     [](unsigned x, unsigned y, unsigned channel) {
       const RGBQUAD colour = GifPaletteColour(GifIndex(x, y));
       return channel == 0 ? colour.rgbRed : channel == 1 ? colour.rgbGreen : colour.rgbBlue;
     }},
    {"BmpV5Header", "editor.bmp", WriteV5Bmp, Outcome::kExactImage, nullptr, Level},
    // FreeImage's icon reader makes its bitmap for a bit count it knows and
    // reads the rows at the one the header claims: a crafted icon with 7176
    // bits wrote past the bitmap. It ignores the planes, the compression
    // and the entry's byte count, and would show such files wrong.
    {"SoundIcon", "sound.ico", [](const std::string& p) { WriteBytes(p, PatternIcon()); }, Outcome::kExactImage,
     nullptr, Level},
    {"PngIcon", "large.ico", WritePngIcon, Outcome::kExactImage, nullptr, Level},
    {"IconWithBitCount7176", "deep.ico",
     [](const std::string& p) { WriteBytes(p, PatternIconWith(craftedfiles::kIconBitCount, 7176, 2)); },
     Outcome::kCorrupt, nullptr, nullptr},
    {"RunLengthIcon", "packed.ico",
     [](const std::string& p) { WriteBytes(p, PatternIconWith(craftedfiles::kIconCompression, 1, 4)); },
     Outcome::kCorrupt, nullptr, nullptr},
    {"IconWithTwoPlanes", "planes.ico",
     [](const std::string& p) { WriteBytes(p, PatternIconWith(craftedfiles::kIconPlanes, 2, 2)); },
     Outcome::kCorrupt, nullptr, nullptr},
    {"IconDataPastItsEntry", "entry.ico",
     [](const std::string& p) {
       WriteBytes(p, PatternIconWith(craftedfiles::kIconEntryByteCount, PatternIcon().size() - 22 - 1, 4));
     },
     Outcome::kCorrupt, nullptr, nullptr},
    {"IconDataPastTheFileEnd", "cut.ico",
     [](const std::string& p) {
       Bytes icon = PatternIcon();
       icon.resize(icon.size() - kWidth * 3);  // the mask and part of the top row
       WriteBytes(p, icon);
     },
     Outcome::kDamaged, nullptr, nullptr},
    // Found under valgrind: FreeImage's reader took a size from the count
    // and entries it never got, a different one on every run.
    {"IconCutBeforeItsCount", "short.ico", [](const std::string& p) { WriteBytes(p, {0, 0, 1, 0, 5}); },
     Outcome::kDamaged, nullptr, nullptr},
    {"DirectoryAsFile", "folder.jpg", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
     Outcome::kError, "not a file", nullptr},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {
 protected:
  void SetUp() override {
    path_ = dir_.File(GetParam().fileName);
    ASSERT_NO_FATAL_FAILURE(GetParam().make(path_));
  }

  ::testing::AssertionResult MatchesExpectation(const wxImage& image) const {
    const BadFile& file = GetParam();
    if (GivesNoImage(file.outcome)) {
      if (image.IsOk()) {
        return ::testing::AssertionFailure() << "loaded as " << image.GetWidth() << "x" << image.GetHeight();
      }
      return ::testing::AssertionSuccess();
    }
    if (!image.IsOk()) return ::testing::AssertionFailure() << "did not load";
    if (image.GetWidth() != int(kWidth) || image.GetHeight() != int(kHeight)) {
      return ::testing::AssertionFailure() << "size " << image.GetWidth() << "x" << image.GetHeight();
    }
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        const std::uint8_t* pixel = image.GetData() + (y * kWidth + x) * 3;
        for (unsigned c = 0; c < 3; ++c) {
          if (pixel[c] != file.expected(x, y, c)) {
            return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") channel " << c << " is "
                                                 << int(pixel[c]) << ", expected " << int(file.expected(x, y, c));
          }
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  TempDir dir_;
  std::string path_;
};

TEST_P(BadFileTest, ImageHolderLoadsOrRefuses) {
  ReadOutcome outcome;
  std::unique_ptr<ImageData> holder = LoadImageFile(path_.c_str(), &outcome);
  ASSERT_TRUE(holder);
  ASSERT_NE(holder->GetImage(), nullptr);
  EXPECT_TRUE(MatchesExpectation(*holder->GetImage()));
  if (GetParam().outcome == Outcome::kDamaged) {
    EXPECT_EQ(outcome.failure, ReadFailure::EndsEarly);
  } else if (GetParam().outcome == Outcome::kCorrupt) {
    EXPECT_EQ(outcome.failure, ReadFailure::Corrupt);
  }
}

TEST_P(BadFileTest, CommandLineToolGivesOneClearLineOrAnImage) {
  const std::string output = dir_.File("out.png");
  const ProcessResult run = RunCli({"--quiet", path_, output});
  if (GivesNoImage(GetParam().outcome)) {
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string line = GetParam().outcome == Outcome::kDamaged   ? path_ + " is damaged: it ends before its last row."
                             : GetParam().outcome == Outcome::kCorrupt ? path_ + " is damaged: some of its data is corrupt."
                                                                       : "cannot read " + path_ + ": " + GetParam().cliMessage;
    EXPECT_EQ(run.output, "quenlor-cli: " + line + "\n");
    EXPECT_FALSE(Exists(output));
    return;
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::unique_ptr<ImageData> written = LoadImageFile(output.c_str());
  ASSERT_TRUE(written && written->GetImage()->IsOk());
  std::unique_ptr<ImageData> input = LoadImageFile(path_.c_str());
  EXPECT_EQ(written->GetImage()->GetWidth(), input->GetImage()->GetWidth());
  EXPECT_EQ(written->GetImage()->GetHeight(), input->GetImage()->GetHeight());
  if (GetParam().outcome != Outcome::kExactImage) return;

  // Without reduction the filter gives the image back up to the rounding of
  // its colour conversions: the tool read the right pixels.
  const std::string unreduced = dir_.File("unreduced.png");
  const ProcessResult again = RunCli({"--quiet", "--reduction", "0", path_, unreduced});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  std::unique_ptr<ImageData> back = LoadImageFile(unreduced.c_str());
  ASSERT_TRUE(back && back->GetImage()->IsOk());
  ASSERT_EQ(back->GetImage()->GetWidth(), int(kWidth));
  ASSERT_EQ(back->GetImage()->GetHeight(), int(kHeight));
  int largest = 0;
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      for (unsigned c = 0; c < 3; ++c) {
        const int value = back->GetImage()->GetData()[(y * kWidth + x) * 3 + c];
        largest = std::max(largest, std::abs(value - int(GetParam().expected(x, y, c))));
      }
    }
  }
  EXPECT_LE(largest, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Work in a child process -------------------------------------------------

long PeakResidentKb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A header's claim alone must not make the program take the memory: the
// peak resident memory of a process that loads the file hardly grows.
struct Claim {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
};

std::ostream& operator<<(std::ostream& out, const Claim& claim) { return out << claim.name; }

class HugeClaimTest : public ::testing::TestWithParam<Claim> {};

TEST_P(HugeClaimTest, IsRefusedWithoutTakingTheMemory) {
  TempDir dir;
  const std::string path = dir.File("claim.png");
  WriteBytes(path, craftedfiles::PngClaiming(GetParam().width, GetParam().height));
  const ChildReport report = RunInChild([&path](ChildReport& out) {
    const long before = PeakResidentKb();
    std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
    out.peakGrowthKb = PeakResidentKb() - before;
    out.status = holder && holder->GetImage()->IsOk() ? 1 : 0;
  });
  EXPECT_EQ(report.status, 0) << report.text;
  EXPECT_LT(report.peakGrowthKb, 64 * 1024) << "the load took " << report.peakGrowthKb / 1024 << " MB";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeClaimTest,
                         ::testing::Values(Claim{"Bomb100000x100000", 100000, 100000},
                                           Claim{"Allocatable20000x20000", 20000, 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A file the user may not read ----------------------------------------

class UnreadableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(dir_.path().c_str(), 0755);  // others may look inside, not read the file
    path_ = dir_.File("private.png");
    WriteGreyPng(path_);
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(UnreadableFileTest, ImageHolderRefuses) {
  const ChildReport report = RunInChild([this](ChildReport& out) {
    if (!BecomeUnprivileged(out)) return;
    // The permission really stops this process (else the test proves nothing).
    if (access(path_.c_str(), R_OK) == 0) {
      out.status = -3;
      return;
    }
    std::unique_ptr<ImageData> holder = LoadImageFile(path_.c_str());
    out.status = holder && holder->GetImage()->IsOk() ? 1 : 0;
  });
  EXPECT_EQ(report.status, 0) << report.text;
}

TEST_F(UnreadableFileTest, CommandLineToolSaysPermissionDenied) {
  const std::string output = dir_.File("out.png");
  const ChildReport report = testsupport::UnprivilegedCli().Run({"--quiet", path_, output});
  EXPECT_EQ(report.status, 1) << report.text;
  EXPECT_STREQ(report.text, ("quenlor-cli: cannot read " + path_ + ": Permission denied\n").c_str());
  EXPECT_FALSE(Exists(output));
}

}  // namespace
