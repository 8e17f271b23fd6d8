// Saving through the image holder: which writer each name reaches, what
// each format keeps of the program's tags, JPEG quality, edits written back
// into loaded files, and names outside ASCII.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <vector>
#include <fstream>
#include <functional>
#include <string>

#include "buildconfig.h"
#include "core/imagefixtures.h"
#include "imagefiles/imagedata.h"
#include "support/testsupport.h"

namespace {

using namespace imagefixtures;
using testsupport::TempDir;

const unsigned kWidth = 40, kHeight = 24;

std::unique_ptr<ImageData> GradientHolder() {
  auto holder = std::make_unique<ImageData>();
  const wxImage image = MakeImage(kWidth, kHeight, Gradient);
  holder->SetImage(&image);
  return holder;
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

long FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

std::string Expected(const char* what) {
  const std::string key = what;
  if (key == "address") return QUENLOR_WEB_ADDRESS;
  if (key == "version") return std::string(QUENLOR_VERSION) + ", build " + QUENLOR_BUILD_NUMBER;
  return std::string(QUENLOR_PRODUCT_NAME) + ", " + QUENLOR_WEB_HOST;  // "keywords"
}

// Disables one of FreeImage's plugins while it lives: FreeImage then no
// longer matches the format's names, as for a format it cannot write.
class PluginDisabled {
 public:
  explicit PluginDisabled(FREE_IMAGE_FORMAT format) : format_(format) {
    FreeImage_SetPluginEnabled(format_, FALSE);
  }
  ~PluginDisabled() { FreeImage_SetPluginEnabled(format_, TRUE); }
  PluginDisabled(const PluginDisabled&) = delete;
  PluginDisabled& operator=(const PluginDisabled&) = delete;

 private:
  FREE_IMAGE_FORMAT format_;
};

// Counts the toolkit's log messages while it is the active log target.
class CountingLog : public wxLog {
 public:
  CountingLog() : previous_(wxLog::SetActiveTarget(this)) {}
  ~CountingLog() override { wxLog::SetActiveTarget(previous_); }
  int messages() const { return messages_; }

 protected:
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++messages_; }

 private:
  wxLog* previous_;
  int messages_ = 0;
};

class SaveTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(AssertCounter::count(), 0) << "the toolkit asserted"; }
  AssertCounter asserts_;
  TempDir dir_;
};

// ---- Which names save, and how faithfully --------------------------------

enum class Outcome { Exact, Close, Refused };

