// The image holder: pixel copies between bitmap and toolkit image, the
// conversion of every bitmap kind FreeImage loads, and how a file is read.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>
#include <functional>
#include <random>

#include "imagefiles/imagedata.h"
#include "core/imagefixtures.h"
#include "support/testsupport.h"

namespace {

using namespace imagefixtures;
using testsupport::TempDir;

// Fails a test that made the toolkit assert.
class HolderTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so asserts_ is still counting. The count is
  // static, but each AssertCounter resets it on construction, so a failure in one test does not
  // carry over to the next.
  void TearDown() override { EXPECT_EQ(AssertCounter::count(), 0) << "the toolkit asserted"; }
  AssertCounter asserts_;
};

// ---- Pixel copies -------------------------------------------------------

class PixelCopyTest : public HolderTest, public ::testing::WithParamInterface<unsigned> {};

// 13 pixels wide: a 24-bit row is padded to 40 bytes, so a copy that
// ignores the pitch shows.
TEST_P(PixelCopyTest, BitmapToImageFlipsRowsAndDropsAlpha) {
  BitmapPtr bitmap = MakeBitmap(13, 7, GetParam(), Pattern);
  // Passing false leaves the bitmap with its BitmapPtr, which unloads it at the end of the test.
  // Passing true gives it away and needs release() instead, as in the round trip further down.
  std::unique_ptr<wxImage> image(FreeImageToWxImage(bitmap.get(), false));
  ASSERT_TRUE(image);
  EXPECT_TRUE(ImageEquals(*image, 13, 7, Pattern));
  // MakeBitmap fills alpha with 200 at 32 bits, so in that run there really is an alpha channel to
  // drop.
  EXPECT_FALSE(image->HasAlpha());
}

