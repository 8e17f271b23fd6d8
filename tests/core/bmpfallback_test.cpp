// BMP files that FreeImage refuses (the V4 and V5 headers image editors
// write by default, and 8-bit run lengths) open through the toolkit's BMP
// reader with exactly their pixels; the files whose structure would lead
// that reader outside the image are refused before it runs.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/image.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/craftedfiles.h"
#include "imagefiles/bmpstructure.h"
#include "imagefiles/freeimage.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "support/bmpwriter.h"
#include "support/runprocess.h"
#include "support/testsupport.h"

namespace {

using bmpwriter::Encoding;
using bmpwriter::InfoHeader;
using bmpwriter::Layout;
using bmpwriter::Picture;
using testsupport::TempDir;

// Odd sides, so that every row of every depth needs padding.
constexpr unsigned kWidth = 37;
constexpr unsigned kHeight = 23;

// A picture of at most `colours` colours, every one distinct in each
// channel, in stripes of uneven widths that shift from row to row: runs of
// several lengths and single pixels for the run-length encodings, and any
// flipped row, swapped channel or misplaced palette entry shows. With 0 it
// has a colour of its own at every pixel (for direct colour).
Picture MakePicture(unsigned colours) {
  Picture picture{kWidth, kHeight, {}};
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      if (colours == 0) {
        picture.rgb.insert(picture.rgb.end(), {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11),
                                               static_cast<std::uint8_t>(255 - x * 3 - y * 5)});
        continue;
      }
      const unsigned index = (x * x / 7 + y * 3) % colours;
      picture.rgb.insert(picture.rgb.end(), {static_cast<std::uint8_t>(index * 13 + 20),
                                             static_cast<std::uint8_t>(250 - index * 9),
                                             static_cast<std::uint8_t>(index * 31 % 256)});
    }
  }
  return picture;
}

unsigned ColoursFor(Encoding encoding) {
  switch (encoding) {
    case Encoding::Palette1: return 2;
    case Encoding::Palette4:
    case Encoding::Rle4: return 16;
    case Encoding::Palette8:
    case Encoding::Rle8: return 200;
    default: return 0;
  }
}

// The largest difference between the loaded image and the picture; -1 when
// the sizes differ.
int LargestDifference(const wxImage& image, const Picture& picture) {
  if (image.GetWidth() != int(picture.width) || image.GetHeight() != int(picture.height)) return -1;
  int largest = 0;
  for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
    largest = std::max(largest, std::abs(int(image.GetData()[i]) - int(picture.rgb[i])));
  }
  return largest;
}

// Toolkit assertions become test failures while an object of this lives: a
// reader that asserts would show the user a message box.
class AssertionsFail {
 public:
  AssertionsFail() : previous_(wxSetAssertHandler(Fail)) {}
  ~AssertionsFail() { wxSetAssertHandler(previous_); }
  AssertionsFail(const AssertionsFail&) = delete;
  AssertionsFail& operator=(const AssertionsFail&) = delete;

 private:
  static void Fail(const wxString& file, int line, const wxString&, const wxString& condition,
                   const wxString& message) {
    ADD_FAILURE() << "toolkit assertion at " << file << ":" << line << ": " << condition << " " << message;
  }
  wxAssertHandler_t previous_;
};

// ---- Layouts that open with their pixels -----------------------------------

