// Files that cannot be read, opened in the window: the row and its black
// placeholder stay, the view shows no made-up picture, and one sentence
// says which file it is and why, once when it is shown and again when
// "Filter image" is asked to work on it. A JPEG that the decoder recovers
// from without losing a row is shown as it is.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include "framefixture.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "photoframefixture.h"
#include "support/psdwriter.h"

namespace {

using frametest::kOpenedPhoto;
using frametest::Pixels;
using frametest::Press;
using frametest::ReadFile;
using frametest::Select;
using frametest::WriteFile;

// The bytes of a file, changed.
using Damage = std::function<std::string(const std::string& bytes)>;

std::string KeepFraction(const std::string& bytes, double fraction) {
  return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
}

// A binary PPM up to the newline after its largest value ("P6\n2268 1512\n255\n").
std::string PpmHeaderOnly(const std::string& bytes) {
  std::size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    at = bytes.find_first_not_of(" \t\r\n", at);
    at = bytes.find_first_of(" \t\r\n", at);
  }
  return bytes.substr(0, at + 1);
}

// Bytes that belong to no segment, before the JPEG's quantisation tables:
// libjpeg warns of them, skips them and decodes every row.
std::string ExtraneousBytesBeforeTables(const std::string& bytes) {
  const std::size_t tables = bytes.find("\xFF\xDB", 2);
  EXPECT_NE(tables, std::string::npos);
  std::string damaged = bytes;
  damaged.insert(tables, std::string("\x12\x34\x56", 3));
  return damaged;
}

// The first half of a file with an end marker appended.
std::string HalfWithEndMarker(const std::string& bytes) { return KeepFraction(bytes, 0.5) + "\xFF\xD9"; }

// 5000 bytes in the middle overwritten with other bytes.
std::string Overwritten(const std::string& bytes) {
  std::string damaged = bytes;
  std::uint32_t state = 12345;
  for (std::size_t at = bytes.size() / 2; at < bytes.size() / 2 + 5000 && at < bytes.size(); ++at) {
    state = state * 1103515245u + 12345u;
    damaged[at] = static_cast<char>(state >> 16);
  }
  return damaged;
}

std::string WithoutEndMarker(const std::string& bytes) { return bytes.substr(0, bytes.size() - 2); }

class UnreadableFilesTest : public frametest::PhotoFrameTest {
 protected:
  UnreadableFilesTest() { frametest::Pump(); }

  // The flower photograph in format (the file's extension), written once
  // per test through the holder; "progressive.jpg" is a progressive JPEG.
  std::string Intact(const std::string& format) {
    const std::string path = directory.File("intact." + format);
    if (!wxFileExists(path)) {
      const std::unique_ptr<ImageData> holder = LoadImageFile(kOpenedPhoto);
      if (format == "progressive.jpg") {
        EXPECT_TRUE(FreeImage_Save(FIF_JPEG, holder->GetBitmap(), path.c_str(), 90 | JPEG_PROGRESSIVE)) << path;
      } else if (format == "psd") {
        // FreeImage's PSD writer leaks a row's buffer: the file is made here.
        const wxImage& image = *holder->GetImage();
        const psdwriter::Bytes psd = psdwriter::Write(static_cast<std::uint32_t>(image.GetWidth()),
                                                      static_cast<std::uint32_t>(image.GetHeight()), image.GetData());
        WriteFile(path, std::string(psd.begin(), psd.end()));
      } else {
        EXPECT_TRUE(SaveImageFile(holder.get(), path.c_str(), 100)) << path;
      }
    }
    return path;
  }

  // What the images grid's row shows in its thumbnail cell.
  wxImage Thumbnail(int row) {
    wxGridCellRenderer* renderer = frame->ImagesGrid->GetCellRenderer(row, 0);
    auto* cell = dynamic_cast<ImageCellRenderer*>(renderer);
    const wxImage image = cell != nullptr ? cell->GetBitmap().ConvertToImage() : wxImage();
    renderer->DecRef();
    return image;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const frametest::Message& message : prompts.messages) texts.push_back(message.text);
    return texts;
  }
};