struct SaveCase {
  const char* name;
  Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

// FreeImage matches extensions without regard to case, so it writes ".JPG"
// itself. ".pnm" and ".pcx" are names FreeImage cannot write; the toolkit
// writes them. ".gif": FreeImage writes only palettised GIFs and the toolkit
// has no writer for the name, so a 24-bit image is refused.
const SaveCase kSaveCases[] = {
    {"out.png", Outcome::Exact},  {"out.bmp", Outcome::Exact},  {"out.tif", Outcome::Exact},
    {"out.tiff", Outcome::Exact}, {"out.tga", Outcome::Exact},  {"out.ppm", Outcome::Exact},
    {"out.pnm", Outcome::Exact},  {"out.pcx", Outcome::Exact},  {"out.jpg", Outcome::Close},
    {"OUT.JPG", Outcome::Close},  {"out.jpeg", Outcome::Close}, {"out.gif", Outcome::Refused},
    {"out.xyz", Outcome::Refused}, {"no-extension", Outcome::Refused},
};

class SaveTableTest : public SaveTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveTableTest, SavesAndReloadsRowsInOrder) {
  std::unique_ptr<ImageData> holder = GradientHolder();
  const std::string path = dir_.File(GetParam().name);
  const bool saved = SaveImageFile(holder.get(), path.c_str(), 90);
  if (GetParam().outcome == Outcome::Refused) {
    EXPECT_FALSE(saved);
    EXPECT_TRUE(FolderEntries(dir_.path()).empty()) << "a refused save left a file";
    return;
  }
  ASSERT_TRUE(saved);
  EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{GetParam().name});
  std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
  ASSERT_TRUE(again && again->GetImage()->IsOk());
  if (GetParam().outcome == Outcome::Exact) {
    EXPECT_TRUE(ImageEquals(*again->GetImage(), kWidth, kHeight, Gradient));
  } else {
    ASSERT_EQ(again->GetImage()->GetWidth(), int(kWidth));
    ASSERT_EQ(again->GetImage()->GetHeight(), int(kHeight));
    EXPECT_LT(MeanError(*again->GetImage(), Gradient), 6.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, SaveTableTest, ::testing::ValuesIn(kSaveCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST_F(SaveTest, RefusesHoldersWithoutAnImage) {
  EXPECT_FALSE(SaveImageFile(nullptr, dir_.File("a.png").c_str(), 90));
  ImageData empty;
  EXPECT_FALSE(SaveImageFile(&empty, dir_.File("b.png").c_str(), 90));
  EXPECT_TRUE(FolderEntries(dir_.path()).empty());
}

// ---- The toolkit's writer as fallback ------------------------------------

// With FreeImage unable to write JPEG, the lower-cased name still finds
// the toolkit's JPEG writer: the file keeps its upper-case name, gets the
// quality, and carries none of the program's tags.
TEST_F(SaveTest, UpperCaseJpgFallsBackToTheToolkitWithQuality) {
  std::unique_ptr<ImageData> holder = LoadImageFile(testsupport::FlowerPhotoPath().c_str());
  ASSERT_TRUE(holder && holder->GetImage()->IsOk());
  *holder->GetImage() = holder->GetImage()->GetSubImage(wxRect(600, 400, 256, 256));
  {
    PluginDisabled noFreeImageJpeg(FIF_JPEG);
    EXPECT_TRUE(SaveImageFile(holder.get(), dir_.File("LOW.JPG").c_str(), 30));
    EXPECT_TRUE(SaveImageFile(holder.get(), dir_.File("HIGH.JPG").c_str(), 95));
    // The toolkit has no writer for this name.
    EXPECT_FALSE(SaveImageFile(holder.get(), dir_.File("other.jpeg").c_str(), 95));
  }
  EXPECT_FALSE(FileExists(dir_.File("low.jpg")));
  EXPECT_FALSE(FileExists(dir_.File("other.jpeg")));
  ASSERT_GT(FileSize(dir_.File("LOW.JPG")), 0);
  EXPECT_GT(FileSize(dir_.File("HIGH.JPG")), 2 * FileSize(dir_.File("LOW.JPG")));
  for (const char* name : {"LOW.JPG", "HIGH.JPG"}) {
    std::unique_ptr<ImageData> again = LoadImageFile(dir_.File(name).c_str());
    ASSERT_TRUE(again && again->GetBitmap()) << name;
    EXPECT_EQ(FreeImage_GetFileType(dir_.File(name).c_str(), 0), FIF_JPEG);
    EXPECT_EQ(TagText(again->GetBitmap(), FIMD_IPTC, "OriginatingProgram"), std::nullopt) << name;
  }
}

// The quality reaches FreeImage's JPEG writer too.
TEST_F(SaveTest, JpegQualityChangesTheFile) {
  std::unique_ptr<ImageData> holder = LoadImageFile(testsupport::FlowerPhotoPath().c_str());
  ASSERT_TRUE(holder && holder->GetImage()->IsOk());
  *holder->GetImage() = holder->GetImage()->GetSubImage(wxRect(600, 400, 256, 256));
  ASSERT_TRUE(SaveImageFile(holder.get(), dir_.File("low.jpg").c_str(), 30));
  ASSERT_TRUE(SaveImageFile(holder.get(), dir_.File("high.jpg").c_str(), 95));
  ASSERT_GT(FileSize(dir_.File("low.jpg")), 0);
  EXPECT_GT(FileSize(dir_.File("high.jpg")), 2 * FileSize(dir_.File("low.jpg")));
  std::unique_ptr<ImageData> low = LoadImageFile(dir_.File("low.jpg").c_str());
  EXPECT_TRUE(TagText(low->GetBitmap(), FIMD_IPTC, "OriginatingProgram").has_value());
}

// Save As hands the quality to every writer as its flags: at 90 FreeImage
// writes a PPM as ASCII text ("P3"). In the command-line tool's scope only
// JPEG gets it, and a PPM is binary ("P6"); the pixels are the same.
TEST_F(SaveTest, QualityReachesEveryWriterOnlyInTheDesktopScope) {
  std::unique_ptr<ImageData> holder = GradientHolder();
  const struct {
    const char* name;
    QualityScope scope;
    const char* magic;
  } cases[] = {{"desktop.ppm", QualityScope::EveryFormat, "P3"}, {"tool.ppm", QualityScope::JpegOnly, "P6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90, c.scope));
    std::ifstream file(path, std::ios::binary);
    std::string magic(2, '\0');
    file.read(&magic[0], 2);
    EXPECT_EQ(magic, c.magic);
    std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
    ASSERT_TRUE(again);
    EXPECT_TRUE(ImageEquals(*again->GetImage(), kWidth, kHeight, Gradient));
  }
}

// ---- 32-bit bitmaps ------------------------------------------------------

class AlphaSaveTest : public SaveTest {
 protected:
  void SetUp() override {
    BitmapPtr rgba = MakeBitmap(kWidth, kHeight, 32, Gradient);
    source_ = dir_.File("source.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, rgba.get(), source_.c_str(), 0));
    holder_ = LoadImageFile(source_.c_str());
    ASSERT_TRUE(holder_ && holder_->GetBitmap());
    ASSERT_EQ(FreeImage_GetBPP(holder_->GetBitmap()), 32u);
  }
  std::string source_;
  std::unique_ptr<ImageData> holder_;
};

// FreeImage's JPEG writer announces 32 bits but refuses them unless they
// are CMYK; the holder drops the alpha instead of failing, so every JPEG
// name saves, through FreeImage, with the tags.
TEST_F(AlphaSaveTest, JpegNamesSaveWithoutAlpha) {
  for (const char* name : {"a.jpg", "A.JPG", "a.jpeg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveImageFile(holder_.get(), dir_.File(name).c_str(), 90));
    std::unique_ptr<ImageData> again = LoadImageFile(dir_.File(name).c_str());
    ASSERT_TRUE(again && again->GetImage()->IsOk());
    EXPECT_LT(MeanError(*again->GetImage(), Gradient), 6.0);
    EXPECT_EQ(TagText(again->GetBitmap(), FIMD_IPTC, "OriginatingProgram"), Expected("address"));
  }
}

// An odd quality sets FreeImage's CMYK bit for TIFF, which would write the
// colours as ink values; the alpha must survive as well.
TEST_F(AlphaSaveTest, TiffAndPngKeepColoursAndAlphaAtAnyQuality) {
  for (const char* name : {"q95.tif", "q90.tif", "q95.png"}) {
    SCOPED_TRACE(name);
    const int quality = name[1] == '9' && name[2] == '5' ? 95 : 90;
    ASSERT_TRUE(SaveImageFile(holder_.get(), dir_.File(name).c_str(), quality));
    BitmapPtr reloaded(LoadFreeImageBitmap(dir_.File(name).c_str(), 0));
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(FreeImage_GetBPP(reloaded.get()), 32u);
    EXPECT_EQ(BitmapPixel(reloaded.get(), 5, 3), Gradient(5, 3));
    EXPECT_EQ(BitmapPixel(reloaded.get(), 39, 23), Gradient(39, 23));
    EXPECT_EQ(FreeImage_GetScanLine(reloaded.get(), 0)[FI_RGBA_ALPHA], 200);
  }
}

// ---- Tags ----------------------------------------------------------------

struct TagCase {
  const char* file;
  FREE_IMAGE_MDMODEL model;
  const char* key;
  const char* value;  // "address", "version", "keywords", or null: absent
};

std::ostream& operator<<(std::ostream& out, const TagCase& c) {
  return out << c.file << " " << c.key << "@" << c.model;
}

// What FreeImage's writers keep of the seven tags: JPEG the IPTC trio, PNG
// the text comment "Software".
const TagCase kTagCases[] = {
    {"t.jpg", FIMD_IPTC, "OriginatingProgram", "address"},
    {"t.jpg", FIMD_IPTC, "ProgramVersion", "version"},
    {"t.jpg", FIMD_IPTC, "Keywords", "keywords"},
    {"t.jpg", FIMD_COMMENTS, "Software", nullptr},
    {"t.jpg", FIMD_EXIF_MAIN, "Software", nullptr},
    {"t.jpg", FIMD_XMP, "CreatorTool", nullptr},
    {"t.png", FIMD_COMMENTS, "Software", "address"},
    {"t.png", FIMD_IPTC, "OriginatingProgram", nullptr},
    {"t.png", FIMD_EXIF_MAIN, "Software", nullptr},
};

class TagTest : public SaveTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagTest, FormatKeepsWhatItCan) {
  std::unique_ptr<ImageData> holder = GradientHolder();
  const std::string path = dir_.File(GetParam().file);
  ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90));
  BitmapPtr reloaded(LoadFreeImageBitmap(path.c_str(), 0));
  ASSERT_TRUE(reloaded);
  const std::optional<std::string> text = TagText(reloaded.get(), GetParam().model, GetParam().key);
  if (GetParam().value == nullptr) {
    EXPECT_EQ(text, std::nullopt);
  } else {
    EXPECT_EQ(text, Expected(GetParam().value));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, TagTest, ::testing::ValuesIn(kTagCases));

// FreeImage's TIFF writer would cut the IPTC block short, leaving records
// that claim more bytes than the block holds; a TIFF is written without it,
// while the holder's bitmap keeps the tags.
TEST_F(SaveTest, TiffGetsNoTruncatedIptcBlock) {
  std::unique_ptr<ImageData> holder = GradientHolder();
  const std::string path = dir_.File("t.tif");
  {
    // libtiff complains about FreeImage's EXIF fields through the toolkit's
    // log, which a window program would show: nothing may reach it.
    CountingLog log;
    ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90));
    ASSERT_TRUE(LoadImageFile(path.c_str()));
    EXPECT_EQ(log.messages(), 0);
  }
  BitmapPtr reloaded(LoadFreeImageBitmap(path.c_str(), 0));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, reloaded.get()), 0u);
  EXPECT_EQ(TagText(reloaded.get(), FIMD_EXIF_MAIN, "IPTC/NAA"), std::nullopt);
  EXPECT_EQ(TagText(holder->GetBitmap(), FIMD_IPTC, "ProgramVersion"), Expected("version"));
  EXPECT_TRUE(ImageEquals(*LoadImageFile(path.c_str())->GetImage(), kWidth, kHeight, Gradient));
}