TEST_P(PixelCopyTest, HolderKeepsBitmapDepthAndShowsItsPixels) {
  ImageData holder;
  // The holder takes over the bitmap, hence release(): a BitmapPtr that kept it would unload it a
  // second time.
  holder.SetBitmap(MakeBitmap(13, 7, GetParam(), Pattern).release());
  ASSERT_NE(holder.GetImage(), nullptr);
  EXPECT_TRUE(ImageEquals(*holder.GetImage(), 13, 7, Pattern));
  // A 32-bit bitmap stays at 32 bits in the holder. Only the kinds tested further down are brought
  // to 24 bits.
  EXPECT_EQ(FreeImage_GetBPP(holder.GetBitmap()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(StandardDepths, PixelCopyTest, ::testing::Values(24u, 32u));

TEST_F(HolderTest, ImageToBitmapFlipsRowsAndRoundTripsUnchanged) {
  wxImage image = MakeImage(13, 7, Pattern);
  BitmapPtr bitmap(WxImageToFreeImage(&image, false));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), 24u);
  for (unsigned y = 0; y < 7; ++y) {
    for (unsigned x = 0; x < 13; ++x) ASSERT_EQ(BitmapPixel(bitmap.get(), x, y), Pattern(x, y));
  }
  std::unique_ptr<wxImage> back(FreeImageToWxImage(bitmap.release(), true));
  ASSERT_TRUE(back);
  EXPECT_TRUE(ImageEquals(*back, 13, 7, Pattern));
}

TEST_F(HolderTest, InvalidOrMissingImagesGiveNoBitmap) {
  wxImage invalid;
  EXPECT_EQ(WxImageToFreeImage(&invalid, false), nullptr);
  EXPECT_EQ(WxImageToFreeImage(nullptr, false), nullptr);
  EXPECT_EQ(FreeImageToWxImage(nullptr, true), nullptr);

  ImageData holder;
  holder.SetImage(&invalid);
  // An invalid image still gives a non-null wxImage, but no bitmap. Callers have to test IsOk() on
  // the image, as a null check alone does not reveal the failure.
  ASSERT_NE(holder.GetImage(), nullptr);
  EXPECT_FALSE(holder.GetImage()->IsOk());
  EXPECT_EQ(holder.GetBitmap(), nullptr);
}

TEST_F(HolderTest, SetImageMakesADeepCopy) {
  wxImage original = MakeImage(13, 7, Pattern);
  ImageData holder;
  holder.SetImage(&original);
  // The two edits hit the first and the last pixel of the 13x7 image. ImageEquals compares the
  // holder's copy with the untouched Pattern, so an edit that reached it would be reported at
  // (0,0) or (12,6).
  original.SetRGB(0, 0, 1, 2, 3);  // the caller keeps editing its own image
  original.SetRGB(12, 6, 4, 5, 6);
  ASSERT_NE(holder.GetImage(), nullptr);
  EXPECT_NE(holder.GetImage()->GetData(), original.GetData());
  EXPECT_TRUE(ImageEquals(*holder.GetImage(), 13, 7, Pattern));
  ASSERT_NE(holder.GetBitmap(), nullptr);
  EXPECT_EQ(BitmapPixel(holder.GetBitmap(), 0, 0), Pattern(0, 0));
  holder.Clear();
  EXPECT_EQ(holder.GetImage(), nullptr);
  EXPECT_EQ(holder.GetBitmap(), nullptr);
}

// ---- Bitmaps that are not 24- or 32-bit RGB ------------------------------

struct BitmapKind {
  // Also used as the suffix of the generated test name, so it must be unique in the table and hold
  // only characters that GoogleTest accepts there: letters, digits and underscores.
  const char* name;
  // A factory rather than a finished bitmap: every test gets a fresh one to give away or convert,
  // and no FreeImage call is made while the static table is being built.
  std::function<BitmapPtr()> make;     // a 9x5 bitmap
  std::function<Rgb(unsigned, unsigned)> expected;  // its colours, top row first
};

// GoogleTest prints the parameter with this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BitmapKind& kind) { return out << kind.name; }

// RGBQUAD starts with blue where FreeImage uses BGR order, so {10, 20, 30, 0} is then red 30,
// green 20, blue 10. PaletteColour reads the members by name and so stays right for either order.
const RGBQUAD kPaletteColours[4] = {{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 255, 0, 0}, {90, 0, 250, 0}};

BitmapPtr Palettised(unsigned bpp) {
  BitmapPtr bitmap(FreeImage_Allocate(9, 5, bpp));
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  // Only four entries are set, which is enough because the indexes below are taken modulo 4.
  for (int i = 0; i < 4; ++i) palette[i] = kPaletteColours[i];
  for (unsigned y = 0; y < 5; ++y) {
    for (unsigned x = 0; x < 9; ++x) {
      // The index steps by one along a row and by two from row to row: pixel (3,1) gets (3 + 2) %
      // 4 = 1. PaletteColour must use the same formula.
      BYTE index = static_cast<BYTE>((x + 2 * y) % 4);
      // FreeImage counts rows from the bottom, so top row 0 goes to row 4. SetPixelIndex also
      // packs two pixels into a byte at 4 bits, which lets one loop serve both depths.
      FreeImage_SetPixelIndex(bitmap.get(), x, 4 - y, &index);
    }
  }
  return bitmap;
}

Rgb PaletteColour(unsigned x, unsigned y) {
  const RGBQUAD& q = kPaletteColours[(x + 2 * y) % 4];
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// The largest value in a 9x5 bitmap is 8 * 25 + 4 * 7 = 228, so the cast to a byte loses nothing.
// A larger bitmap could wrap round.
unsigned char Grey(unsigned x, unsigned y) { return static_cast<unsigned char>(x * 25 + y * 7); }

BitmapPtr Greyscale8() {
  BitmapPtr bitmap(FreeImage_Allocate(9, 5, 8));  // FreeImage's default palette is a grey ramp
  for (unsigned y = 0; y < 5; ++y) {
    // At 8 bits a scan line holds one index per byte, and with the grey ramp the index is also the
    // brightness.
    for (unsigned x = 0; x < 9; ++x) FreeImage_GetScanLine(bitmap.get(), 4 - y)[x] = Grey(x, y);
  }
  return bitmap;
}

// 16 bits per sample; the low byte (0xAB) must be dropped, not rounded.
template <typename Pixel, FREE_IMAGE_TYPE type>
BitmapPtr SixteenBitColour() {
  BitmapPtr bitmap(FreeImage_AllocateT(type, 9, 5));
  for (unsigned y = 0; y < 5; ++y) {
    Pixel* line = reinterpret_cast<Pixel*>(FreeImage_GetScanLine(bitmap.get(), 4 - y));
    for (unsigned x = 0; x < 9; ++x) {
      const Rgb c = Pattern(x, y);
      // Pattern(1, 0) has red 37, stored as 0x25AB. Keeping the high byte gives 37 back, while
      // rounding would give 38 because 0xAB is above the halfway mark, so an exact comparison
      // tells the two apart.
      line[x].red = static_cast<WORD>(c.r << 8 | 0xAB);
      line[x].green = static_cast<WORD>(c.g << 8 | 0xAB);
      line[x].blue = static_cast<WORD>(c.b << 8 | 0xAB);
    }
  }
  return bitmap;
}

BitmapPtr SixteenBitGrey() {
  BitmapPtr bitmap(FreeImage_AllocateT(FIT_UINT16, 9, 5));
  for (unsigned y = 0; y < 5; ++y) {
    WORD* line = reinterpret_cast<WORD*>(FreeImage_GetScanLine(bitmap.get(), 4 - y));
    for (unsigned x = 0; x < 9; ++x) line[x] = static_cast<WORD>(Grey(x, y) << 8 | 0xAB);
  }
  return bitmap;
}

Rgb GreyColour(unsigned x, unsigned y) { return {Grey(x, y), Grey(x, y), Grey(x, y)}; }

// Each row pairs a factory with the function that gives its colours, and the two must describe the
// same picture. The Rgba16 factory writes no alpha samples, and the tests compare only red, green
// and blue.
const BitmapKind kBitmapKinds[] = {
    {"Palettised8", [] { return Palettised(8); }, PaletteColour},
    {"Palettised4", [] { return Palettised(4); }, PaletteColour},
    {"Greyscale8", Greyscale8, GreyColour},
    {"Rgb16", SixteenBitColour<FIRGB16, FIT_RGB16>, Pattern},
    {"Rgba16", SixteenBitColour<FIRGBA16, FIT_RGBA16>, Pattern},
    {"Grey16", SixteenBitGrey, GreyColour},
};

class BitmapKindTest : public HolderTest, public ::testing::WithParamInterface<BitmapKind> {};

// The holder converts such a bitmap to 24 bits, so that the image shows the
// true colours and edits can be written back before saving.
TEST_P(BitmapKindTest, HolderConvertsToTwentyFourBits) {
  ImageData holder;
  // GetBitmap() returns the 24-bit version afterwards, so the pointer handed over here must not be
  // kept or used again.
  holder.SetBitmap(GetParam().make().release());
  ASSERT_NE(holder.GetImage(), nullptr);
  EXPECT_TRUE(ImageEquals(*holder.GetImage(), 9, 5, GetParam().expected));
  ASSERT_NE(holder.GetBitmap(), nullptr);
  EXPECT_EQ(FreeImage_GetBPP(holder.GetBitmap()), 24u);
  EXPECT_EQ(FreeImage_GetImageType(holder.GetBitmap()), FIT_BITMAP);
  // Pixel (8,4) is the bottom right corner, which shows that the converted bitmap, and not just
  // the image, is filled to its end.
  EXPECT_EQ(BitmapPixel(holder.GetBitmap(), 8, 4), GetParam().expected(8, 4));
}

// Thumbnails copy bitmaps without a holder; the source is left as it was.
TEST_P(BitmapKindTest, DirectCopyShowsTrueColours) {
  BitmapPtr bitmap = GetParam().make();
  const unsigned bppBefore = FreeImage_GetBPP(bitmap.get());
  std::unique_ptr<wxImage> image(FreeImageToWxImage(bitmap.get(), false));
  ASSERT_TRUE(image);
  EXPECT_TRUE(ImageEquals(*image, 9, 5, GetParam().expected));
  // The conversion has to work on a temporary bitmap: a 4-bit source must still report 4 bits
  // after the copy.
  EXPECT_EQ(FreeImage_GetBPP(bitmap.get()), bppBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitmapKindTest, ::testing::ValuesIn(kBitmapKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Floating-point and wide integer planes have no fixed white: their range
// is mapped onto 0..255, keeping the order of the values.
TEST_F(HolderTest, FloatingPointBitmapsKeepTheirBrightnessOrder) {
  BitmapPtr grey(FreeImage_AllocateT(FIT_FLOAT, 16, 1));
  BitmapPtr colour(FreeImage_AllocateT(FIT_RGBF, 16, 1));
  float* greyLine = reinterpret_cast<float*>(FreeImage_GetScanLine(grey.get(), 0));
  FIRGBF* colourLine = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(colour.get(), 0));
  for (unsigned x = 0; x < 16; ++x) {
    greyLine[x] = 0.05f * x;
    // The colour values run from 0 to 3.0, well past 1.0. Clamping at 1.0 would make x = 5 (1.0)
    // and x = 6 (1.2) equally bright and fail the strict comparison below, so the range has to be
    // scaled.
    colourLine[x] = {0.2f * x, 0.2f * x, 0.2f * x};
  }
  for (FIBITMAP* bitmap : {grey.get(), colour.get()}) {
    std::unique_ptr<wxImage> image(FreeImageToWxImage(bitmap, false));
    ASSERT_TRUE(image && image->IsOk());
    for (unsigned x = 1; x < 16; ++x) {
      EXPECT_GT(image->GetRed(x, 0), image->GetRed(x - 1, 0)) << "x=" << x;
      EXPECT_EQ(image->GetRed(x, 0), image->GetGreen(x, 0));
      EXPECT_EQ(image->GetRed(x, 0), image->GetBlue(x, 0));
    }
  }
}

// ---- Loading files -------------------------------------------------------

BitmapPtr PatternPngWithMarker(const std::string& path) {
  BitmapPtr bitmap = MakeBitmap(13, 7, 24, Pattern);
  SetCommentTag(bitmap.get(), "Marker", "made by the test");
  EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap.get(), path.c_str(), 0));
  return bitmap;
}

// The content decides over the name: the FreeImage PNG reader loads it,
// which the PNG comment in the holder's bitmap proves (the toolkit's
// readers keep no FreeImage metadata).
TEST_F(HolderTest, LoadsByContentWhenTheNameNamesAnotherFormat) {
  TempDir dir;
  const std::string path = dir.File("really-a-png.jpg");
  PatternPngWithMarker(path);
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  EXPECT_TRUE(ImageEquals(*holder->GetImage(), 13, 7, Pattern));
  ASSERT_NE(holder->GetBitmap(), nullptr);
  EXPECT_EQ(TagText(holder->GetBitmap(), FIMD_COMMENTS, "Marker"), "made by the test");
}

// Wireless bitmaps have no signature that FreeImage checks, and the toolkit
// cannot read them: only the name's extension makes them load.
TEST_F(HolderTest, LoadsByNameWhenTheContentIsNotRecognised) {
  TempDir dir;
  BitmapPtr bitmap(FreeImage_Allocate(16, 4, 1));
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  palette[0] = {0, 0, 0, 0};
  palette[1] = {255, 255, 255, 0};
  for (unsigned y = 0; y < 4; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      // Every third pixel along a diagonal count is set: (2,1) sums to 3 and takes palette entry
      // 1, white, while (1,1) sums to 2 and stays black. The expected colours below repeat this
      // rule.
      BYTE bit = (x + y) % 3 == 0;
      FreeImage_SetPixelIndex(bitmap.get(), x, 3 - y, &bit);
    }
  }
  const std::string named = dir.File("bits.wbmp");
  const std::string unnamed = dir.File("bits.dat");
  ASSERT_TRUE(FreeImage_Save(FIF_WBMP, bitmap.get(), named.c_str(), 0));
  // Both files hold the same bytes, so the extension is the only thing that can make their results
  // differ.
  WriteBytes(unnamed, ReadBytes(named));
  // Checks the premise: if FreeImage recognised the content, the test would no longer show that
  // the name was used.
  ASSERT_EQ(FreeImage_GetFileType(named.c_str(), 0), FIF_UNKNOWN);

  std::unique_ptr<ImageData> byName = LoadImageFile(named.c_str());
  ASSERT_TRUE(byName);
  EXPECT_TRUE(ImageEquals(*byName->GetImage(), 16, 4, [](unsigned x, unsigned y) {
    const unsigned char v = (x + y) % 3 == 0 ? 255 : 0;
    return Rgb{v, v, v};
  }));
  std::unique_ptr<ImageData> withoutName = LoadImageFile(unnamed.c_str());
  ASSERT_TRUE(withoutName);
  EXPECT_FALSE(withoutName->GetImage()->IsOk());
}

// A cursor file: FreeImage reads icons but not cursors, the toolkit reads
// both. The holder then gets a bitmap made from the toolkit's image. The
// cursor writer reduces colours to a palette, hence the small tolerance.
TEST_F(HolderTest, FallsBackToTheToolkitReaders) {
  TempDir dir;
  const std::string path = dir.File("pointer.cur");
  wxImage image = MakeImage(16, 16, PaletteColour);
  wxMemoryOutputStream encoded;
  ASSERT_TRUE(image.SaveFile(encoded, wxBITMAP_TYPE_CUR));
  // CopyTo fills an existing buffer, so the vector must have its full size before the call.
  std::vector<char> bytes(encoded.GetLength());
  encoded.CopyTo(bytes.data(), bytes.size());
  WriteBytes(path, bytes);
  // Shows that FreeImage itself gives up on this file, so whatever LoadImageFile returns below
  // came through the toolkit.
  ASSERT_EQ(LoadFreeImageBitmap(path.c_str(), 0), nullptr);

  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  ASSERT_TRUE(holder);
  const wxImage& loaded = *holder->GetImage();
  ASSERT_TRUE(loaded.IsOk());
  ASSERT_EQ(loaded.GetWidth(), 16);
  ASSERT_EQ(loaded.GetHeight(), 16);
  ASSERT_NE(holder->GetBitmap(), nullptr);
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      const Rgb got = PixelOf(loaded, x, y), want = PaletteColour(x, y);
      // The limit applies to the sum over the three channels, for example 4 in each.
      EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 12)
          << "(" << x << "," << y << ")";
      // Compared with the loaded colour, not the wanted one: only the cursor writer may lose
      // precision, and the copy from image to bitmap must be exact.
      EXPECT_EQ(BitmapPixel(holder->GetBitmap(), x, y), got);
    }
  }
}

