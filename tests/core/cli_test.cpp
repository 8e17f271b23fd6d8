// quenlor-cli, run as a separate process the way a user runs it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/craftedfiles.h"
#include "filters/colorspace.h"
#include "filters/filterjobs.h"
#include "imagefiles/imagedata.h"
#include "support/runprocess.h"
#include "support/testsupport.h"
#include "support/unprivilegedcli.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace fs = std::filesystem;
using BitmapPtr = std::unique_ptr<FIBITMAP, UnloadBitmap>;
using testsupport::RgbImage;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// Writes an image through the image holder (the format follows the name).
void WriteImage(const RgbImage& image, const std::string& path) {
  wxImage toolkit(image.width, image.height, false);
  std::copy(image.pixels.begin(), image.pixels.end(), toolkit.GetData());
  ImageData holder;
  holder.SetImage(&toolkit);
  ASSERT_TRUE(SaveImageFile(&holder, path.c_str(), 95)) << path;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_ = testsupport::Crop(testsupport::LoadRgb(testsupport::FlowerPhotoPath()), 700, 400, 256, 256);
    ASSERT_EQ(clean_.width, 256u);
    noisy_ = testsupport::AddGaussianNoise(clean_, 15.0);
    input_ = dir_.File("noisy.png");
    WriteImage(noisy_, input_);
  }

  TempDir dir_;
  RgbImage clean_;
  RgbImage noisy_;
  std::string input_;
};

TEST_F(CliTest, DenoisesANoisyPhotographWithTheDefaults) {
  const std::string output = dir_.File("clean.png");
  const auto run = RunCli({"--quiet", input_, output});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const RgbImage result = testsupport::LoadRgb(output);
  ASSERT_EQ(result.width, clean_.width);
  const double before = testsupport::Psnr(clean_, noisy_);
  const double after = testsupport::Psnr(clean_, result);
  EXPECT_GT(after, before + 3.0) << "before " << before << " dB, after " << after << " dB";
}

TEST_F(CliTest, OptionsReachTheFilter) {
  // Reduction 0 leaves every detail: only the colour conversion's rounding
  // remains, so the output is almost the input.
  const std::string output = dir_.File("same.png");
  const auto run = RunCli({"--quiet", "--reduction", "0", input_, output});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_GT(testsupport::Psnr(noisy_, testsupport::LoadRgb(output)), 45.0);

  // Brightness 150 with everything else neutral makes the image brighter.
  const std::string brighter = dir_.File("brighter.png");
  ASSERT_EQ(RunCli({"--quiet", "--reduction", "0", "--brightness", "150", input_, brighter}).exitCode, 0);
  const RgbImage bright = testsupport::LoadRgb(brighter);
  double sumIn = 0, sumOut = 0;
  for (std::size_t i = 0; i < noisy_.pixels.size(); ++i) {
    sumIn += noisy_.pixels[i];
    sumOut += bright.pixels[i];
  }
  EXPECT_GT(sumOut, sumIn * 1.2);
}