// Fills freed memory with a byte: blocks of many sizes are written and
// freed, so that later allocations are likely to get memory that held it.
void LeaveFreedMemoryHolding(unsigned char value) {
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  for (std::size_t size = 64; size <= (std::size_t(1) << 20); size *= 2) {
    for (int copy = 0; copy < 4; ++copy) {
      blocks.emplace_back(new unsigned char[size]);
      std::memset(blocks.back().get(), value, size);
    }
  }
}

// libtiff starts each directory at an even offset and seeks over the odd
// byte. Written into memory, that byte must not take whatever the memory
// held before: the same image gives the same file every time.
TEST_F(SaveTest, TiffBytesDoNotDependOnWhatMemoryHeldBefore) {
  for (const auto& size : {std::pair<unsigned, unsigned>{13, 7}, {41, 23}, {40, 24}}) {
    SCOPED_TRACE(size.first);
    ImageData holder;
    const wxImage image = MakeImage(size.first, size.second, Pattern);
    holder.SetImage(&image);
    std::vector<std::string> files;
    for (unsigned char value : {0x00, 0xAB, 0xFF}) {
      const std::string path = dir_.File("t" + std::to_string(value) + ".tif");
      LeaveFreedMemoryHolding(value);
      ASSERT_TRUE(SaveImageFile(&holder, path.c_str(), 90));
      std::ifstream file(path, std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_EQ(files[2], files[0]);
  }
}

// All seven are attached to the holder's bitmap, whatever the writer keeps.
TEST_F(SaveTest, AttachesAllSevenTagsToTheBitmap) {
  std::unique_ptr<ImageData> holder = GradientHolder();
  ASSERT_TRUE(SaveImageFile(holder.get(), dir_.File("t.bmp").c_str(), 90));
  FIBITMAP* bitmap = holder->GetBitmap();
  EXPECT_EQ(TagText(bitmap, FIMD_COMMENTS, "Software"), Expected("address"));
  EXPECT_EQ(TagText(bitmap, FIMD_EXIF_MAIN, "Software"), Expected("address"));
  EXPECT_EQ(TagText(bitmap, FIMD_EXIF_RAW, "Software"), Expected("address"));
  EXPECT_EQ(TagText(bitmap, FIMD_IPTC, "OriginatingProgram"), Expected("address"));
  EXPECT_EQ(TagText(bitmap, FIMD_IPTC, "ProgramVersion"), Expected("version"));
  EXPECT_EQ(TagText(bitmap, FIMD_IPTC, "Keywords"), Expected("keywords"));
  EXPECT_EQ(TagText(bitmap, FIMD_XMP, "CreatorTool"), Expected("address"));
  FITAG* tag = nullptr;
  ASSERT_TRUE(FreeImage_GetMetadata(FIMD_XMP, bitmap, "CreatorTool", &tag));
  EXPECT_EQ(FreeImage_GetTagType(tag), FIDT_ASCII);
  EXPECT_EQ(FreeImage_GetTagLength(tag), std::string(QUENLOR_WEB_ADDRESS).size() + 1);
  EXPECT_EQ(FreeImage_GetTagCount(tag), std::string(QUENLOR_WEB_ADDRESS).size() + 1);
}

// ---- Edits to loaded files -----------------------------------------------

struct EditCase {
  const char* name;
  const char* file;
  FREE_IMAGE_FORMAT format;
  std::function<BitmapPtr()> make;
  std::function<Rgb(unsigned, unsigned)> colours;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

const RGBQUAD kFourColours[4] = {{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 255, 0, 0}, {90, 0, 250, 0}};
Rgb FourColours(unsigned x, unsigned y) {
  const RGBQUAD& q = kFourColours[(x + 2 * y) % 4];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}
BitmapPtr PalettisedBitmap() {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth, kHeight, 8));
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  for (int i = 0; i < 4; ++i) palette[i] = kFourColours[i];
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      FreeImage_GetScanLine(bitmap.get(), kHeight - 1 - y)[x] = static_cast<BYTE>((x + 2 * y) % 4);
    }
  }
  return bitmap;
}