struct UnreadableCase {
  const char* name;
  // Gets the test's own folder and creates the file, folder or pipe there, if the case needs one
  // at all. It runs inside the test, not when the table is built.
  std::function<std::string(const TempDir&)> make;  // returns the path
};

std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) { return out << c.name; }

const UnreadableCase kUnreadable[] = {
    {"Missing", [](const TempDir& d) { return d.File("missing.png"); }},
    {"Empty", [](const TempDir& d) { WriteBytes(d.File("empty.png"), {}); return d.File("empty.png"); }},
    {"RandomBytes",
     [](const TempDir& d) {
       // The fixed seed gives the same 5000 bytes on every run, so a failure can be repeated.
       std::mt19937 random(7);
       std::vector<char> bytes(5000);
       for (char& b : bytes) b = static_cast<char>(random());
       WriteBytes(d.File("noise.jpg"), bytes);
       return d.File("noise.jpg");
     }},
    {"TruncatedPng",
     [](const TempDir& d) {
       PatternPngWithMarker(d.File("whole.png"));
       std::vector<char> bytes = ReadBytes(d.File("whole.png"));
       // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes end just inside the
       // next chunk. The file is still recognisable as PNG but has no complete pixel data.
       bytes.resize(40);
       WriteBytes(d.File("cut.png"), bytes);
       return d.File("cut.png");
     }},
    {"Folder", [](const TempDir& d) { mkdir(d.File("folder.png").c_str(), 0700); return d.File("folder.png"); }},
    // Opening a FIFO would wait for a writer forever.
    {"Fifo", [](const TempDir& d) { mkfifo(d.File("pipe.png").c_str(), 0600); return d.File("pipe.png"); }},
};