TEST_F(CliTest, ProgressGoesToStderrAsPlainLinesWhenNotATerminal) {
  const auto run = RunCli({input_, dir_.File("out.png")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Filtering: 0 %"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Filtering: 100 %"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Wrote "), std::string::npos);
}

TEST_F(CliTest, VellicAveragingAndIterativeFiltersCleanTheImage) {
  struct Case {
    std::vector<std::string> options;
    double minimumGain;  // dB
  };
  const std::vector<Case> cases = {
      {{"--filter", "nlmeans"}, 3.0},
      {{"--filter", "iterative", "--iterations", "10"}, 1.0},
  };
  const double before = testsupport::Psnr(clean_, noisy_);
  for (const Case& c : cases) {
    const std::string output = dir_.File("filtered.png");
    std::vector<std::string> arguments{"--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input_);
    arguments.push_back(output);
    const auto run = RunCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << c.options[1] << ": " << run.output;
    const double after = testsupport::Psnr(clean_, testsupport::LoadRgb(output));
    EXPECT_GT(after, before + c.minimumGain) << c.options[1] << ": " << before << " -> " << after;
  }
}

TEST_F(CliTest, StackAveragesSeveralShotsAndRejectsOtherSizes) {
  std::vector<std::string> arguments{"--quiet", "--filter", "stack"};
  for (unsigned shot = 0; shot < 4; ++shot) {
    const std::string path = dir_.File("shot" + std::to_string(shot) + ".png");
    WriteImage(testsupport::AddGaussianNoise(clean_, 15.0, 100 + shot), path);
    arguments.push_back(path);
  }
  const std::string output = dir_.File("stacked.png");
  arguments.push_back(output);
  const auto run = RunCli(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Four shots halve the noise: about 6 dB.
  const double single = testsupport::Psnr(clean_, noisy_);
  EXPECT_GT(testsupport::Psnr(clean_, testsupport::LoadRgb(output)), single + 4.5);

  const std::string small = dir_.File("small.png");
  WriteImage(testsupport::Crop(clean_, 0, 0, 100, 80), small);
  const std::string rejected = dir_.File("rejected.png");
  const auto mismatch = RunCli({"--quiet", "--filter", "stack", input_, small, rejected});
  EXPECT_NE(mismatch.exitCode, 0);
  EXPECT_NE(mismatch.output.find("100x80"), std::string::npos) << mismatch.output;
  EXPECT_FALSE(fs::exists(rejected));

  const auto oneInputOnly = RunCli({"--quiet", input_, small, rejected});
  EXPECT_NE(oneInputOnly.exitCode, 0);
  EXPECT_NE(oneInputOnly.output.find("only --filter stack"), std::string::npos);
}

TEST_F(CliTest, HelpListsTheDefaultsAndTheNoiseRule) {
  const auto run = RunCli({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* text : {"--noise", "15", "--reduction", "80", "--quality", "90", "--sharpen",
                           "--noise-high", "--reduction-cb", "sigma", "--iterations", "50",
                           "--smoothing", "0.5", "--nl-amount", "75", "--nl-speed", "4.5"}) {
    EXPECT_NE(run.output.find(text), std::string::npos) << text;
  }
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The compression level that a PNG's first IDAT chunk names in its zlib
// header (FLEVEL: 0 fastest, 1 fast, 2 default, 3 best), or -1.
int PngZlibLevel(const std::vector<unsigned char>& png) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = (std::size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT") && length >= 2) return png[at + 9] >> 6;
    at += 12 + length;
  }
  return -1;
}

// The first value of a JPEG's first quantisation table (the luminance DC
// step), or -1. libjpeg scales its base value 16 by the quality: 2 at 95,
// 27 at 30.
int JpegFirstQuantisationStep(const std::vector<unsigned char>& jpeg) {
  for (std::size_t at = 2; at + 5 < jpeg.size();) {
    if (jpeg[at] != 0xFF) return -1;
    const int marker = jpeg[at + 1];
    const std::size_t length = (std::size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
    if (marker == 0xDB) return jpeg[at + 5];
    at += 2 + length;
  }
  return -1;
}

// --quality is JPEG's and nothing else's: every other format comes out as
// its writer's defaults make it (binary PPM, PGM and PBM, PNG at zlib's
// default level, uncompressed Targa), whatever the quality, and the lossless
// colour ones all hold the same pixels. A quiet run prints nothing.
TEST_F(CliTest, EachFormatIsWrittenWithItsOwnDefaults) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::function<void(const std::vector<unsigned char>&)> check;
  };
  const std::size_t pixelBytes = std::size_t(noisy_.width) * noisy_.height * 3;
  const std::vector<Case> cases = {
      {"out.ppm", {},
       [&](const std::vector<unsigned char>& bytes) {
         const std::string header = "P6\n256 256\n255\n";
         ASSERT_GE(bytes.size(), header.size());
         EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
         EXPECT_EQ(bytes.size(), header.size() + pixelBytes);
       }},
      // As flags, 81 would ask FreeImage for zlib's fastest level.
      {"out.png", {"--quality", "81"},
       [](const std::vector<unsigned char>& bytes) { EXPECT_EQ(PngZlibLevel(bytes), 2); }},
      {"out.tga", {}, [](const std::vector<unsigned char>& bytes) {
         ASSERT_GT(bytes.size(), 18u);
         EXPECT_EQ(bytes[2], 2) << "image type: 2 is uncompressed true colour, 10 run-length encoded";
       }},
      {"out.bmp", {"--quality", "81"}, [](const std::vector<unsigned char>& bytes) {
         ASSERT_GT(bytes.size(), 34u);
         EXPECT_EQ(bytes[30], 0) << "compression: 0 is none";
       }},
      // Nothing to check in the bytes; the pixels and the quiet run count.
      {"out.tif", {}, [](const std::vector<unsigned char>&) {}},
      // What the name asks for: grey, one byte a pixel; black and white,
      // one bit.
      {"grey.pgm", {},
       [&](const std::vector<unsigned char>& bytes) {
         const std::string header = "P5\n256 256\n255\n";
         ASSERT_GE(bytes.size(), header.size());
         EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
         EXPECT_EQ(bytes.size(), header.size() + pixelBytes / 3);
       }},
      {"bilevel.pbm", {},
       [&](const std::vector<unsigned char>& bytes) {
         const std::string header = "P4\n256 256\n";
         ASSERT_GE(bytes.size(), header.size());
         EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
         EXPECT_EQ(bytes.size(), header.size() + pixelBytes / 3 / 8);
       }},
      {"q30.jpg", {"--quality", "30"},
       [](const std::vector<unsigned char>& bytes) { EXPECT_EQ(JpegFirstQuantisationStep(bytes), 27); }},
      {"q95.jpg", {"--quality", "95"},
       [](const std::vector<unsigned char>& bytes) { EXPECT_EQ(JpegFirstQuantisationStep(bytes), 2); }},
  };
  std::vector<RgbImage> lossless;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(input_);
    arguments.push_back(dir_.File(c.name));
    const auto run = RunCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // libtiff's complaints about FreeImage's EXIF fields included.
    EXPECT_EQ(run.output, "") << "--quiet prints nothing";
    c.check(FileBytes(dir_.File(c.name)));
    if (std::string(c.name).rfind("out.", 0) == 0) lossless.push_back(testsupport::LoadRgb(dir_.File(c.name)));
  }
  ASSERT_EQ(lossless.size(), 5u);
  ASSERT_EQ(lossless[0].width, noisy_.width);
  for (const RgbImage& image : lossless) EXPECT_EQ(image.pixels, lossless[0].pixels);
  EXPECT_NE(lossless[0].pixels, noisy_.pixels) << "the filter ran";
}

// The tool filters the pixels in FreeImage's bitmap and writes that bitmap
// back; the bytes it writes are those of the holder's way, which the
// desktop program takes: load into the holder, filter a copy of its image,
// put the result into the image and save the holder (in the tool's scope).
TEST_F(CliTest, WritesTheBytesOfTheHolderPath) {
  // 253 pixels wide: the bitmap's rows are padded.
  const RgbImage odd = testsupport::Crop(noisy_, 1, 2, 253, 171);
  const std::string rgb = dir_.File("odd.jpg");
  WriteImage(odd, rgb);
  BitmapPtr withAlpha(FreeImage_Allocate(odd.width, odd.height, 32));
  for (unsigned y = 0; y < odd.height; ++y) {
    BYTE* line = FreeImage_GetScanLine(withAlpha.get(), odd.height - 1 - y);
    for (unsigned x = 0; x < odd.width; ++x) {
      const std::uint8_t* p = odd.data() + (std::size_t(y) * odd.width + x) * 3;
      line[4 * x + FI_RGBA_RED] = p[0];
      line[4 * x + FI_RGBA_GREEN] = p[1];
      line[4 * x + FI_RGBA_BLUE] = p[2];
      line[4 * x + FI_RGBA_ALPHA] = static_cast<BYTE>(255 - y);
    }
  }
  const std::string rgba = dir_.File("alpha.png");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, withAlpha.get(), rgba.c_str(), 0));

  FilterSettings defaults;
  defaults.SetAllNoiseLevels(15);
  defaults.SetAllReductionAmounts(80);
  FilterSettings adjusted = defaults;
  adjusted.sharpenEnabled = true;
  adjusted.sharpenAmount = 30;
  adjusted.saturationEnabled = true;
  adjusted.saturationAmount = 120;
  FilterSettings vellic = defaults;
  vellic.filterType = FilterType::NLMeans;
  vellic.nlMeansAmount = 75;
  vellic.nlMeansSpeed = 7;
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    FilterSettings settings;
  } cases[] = {
      {"defaults.jpg", rgb, {}, defaults},
      {"adjusted.jpg", rgb, {"--sharpen", "30", "--saturation", "120", "--quality", "80"}, adjusted},
      {"vellic.tif", rgb, {"--filter", "nlmeans"}, vellic},
      {"alpha.png", rgba, {}, defaults},
      {"alpha.jpg", rgba, {"--sharpen", "30", "--saturation", "120"}, adjusted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.input);
    arguments.push_back(dir_.File(std::string("tool-") + c.name));
    const auto run = RunCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::unique_ptr<ImageData> holder = LoadImageFile(c.input.c_str());
    ASSERT_TRUE(holder && holder->GetImage()->IsOk());
    wxImage& image = *holder->GetImage();
    const FilterType type = c.settings.filterType == FilterType::NLMeans ? FilterType::NLMeans : FilterType::Standard;
    const RgbBuffer filtered = FilterAndAdjust(type, image.GetData(), image.GetWidth(), image.GetHeight(),
                                               c.settings, nullptr);
    ASSERT_TRUE(filtered);
    std::copy(filtered.get(), filtered.get() + std::size_t(image.GetWidth()) * image.GetHeight() * 3,
              image.GetData());
    const int quality = c.options.size() == 6 ? 80 : 90;
    const std::string reference = dir_.File(std::string("holder-") + c.name);
    ASSERT_TRUE(SaveImageFile(holder.get(), reference.c_str(), quality, QualityScope::JpegOnly));
    EXPECT_EQ(FileBytes(dir_.File(std::string("tool-") + c.name)), FileBytes(reference));
  }
}