Rgb GreyLevels(unsigned x, unsigned y) {
  const unsigned char v = static_cast<unsigned char>(x * 6 + y);
  return {v, v, v};
}
BitmapPtr GreyBitmap() {
  BitmapPtr bitmap(FreeImage_Allocate(kWidth, kHeight, 8));
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) FreeImage_GetScanLine(bitmap.get(), kHeight - 1 - y)[x] = GreyLevels(x, y).r;
  }
  return bitmap;
}

BitmapPtr Rgb16Bitmap() {
  BitmapPtr bitmap(FreeImage_AllocateT(FIT_RGB16, kWidth, kHeight));
  for (unsigned y = 0; y < kHeight; ++y) {
    FIRGB16* line = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(bitmap.get(), kHeight - 1 - y));
    for (unsigned x = 0; x < kWidth; ++x) {
      const Rgb c = Gradient(x, y);
      line[x] = {static_cast<WORD>(c.r * 257), static_cast<WORD>(c.g * 257), static_cast<WORD>(c.b * 257)};
    }
  }
  return bitmap;
}

BitmapPtr Grey16Bitmap() {
  BitmapPtr bitmap(FreeImage_AllocateT(FIT_UINT16, kWidth, kHeight));
  for (unsigned y = 0; y < kHeight; ++y) {
    WORD* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(bitmap.get(), kHeight - 1 - y));
    for (unsigned x = 0; x < kWidth; ++x) line[x] = static_cast<WORD>(GreyLevels(x, y).r * 257);
  }
  return bitmap;
}