struct CutFile {
  const char* name;    // the damaged file's name
  const char* format;  // the format it was written in
  Damage damage;
  const char* cause = "it ends before its last row.";
};

TEST_F(UnreadableFilesTest, ACutFileIsNamedWithItsCauseAndShowsNoMadeUpPicture) {
  const CutFile cases[] = {
      {"cut by one byte.bmp", "bmp", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
      {"cut to half.bmp", "bmp", [](const std::string& b) { return KeepFraction(b, 0.5); }},
      {"cut to a tenth.jpg", "jpg", [](const std::string& b) { return KeepFraction(b, 0.1); }},
      {"cut to half.jpg", "jpg", [](const std::string& b) { return KeepFraction(b, 0.5); }},
      {"cut after its header.ppm", "ppm", PpmHeaderOnly},
      {"cut to half.png", "png", [](const std::string& b) { return KeepFraction(b, 0.5); }},
      {"cut to half.tif", "tif", [](const std::string& b) { return KeepFraction(b, 0.5); }},
      {"cut to half, end marker appended.jpg", "jpg", HalfWithEndMarker},
      {"progressive cut to half, end marker appended.jpg", "progressive.jpg", HalfWithEndMarker},
      {"overwritten.jpg", "jpg", Overwritten, "some of its data is corrupt."},
  };
  for (const CutFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = directory.File(c.name);
    WriteFile(path, c.damage(ReadFile(Intact(c.format))));
    prompts.messages.clear();
    ASSERT_TRUE(files.Open(frame.frame, {path}));

    ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
    EXPECT_EQ(frame->currentPath, wxString::FromUTF8(path));
    ASSERT_NE(frame->displayedImage, nullptr);
    EXPECT_FALSE(frame->displayedImage->IsOk()) << "a made-up picture is shown";
    EXPECT_EQ(frame->ShownSize(), wxSize(0, 0));
    const std::string why = std::string(c.name) + " is damaged: " + c.cause;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{why});
    if (!prompts.messages.empty()) {
      EXPECT_EQ(prompts.messages[0].caption, "Error");
      EXPECT_TRUE(prompts.messages[0].style & wxICON_ERROR);
    }
  }
}

// The little-endian 32-bit field at `at` set to value.
std::string WithField(std::string bytes, std::size_t at, std::uint32_t value) {
  const char field[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  if (bytes.size() >= at + 4) bytes.replace(at, 4, field, 4);
  return bytes;
}

// A byte in the middle of the PNG's image data changed.
std::string PngDataChanged(const std::string& bytes) {
  const std::size_t data = bytes.find("IDAT");
  EXPECT_NE(data, std::string::npos);
  std::string damaged = bytes;
  damaged.at(data + 4 + 300) ^= 0x5A;
  return damaged;
}

struct DamagedFile {
  const char* name;
  const char* format;
  Damage damage;
  const char* cause;  // the sentence after the file's name
};

TEST_F(UnreadableFilesTest, ADamagedFileIsNamedWithItsOwnCause) {
  const std::string corrupt = " is damaged: some of its data is corrupt.";
  const std::string endsEarly = " is damaged: it ends before its last row.";
  const std::string noImage = " cannot be read: it is not an image file in a format that can be read.";
  const DamagedFile cases[] = {
      {"pixels inside its header.bmp", "bmp", [](const std::string& b) { return WithField(b, 10, 20); },
       corrupt.c_str()},
      {"a byte changed.png", "png", PngDataChanged, corrupt.c_str()},
      {"cut to half.psd", "psd", [](const std::string& b) { return KeepFraction(b, 0.5); }, endsEarly.c_str()},
      // 154 bytes that claim 240 megapixels.
      {"claims too much.bmp", "bmp",
       [](const std::string& b) { return WithField(WithField(b.substr(0, 154), 18, 16000), 22, 15000); },
       endsEarly.c_str()},
      {"error page.jpg", "html",
       [](const std::string&) { return std::string("<!DOCTYPE html>\n<html><body>404 Not Found</body></html>\n"); },
       noImage.c_str()},
  };
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = directory.File(c.name);
    WriteFile(path, c.damage(std::string(c.format) == "html" ? std::string() : ReadFile(Intact(c.format))));
    prompts.messages.clear();
    ASSERT_TRUE(files.Open(frame.frame, {path}));
    ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 1);
    ASSERT_NE(frame->displayedImage, nullptr);
    EXPECT_FALSE(frame->displayedImage->IsOk()) << "a wrong picture is shown";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.name + std::string(c.cause)});
    // The row keeps its black placeholder.
    const std::vector<unsigned char> thumbnail = Pixels(Thumbnail(0));
    EXPECT_TRUE(std::all_of(thumbnail.begin(), thumbnail.end(), [](unsigned char v) { return v == 0; }));
  }
}