struct LayoutCase {
  const char* name;
  Layout layout;
  int tolerance;  // 16-bit colour keeps 5 or 6 bits of each channel
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

const LayoutCase kLayouts[] = {
    {"V5Rgb24", {InfoHeader::V5, Encoding::Rgb24}, 0},
    {"V5Rgb24TopDown", {InfoHeader::V5, Encoding::Rgb24, true}, 0},
    {"V5Bgra32BitFields", {InfoHeader::V5, Encoding::Bgra32Fields}, 0},
    {"V5Rgb565BitFields", {InfoHeader::V5, Encoding::Rgb565Fields}, 7},
    {"V5Palette8", {InfoHeader::V5, Encoding::Palette8}, 0},
    {"V5Palette4TopDown", {InfoHeader::V5, Encoding::Palette4, true}, 0},
    {"V5Palette1", {InfoHeader::V5, Encoding::Palette1}, 0},
    {"V5Rle8", {InfoHeader::V5, Encoding::Rle8}, 0},
    {"V5Rle4", {InfoHeader::V5, Encoding::Rle4}, 0},
    {"V4Rgb24", {InfoHeader::V4, Encoding::Rgb24}, 0},
    {"V4Bgra32BitFields", {InfoHeader::V4, Encoding::Bgra32Fields}, 0},
    {"V4Palette8TopDown", {InfoHeader::V4, Encoding::Palette8, true}, 0},
    {"V4Rle8", {InfoHeader::V4, Encoding::Rle8}, 0},
    {"V4Rle4", {InfoHeader::V4, Encoding::Rle4}, 0},
    // The Windows 3 header with 8-bit run lengths, which FreeImage refuses too.
    {"V3Rle8", {InfoHeader::V3, Encoding::Rle8}, 0},
};

class BmpLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayoutTest, OpensWithItsPixelsThroughTheToolkit) {
  const Picture picture = MakePicture(ColoursFor(GetParam().layout.encoding));
  const std::optional<bmpwriter::Bytes> bytes = bmpwriter::Write(picture, GetParam().layout);
  ASSERT_TRUE(bytes);
  TempDir dir;
  const std::string path = dir.File("picture.bmp");
  ASSERT_TRUE(craftedfiles::WriteFile(path, *bytes));
  // The case this is about: FreeImage cannot read the file.
  {
    std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> bitmap(LoadFreeImageBitmap(path.c_str(), 0),
                                                         FreeImage_Unload);
    ASSERT_FALSE(bitmap) << "FreeImage reads this layout: the toolkit is not needed";
  }
  EXPECT_EQ(ToolkitReaderFor(path.c_str()), wxBITMAP_TYPE_BMP);

  const AssertionsFail assertionsFail;
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->GetImage()->IsOk());
  const int difference = LargestDifference(*holder->GetImage(), picture);
  EXPECT_GE(difference, 0) << "loaded as " << holder->GetImage()->GetWidth() << "x"
                           << holder->GetImage()->GetHeight();
  EXPECT_LE(difference, GetParam().tolerance);
  // The holder's bitmap holds the same pixels, for saving through FreeImage.
  ASSERT_NE(holder->GetBitmap(), nullptr);
  RGBQUAD corner;
  ASSERT_TRUE(FreeImage_GetPixelColor(holder->GetBitmap(), kWidth - 1, 0, &corner));
  const std::uint8_t* expected = &holder->GetImage()->GetData()[((kHeight - 1) * kWidth + kWidth - 1) * 3];
  EXPECT_EQ(corner.rgbRed, expected[0]);
  EXPECT_EQ(corner.rgbGreen, expected[1]);
  EXPECT_EQ(corner.rgbBlue, expected[2]);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Structures the toolkit's reader must not see -----------------------------

using Bytes = bmpwriter::Bytes;

Bytes Encoded(const Layout& layout, unsigned colours = 16) {
  const std::optional<Bytes> bytes = bmpwriter::Write(MakePicture(colours), layout);
  if (!bytes) ADD_FAILURE() << "the picture does not fit the layout";
  return bytes.value_or(Bytes{});
}

std::uint32_t DataOffset(const Bytes& bmp) {
  return bmp.at(10) | bmp.at(11) << 8 | bmp.at(12) << 16 | std::uint32_t(bmp.at(13)) << 24;
}

// A V5 RLE8 file of kWidth x kHeight whose run-length data are the given
// codes (and nothing else).
Bytes Rle8WithCodes(const Bytes& codes) {
  Bytes bmp = Encoded({InfoHeader::V5, Encoding::Rle8});
  bmp.resize(DataOffset(bmp));
  bmp.insert(bmp.end(), codes.begin(), codes.end());
  craftedfiles::PutLittleEndian(bmp, 2, bmp.size(), 4);
  craftedfiles::PutLittleEndian(bmp, 34, codes.size(), 4);
  return bmp;
}

Bytes WithField(Bytes bmp, std::size_t at, std::uint64_t value, int size) {
  craftedfiles::PutLittleEndian(bmp, at, value, size);
  return bmp;
}

struct StructureCase {
  const char* name;
  std::function<Bytes()> build;
  bool sound;
  // Refused before any reader meets it, as damaged: its rows end before
  // the last one.
  bool endsEarly = false;
};