const EditCase kEditCases[] = {
    {"PalettisedPng", "p.png", FIF_PNG, PalettisedBitmap, FourColours},
    {"GreyscalePng", "g.png", FIF_PNG, GreyBitmap, GreyLevels},
    {"Rgb16Png", "c16.png", FIF_PNG, Rgb16Bitmap, Gradient},
    {"Rgb16Tiff", "c16.tif", FIF_TIFF, Rgb16Bitmap, Gradient},
    {"Grey16Tiff", "g16.tif", FIF_TIFF, Grey16Bitmap, GreyLevels},
};

class EditTest : public SaveTest, public ::testing::WithParamInterface<EditCase> {};

// Colours that no palette or grey ramp of the source holds: they can only
// come back if the holder's bitmap took full colour.
TEST_P(EditTest, EditsLandAfterSaveAndReload) {
  const std::string path = dir_.File(GetParam().file);
  BitmapPtr source = GetParam().make();
  SetCommentTag(source.get(), "Marker", "kept");
  ASSERT_TRUE(FreeImage_Save(GetParam().format, source.get(), path.c_str(), 0));

  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  ASSERT_TRUE(ImageEquals(*holder->GetImage(), kWidth, kHeight, GetParam().colours));
  holder->GetImage()->SetRGB(0, 0, 250, 10, 20);
  holder->GetImage()->SetRGB(kWidth - 1, kHeight - 1, 1, 2, 3);
  ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90));

  std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
  ASSERT_TRUE(again);
  const auto colours = GetParam().colours;
  EXPECT_TRUE(ImageEquals(*again->GetImage(), kWidth, kHeight, [&colours](unsigned x, unsigned y) {
    if (x == 0 && y == 0) return Rgb{250, 10, 20};
    if (x == kWidth - 1 && y == kHeight - 1) return Rgb{1, 2, 3};
    return colours(x, y);
  }));
  if (GetParam().format == FIF_PNG) {
    // The loaded file's own metadata travel with the bitmap, beside ours.
    EXPECT_EQ(TagText(again->GetBitmap(), FIMD_COMMENTS, "Marker"), "kept");
    EXPECT_EQ(TagText(again->GetBitmap(), FIMD_COMMENTS, "Software"), Expected("address"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A holder whose image was replaced by one of another size saves that
// image, still with the loaded file's metadata.
TEST_F(SaveTest, ResizedImageSavesWithTheLoadedMetadata) {
  const std::string path = dir_.File("resize.png");
  BitmapPtr source = MakeBitmap(kWidth, kHeight, 24, Gradient);
  SetCommentTag(source.get(), "Marker", "kept");
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, source.get(), path.c_str(), 0));
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  *holder->GetImage() = MakeImage(17, 9, Pattern);
  ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90));
  std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
  ASSERT_TRUE(again);
  EXPECT_TRUE(ImageEquals(*again->GetImage(), 17, 9, Pattern));
  EXPECT_EQ(TagText(again->GetBitmap(), FIMD_COMMENTS, "Marker"), "kept");
}