class UnreadableFileTest : public HolderTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFileTest, GivesAHolderWithAnInvalidImage) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  std::unique_ptr<ImageData> holder = LoadImageFile(path.c_str());
  // A failed load still returns a holder. The failure shows only in the invalid image and the null
  // bitmap.
  ASSERT_TRUE(holder);
  ASSERT_NE(holder->GetImage(), nullptr);
  EXPECT_FALSE(holder->GetImage()->IsOk());
  EXPECT_EQ(holder->GetBitmap(), nullptr);
  EXPECT_FALSE(SaveImageFile(holder.get(), dir.File("out.png").c_str(), 90));
  struct stat info;
  // A non-zero result from stat means that the path does not exist, so the refused save left
  // nothing behind, not even an empty file.
  EXPECT_NE(stat(dir.File("out.png").c_str(), &info), 0) << "a failed holder wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Real photographs ----------------------------------------------------

TEST_F(HolderTest, GreyscaleJpegLoadsAsEqualRgbChannels) {
  std::unique_ptr<ImageData> holder =
      LoadImageFile(testsupport::PhotoPath("jxl/flower/flower.png.im_q85_gray.jpg").c_str());
  ASSERT_TRUE(holder && holder->GetImage()->IsOk());
  const wxImage& image = *holder->GetImage();
  EXPECT_EQ(image.GetWidth(), 2268);
  EXPECT_EQ(image.GetHeight(), 1512);
  const unsigned char* data = image.GetData();
  std::size_t unequal = 0, dark = 0;
  for (std::size_t i = 0; i < std::size_t(2268) * 1512; ++i) {
    // Mismatches are counted and checked once after the loop, as a check per pixel could print
    // millions of failures for one bad image.
    unequal += data[3 * i] != data[3 * i + 1] || data[3 * i] != data[3 * i + 2];
    dark += data[3 * i] < 128;
  }
  EXPECT_EQ(unequal, 0u);
  // Together with the next check this demands both dark and bright pixels, so an all-black or
  // all-white image, whose channels are equal too, does not pass.
  EXPECT_GT(dark, 0u);
  EXPECT_LT(dark, std::size_t(2268) * 1512);
}