// A cursor file, which only the toolkit's readers read, as the tool meets it.
std::string WriteCursor(const RgbImage& image, const std::string& path) {
  wxImage toolkit(image.width, image.height, false);
  std::copy(image.pixels.begin(), image.pixels.end(), toolkit.GetData());
  wxMemoryOutputStream encoded;
  EXPECT_TRUE(toolkit.SaveFile(encoded, wxBITMAP_TYPE_CUR));
  std::vector<char> bytes(encoded.GetLength());
  encoded.CopyTo(bytes.data(), bytes.size());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// What FreeImage cannot read (a cursor) or write (PCX) goes through the
// toolkit's readers and writers, which the tool loads from the module
// beside it only then.
TEST_F(CliTest, ToolkitReadsAndWritesWhatFreeImageCannot) {
  const RgbImage small = testsupport::Crop(noisy_, 0, 0, 32, 32);
  const std::string cursor = WriteCursor(small, dir_.File("pointer.cur"));
  const std::string fromCursor = dir_.File("from-cursor.png");
  const auto read = RunCli({"--quiet", "--reduction", "0", cursor, fromCursor});
  ASSERT_EQ(read.exitCode, 0) << read.output;
  const RgbImage loaded = testsupport::LoadRgb(fromCursor);
  ASSERT_EQ(loaded.width, 32u);
  // The cursor writer reduces the colours to a palette.
  EXPECT_GT(testsupport::Psnr(small, loaded), 25.0);

  const std::string pcx = dir_.File("out.pcx");
  const auto write = RunCli({"--quiet", input_, pcx});
  ASSERT_EQ(write.exitCode, 0) << write.output;
  const std::string png = dir_.File("out.png");
  ASSERT_EQ(RunCli({"--quiet", input_, png}).exitCode, 0);
  const RgbImage written = testsupport::LoadRgb(pcx);
  ASSERT_EQ(written.width, noisy_.width);
  EXPECT_EQ(written.pixels, testsupport::LoadRgb(png).pixels);
}

// A tool copied away from its module still filters what FreeImage reads;
// a file that needs the toolkit then fails with a line that names the
// module, and nothing is written.
TEST_F(CliTest, WithoutItsModuleTheToolStillFiltersWhatFreeImageReads) {
  const std::string alone = dir_.File("quenlor-cli");
  fs::copy_file(QUENLOR_CLI_PATH, alone);
  const auto plain = testsupport::RunProcess(alone, {"--quiet", input_, dir_.File("plain.png")});
  EXPECT_EQ(plain.exitCode, 0) << plain.output;
  EXPECT_TRUE(fs::exists(dir_.File("plain.png")));

  const std::string cursor = WriteCursor(testsupport::Crop(noisy_, 0, 0, 32, 32), dir_.File("pointer.cur"));
  const auto needsToolkit = testsupport::RunProcess(alone, {"--quiet", cursor, dir_.File("cursor.png")});
  EXPECT_NE(needsToolkit.exitCode, 0);
  EXPECT_NE(needsToolkit.output.find("quenlor-cli-toolkit.so"), std::string::npos) << needsToolkit.output;
  EXPECT_FALSE(fs::exists(dir_.File("cursor.png")));
}

struct BadCall {
  const char* name;
  std::vector<std::string> arguments;  // "IN" is the valid input, "DIR" the temp folder
  const char* message;                 // part of the error line
};

TEST_F(CliTest, BadCallsGiveOneClearLineAndWriteNothing) {
  const std::string out = dir_.File("out.png");
  const std::vector<BadCall> cases = {
      {"missing input", {"DIR/none.png", "OUT"}, "no such file"},
      {"directory as input", {"DIR", "OUT"}, "not a file"},
      {"not an image", {"DIR/text.png", "OUT"}, "cannot read"},
      {"output equals input", {"IN", "IN"}, "is an input file"},
      {"noise out of range", {"--noise", "101", "IN", "OUT"}, "101"},
      {"negative reduction", {"--reduction=-1", "IN", "OUT"}, "-1"},
      {"quality out of range", {"--quality", "0", "IN", "OUT"}, "quality"},
      {"unknown filter", {"--filter", "magic", "IN", "OUT"}, "magic"},
      {"missing output", {"IN"}, "FILES"},
      {"output folder missing", {"IN", "DIR/nowhere/out.png"}, "no folder"},
      {"output is a directory", {"IN", "DIR"}, "directory"},
      {"unknown output format", {"IN", "DIR/out.unknownformat"}, "cannot write"},
  };
  {
    std::ofstream text(dir_.File("text.png"));
    text << "this is not an image";
  }
  for (const BadCall& bad : cases) {
    std::vector<std::string> arguments{"--quiet"};
    for (std::string argument : bad.arguments) {
      if (argument == "IN") argument = input_;
      if (argument == "OUT") argument = out;
      if (argument.rfind("DIR", 0) == 0) argument = dir_.path() + argument.substr(3);
      arguments.push_back(argument);
    }
    const auto run = RunCli(arguments);
    EXPECT_NE(run.exitCode, 0) << bad.name;
    EXPECT_NE(run.output.find(bad.message), std::string::npos) << bad.name << ": " << run.output;
    EXPECT_FALSE(fs::exists(out)) << bad.name;
    EXPECT_FALSE(fs::exists(dir_.File("out.unknownformat"))) << bad.name;
  }
  // The input was never touched.
  EXPECT_EQ(testsupport::LoadRgb(input_).pixels, noisy_.pixels);
}

// ---- Outputs that cannot be written: refused before the work -------------

// An input whose header is sound and whose pixels are cut short: the tool
// finds that only when it reads the file, so an output refused with the
// output's message was refused before the input was read.
class UnwritableOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);  // an unprivileged child reads the input too
    ASSERT_TRUE(craftedfiles::WriteFile(input_, craftedfiles::PngClaiming(640, 480)));
    ASSERT_EQ(chmod(input_.c_str(), 0644), 0);
  }

  std::string Refusal(const std::string& output, const std::string& cause) const {
    return "quenlor-cli: cannot write " + output + ": " + cause + "\n";
  }

  TempDir dir_;
  const std::string input_ = dir_.File("cut-short.png");
};