TEST_F(UnreadableFilesTest, AJpegRecoveredWithEveryRowIsShownAsItIs) {
  const struct {
    const char* name;
    std::string intact;  // the file before the damage
    Damage damage;
  } cases[] = {
      {"extraneous bytes.jpg", kOpenedPhoto, ExtraneousBytesBeforeTables},
      {"no end marker.jpg", kOpenedPhoto, WithoutEndMarker},
      {"progressive, no end marker.jpg", Intact("progressive.jpg"), WithoutEndMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = directory.File(c.name);
    WriteFile(path, c.damage(ReadFile(c.intact)));
    const std::unique_ptr<ImageData> intact = LoadImageFile(c.intact.c_str());
    ASSERT_TRUE(intact && intact->GetImage()->IsOk());

    ASSERT_TRUE(files.Open(frame.frame, {path}));
    ASSERT_NE(frame->displayedImage, nullptr);
    ASSERT_TRUE(frame->displayedImage->IsOk());
    EXPECT_TRUE(Pixels(*frame->displayedImage) == Pixels(*intact->GetImage()));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  }
}

TEST_F(UnreadableFilesTest, ATextFileNamedLikeARawPhotoIsExplainedOnceAndNotFiltered) {
  const std::string notes = directory.File("notes.CR2");
  WriteFile(notes, "Shoot on Saturday: the lake at dawn, then the old mill.\n");
  // A fresh temporary folder shows whether "Filter image" began anything.
  const frametest::FreshTemporaryFolder temporary;

  ASSERT_TRUE(files.Open(frame.frame, {kOpenedPhoto, notes}));
  ASSERT_EQ(frame->ImagesGrid->GetNumberRows(), 2);
  EXPECT_TRUE(prompts.messages.empty());
  // The row keeps its black placeholder.
  const wxImage placeholder = Thumbnail(1);
  ASSERT_TRUE(placeholder.IsOk());
  const std::vector<unsigned char> thumbnail = Pixels(placeholder);
  EXPECT_TRUE(std::all_of(thumbnail.begin(), thumbnail.end(), [](unsigned char v) { return v == 0; }));

  const std::string why = "notes.CR2 cannot be read: it is not an image file in a format that can be read.";
  Select(frame.frame, 1);
  EXPECT_EQ(frame->currentPath, wxString::FromUTF8(notes));
  EXPECT_EQ(frame->ShownSize(), wxSize(0, 0));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{why});
  // The row already shown is not read again, nor explained again.
  Select(frame.frame, 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{why});

  Press(frame->FilterImageButton);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{why, why}));
  EXPECT_FALSE(frame->undoHistory.HasItems());
  EXPECT_FALSE(frame->UndoMenuItem->IsEnabled());
  EXPECT_EQ(temporary.Entries(), std::vector<std::string>{})
      << "a copy for Undo was made of a file that cannot be read";

  // The readable row is shown again without a word.
  Select(frame.frame, 0);
  ASSERT_TRUE(frame->displayedImage != nullptr && frame->displayedImage->IsOk());
  EXPECT_EQ(prompts.messages.size(), 2u);
}

}  // namespace