std::ostream& operator<<(std::ostream& out, const StructureCase& c) { return out << c.name; }

const StructureCase kStructures[] = {
    {"SoundV5", [] { return Encoded({InfoHeader::V5, Encoding::Rgb24}); }, true},
    {"SoundRle4", [] { return Encoded({InfoHeader::V4, Encoding::Rle4}); }, true},
    // Found by fuzzing: an end-of-line escape turned into a delta that moves
    // up past the last row, after which the toolkit's decoder wrote the next
    // run outside the image and corrupted the heap.
    {"RleDeltaBeyondTheLastRow", [] { return Rle8WithCodes({0, 2, 0, kHeight, 1, 0, 0, 1}); }, false},
    {"RleDeltaPastTheRowEnd", [] { return Rle8WithCodes({0, 2, kWidth + 1, 0, 0, 1}); }, false},
    {"RleDeltaToTheLastPixel", [] { return Rle8WithCodes({0, 2, kWidth - 1, kHeight - 1, 1, 0, 0, 1}); }, true},
    {"RleRunPastTheRowEnd", [] { return Rle8WithCodes({kWidth + 1, 3, 0, 1}); }, false},
    {"RleRunToTheRowEnd", [] { return Rle8WithCodes({kWidth, 3, 0, 0, 0, 1}); }, true},
    {"RleLiteralPastTheRowEnd",
     [] {
       Bytes codes{0, kWidth + 1};
       codes.resize(codes.size() + kWidth + 2, 1);  // the pixels, padded to 16 bits
       codes.insert(codes.end(), {0, 1});
       return Rle8WithCodes(codes);
     },
     false},
    {"RleMoreRowsThanTheImage",
     [] {
       Bytes codes;
       for (unsigned row = 0; row <= kHeight; ++row) codes.insert(codes.end(), {0, 0});
       return Rle8WithCodes(codes);
     },
     false},
    {"RleCutShort",
     [] {
       Bytes bmp = Encoded({InfoHeader::V5, Encoding::Rle8});
       bmp.resize(DataOffset(bmp) + 40);
       return bmp;
     },
     true, true},
    {"RleDataPastTheEndOfTheFile",
     [] {
       Bytes bmp = Encoded({InfoHeader::V5, Encoding::Rle8});
       return WithField(bmp, 10, bmp.size() + 1, 4);
     },
     false, true},
    // Found by fuzzing: the toolkit's reader reads the palette that the
    // header announces and takes the pixels from where it ends, though the
    // offset points into it; the walk took the palette's last entry for an
    // end of the bitmap, the decoder wrote a literal stretch past the image.
    {"RleDataStartingInsideThePalette",
     [] {
       Bytes codes{0, kWidth + 3};
       codes.resize(codes.size() + (kWidth + 3 + 1) / 2 * 2, 1);  // the pixels, padded to 16 bits
       codes.insert(codes.end(), {0, 1});
       Bytes bmp = Rle8WithCodes(codes);
       const std::uint32_t paletteEnd = DataOffset(bmp);
       craftedfiles::PutLittleEndian(bmp, paletteEnd - 4, 0x0100, 4);  // reads as an end-of-bitmap code
       return WithField(bmp, 10, paletteEnd - 4, 4);
     },
     false},
    // Found by fuzzing: the toolkit's reader makes its colour table as long
    // as the palette and looks each pixel up in it unchecked, reading past
    // the table. A palette shorter than the bits allow is sound while every
    // pixel names one of its colours.
    {"ShortPaletteAndItsOwnColours", [] { return Encoded({InfoHeader::V5, Encoding::Palette8}, 16); }, true},
    {"PixelNamingAColourPastThePalette",
     [] {
       Bytes bmp = Encoded({InfoHeader::V5, Encoding::Palette8}, 16);
       bmp.at(DataOffset(bmp) + kWidth - 1) = 200;
       return bmp;
     },
     false},
    {"RleRunNamingAColourPastThePalette", [] { return Rle8WithCodes({3, 16, 0, 1}); }, false},
    {"RleLiteralNamingAColourPastThePalette", [] { return Rle8WithCodes({0, 3, 1, 2, 16, 0, 0, 1}); }, false},
    {"RleStoredTopDown",
     [] { return WithField(Encoded({InfoHeader::V5, Encoding::Rle8}), 22, std::uint32_t(-int(kHeight)), 4); },
     false},
    {"Rle8WithTwentyFourBits", [] { return WithField(Encoded({InfoHeader::V5, Encoding::Rle8}), 28, 24, 2); },
     false},
    // Found by fuzzing: no image can be made, and the toolkit's reader then
    // uses the one it failed to make (an assertion, a message box for the
    // user).
    {"NoRows", [] { return WithField(Encoded({InfoHeader::V5, Encoding::Rgb24}), 22, 0, 4); }, false},
    {"NoColumns", [] { return WithField(Encoded({InfoHeader::V5, Encoding::Rgb24}), 18, 0, 4); }, false},
    {"NegativeWidth",
     [] { return WithField(Encoded({InfoHeader::V5, Encoding::Rgb24}), 18, std::uint32_t(-7), 4); }, false},
};

class BmpStructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(BmpStructureTest, OnlySoundFilesReachTheToolkitsReader) {
  TempDir dir;
  const std::string path = dir.File("structure.bmp");
  ASSERT_TRUE(craftedfiles::WriteFile(path, GetParam().build()));
  EXPECT_EQ(BmpStructureIsSound(path.c_str()), GetParam().sound);
  EXPECT_EQ(ToolkitMayReadFile(path.c_str()), GetParam().sound && !GetParam().endsEarly);
  const AssertionsFail assertionsFail;
  ReadOutcome outcome;
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str(), &outcome);
  ASSERT_TRUE(holder);
  const wxImage& image = *holder->GetImage();
  EXPECT_EQ(image.IsOk(), GetParam().sound && !GetParam().endsEarly);
  EXPECT_EQ(outcome.failure == ReadFailure::EndsEarly, GetParam().endsEarly);
  if (image.IsOk()) {
    EXPECT_EQ(image.GetWidth(), int(kWidth));
    EXPECT_EQ(image.GetHeight(), int(kHeight));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpStructureTest, ::testing::ValuesIn(kStructures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Names outside ASCII under the plain "C" locale -------------------------

// Sets the C library's character locale for the lifetime of the object.
class CharacterLocale {
 public:
  explicit CharacterLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    std::setlocale(LC_CTYPE, name);
  }
  ~CharacterLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  CharacterLocale(const CharacterLocale&) = delete;
  CharacterLocale& operator=(const CharacterLocale&) = delete;

 private:
  std::string previous_;
};

// In the "C" locale the C library cannot convert the UTF-8 bytes of these
// names; the toolkit's reader must still get the file, by the name's bytes,
// in the holder and in the command-line tool.
TEST(BmpWithANonAsciiName, OpensUnderThePlainLocaleInTheHolderAndTheTool) {
  TempDir dir;
  const std::string folder = dir.File("zdj\xC4\x99" "cia \xE5\x86\x99\xE7\x9C\x9F");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string input = folder + "/\xC5\xBC\xC3\xB3\xC5\x82w Gr\xC3\xBC\xC3\x9F.bmp";
  const std::string output = folder + "/\xC5\xBC\xC3\xB3\xC5\x82w \xE8\x8A\xB1.png";
  const Picture picture = MakePicture(0);
  ASSERT_TRUE(craftedfiles::WriteFile(input, bmpwriter::Write(picture, {InfoHeader::V5, Encoding::Rgb24}).value()));

  {
    const CharacterLocale plainC("C");
    const AssertionsFail assertionsFail;
    std::unique_ptr<ImageData> holder = LoadImageFile(input.c_str());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->GetImage()->IsOk());
    EXPECT_EQ(LargestDifference(*holder->GetImage(), picture), 0);
  }

  // Without reduction the tool gives the image back up to the rounding of
  // its colour conversions.
  const testsupport::ProcessResult run = testsupport::RunProcess(
      "/usr/bin/env", {"LC_ALL=C", QUENLOR_CLI_PATH, "--quiet", "--reduction", "0", input, output});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");
  std::unique_ptr<ImageData> written = LoadImageFile(output.c_str());
  ASSERT_TRUE(written && written->GetImage()->IsOk());
  const int difference = LargestDifference(*written->GetImage(), picture);
  EXPECT_GE(difference, 0);
  EXPECT_LE(difference, 1);
}

}  // namespace