// ---- Names outside ASCII -------------------------------------------------

// Restores the C library's character locale.
class CharacterLocale {
 public:
  explicit CharacterLocale(const char* name) : previous_(setlocale(LC_CTYPE, nullptr)) {
    setlocale(LC_CTYPE, name);
  }
  ~CharacterLocale() { setlocale(LC_CTYPE, previous_.c_str()); }
  CharacterLocale(const CharacterLocale&) = delete;
  CharacterLocale& operator=(const CharacterLocale&) = delete;

 private:
  std::string previous_;
};

// The path's bytes (UTF-8 here) must reach the file system unchanged on
// both writers and both readers, also under the plain "C" locale, in which
// the C library cannot convert them. ".pnm" is written by the toolkit; the
// cursor is read by the toolkit only.
TEST_F(SaveTest, NonAsciiNamesSaveAndLoad) {
  const std::string folder = dir_.File("zdj\xC4\x99" "cia \xE5\x86\x99\xE7\x9C\x9F");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  CharacterLocale plainC("C");
  std::unique_ptr<ImageData> holder = GradientHolder();
  for (const char* name : {"\xC5\xBC\xC3\xB3\xC5\x82w.png", "\xC5\xBC\xC3\xB3\xC5\x82w.pnm",
                           "\xC5\xBC\xC3\xB3\xC5\x82w.jpg"}) {
    const std::string path = folder + "/" + name;
    SCOPED_TRACE(path);
    ASSERT_TRUE(SaveImageFile(holder.get(), path.c_str(), 90));
    ASSERT_TRUE(FileExists(path));
    std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
    ASSERT_TRUE(again && again->GetImage()->IsOk());
    EXPECT_LT(MeanError(*again->GetImage(), Gradient), 6.0);
  }
  wxImage cursor = MakeImage(16, 16, [](unsigned, unsigned) { return Rgb{0, 0, 0}; });
  wxMemoryOutputStream encoded;
  ASSERT_TRUE(cursor.SaveFile(encoded, wxBITMAP_TYPE_CUR));
  std::vector<char> bytes(encoded.GetLength());
  encoded.CopyTo(bytes.data(), bytes.size());
  const std::string cursorPath = folder + "/\xC5\xBC\xC3\xB3\xC5\x82w.cur";
  WriteBytes(cursorPath, bytes);
  std::unique_ptr<ImageData> loaded = LoadImageFile(cursorPath.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->GetImage()->IsOk());
}