// Sixteen bits per sample against the same photograph in eight bits.
TEST_F(HolderTest, SixteenBitPhotographsMatchTheirEightBitVersions) {
  const std::pair<const char*, const char*> pairs[] = {
      {"jxl/flower/flower_small.rgb.depth16.ppm", "jxl/flower/flower_small.rgb.depth8.ppm"},
      {"jxl/flower/flower_small.g.depth16.pgm", "jxl/flower/flower_small.g.depth8.pgm"},
  };
  for (const auto& [wide, narrow] : pairs) {
    SCOPED_TRACE(wide);
    std::unique_ptr<ImageData> a = LoadImageFile(testsupport::PhotoPath(wide).c_str());
    std::unique_ptr<ImageData> b = LoadImageFile(testsupport::PhotoPath(narrow).c_str());
    ASSERT_TRUE(a && b && a->GetImage()->IsOk() && b->GetImage()->IsOk());
    ASSERT_EQ(a->GetImage()->GetWidth(), b->GetImage()->GetWidth());
    ASSERT_EQ(a->GetImage()->GetHeight(), b->GetImage()->GetHeight());
    const std::size_t samples = std::size_t(a->GetImage()->GetWidth()) * a->GetImage()->GetHeight() * 3;
    int worst = 0;
    for (std::size_t i = 0; i < samples; ++i) {
      // The bytes are promoted to int before the subtraction, so a negative difference is kept and
      // abs() gives its true size.
      worst = std::max(worst, std::abs(a->GetImage()->GetData()[i] - b->GetImage()->GetData()[i]));
    }
    // One step is allowed because the two files may have been reduced differently: 0x25AB becomes
    // 37 when the low byte is dropped but 38 when rounded.
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