TEST_F(UnwritableOutputTest, TheInputFailsOnlyWhenRead) {
  const auto run = RunCli({"--quiet", input_, dir_.File("out.png")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "quenlor-cli: " + input_ + " is damaged: it ends before its last row.\n");
  EXPECT_EQ(testsupport::FolderEntries(dir_.path()), std::vector<std::string>{"cut-short.png"});
}

TEST_F(UnwritableOutputTest, NamesTheOneCauseBeforeDecoding) {
  ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    std::string output;
    std::string cause;
  } cases[] = {
      {"unknown extension", dir_.File("out.xyz"), "the extension .xyz names no image format that can be written"},
      {"no extension", dir_.File("out"), "the name has no extension to choose the image format by"},
      {"GIF, written only from a palette", dir_.File("out.gif"), "the tool cannot write GIF files"},
      {"missing folder", dir_.File("nowhere/out.png"), "no folder " + dir_.File("nowhere")},
      {"a file as folder", input_ + "/out.png", input_ + " is not a folder"},
      {"a folder as output", dir_.File("folder"), "it is a directory"},
      {"a device as output", "/dev/null", "it is not a regular file, and only files are replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunCli({"--quiet", input_, c.output});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, Refusal(c.output, c.cause));
  }
  EXPECT_EQ(testsupport::FolderEntries(dir_.path()), (std::vector<std::string>{"cut-short.png", "folder"}));
  EXPECT_TRUE(testsupport::FolderEntries(dir_.File("folder")).empty());
}

// Root writes anywhere: the folder's permission is checked as a user whom
// it stops.
TEST_F(UnwritableOutputTest, AReadOnlyFolderIsRefusedBeforeDecoding) {
  const std::string folder = dir_.File("read-only");
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);  // whatever the umask
  const std::string output = folder + "/out.png";
  const testsupport::ChildReport report = testsupport::UnprivilegedCli().Run({"--quiet", input_, output});
  EXPECT_EQ(report.status, 1) << report.text;
  EXPECT_EQ(std::string(report.text), Refusal(output, "Permission denied"));
  EXPECT_TRUE(testsupport::FolderEntries(folder).empty());
}

}  // namespace