// File > Save's writer finds the toolkit's handler by the extension
// whatever its case (cameras write ".JPG"), also for names beyond ASCII
// under the "C" locale; names without a known extension are refused.
TEST_F(SaveTest, ToolkitWriterMatchesExtensionsWithoutRegardToCase) {
  CharacterLocale plainC("C");
  const wxImage image = MakeImage(24, 16, Gradient);
  const struct {
    const char* name;
    bool saved;
  } cases[] = {
      {"DSC_0001.JPG", true},        {"kwiat.Jpg", true},         {"zrzut.PNG", true},
      {"skan.TIF", true},            {"obraz.Bmp", true},         {"\xC5\x82\xC4\x85ka.JPEG", true},
      {"Stra\xC3\x9F" "e.png", true}, {"\xE5\x86\x99\xE7\x9C\x9F.JPG", true},
      {"photo.XYZ", false},          {"no-extension", false},     {".jpg", false},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.File(c.name);
    SCOPED_TRACE(path);
    EXPECT_EQ(SaveImageWithToolkitWriter(image, path.c_str()), c.saved);
    EXPECT_EQ(FileExists(path), c.saved);
    if (!c.saved) continue;
    std::unique_ptr<ImageData> again = LoadImageFile(path.c_str());
    ASSERT_TRUE(again && again->GetImage()->IsOk());
    EXPECT_EQ(again->GetImage()->GetSize(), wxSize(24, 16));
    EXPECT_LT(MeanError(*again->GetImage(), Gradient), 6.0);
  }
}

}  // namespace
