// The temporary files behind Undo: who owns them, when they go, and that a
// snapshot reads back as the image it kept.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>

#include "frame/undohistory.h"
#include "imagefiles/imagedata.h"
#include "support/testsupport.h"

namespace {

std::string MakeFile(const testsupport::TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file != nullptr) {
    fputs("x", file);
    fclose(file);
  }
  return path;
}

TEST(UndoHistoryTest, RemoveLastDeletesNewestFirst) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a"), b = MakeFile(dir, "b");
  UndoHistory history;
  EXPECT_FALSE(history.HasItems());
  EXPECT_EQ(history.Last(), nullptr);
  history.Push(a);
  history.Push(b);
  ASSERT_NE(history.Last(), nullptr);
  EXPECT_EQ(history.Last()->ToStdString(), b);

  history.RemoveLast();
  EXPECT_FALSE(wxFileExists(b));
  EXPECT_TRUE(wxFileExists(a));
  ASSERT_NE(history.Last(), nullptr);
  EXPECT_EQ(history.Last()->ToStdString(), a);

  history.RemoveLast();
  EXPECT_FALSE(wxFileExists(a));
  EXPECT_FALSE(history.HasItems());
  history.RemoveLast();  // empty: nothing happens
  EXPECT_FALSE(history.HasItems());
}

TEST(UndoHistoryTest, ClearDeletesEveryFileAndToleratesMissingOnes) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a"), b = MakeFile(dir, "b");
  UndoHistory history;
  history.Push(a);
  history.Push(dir.File("gone-already"));
  history.Push(b);
  history.Clear();
  EXPECT_FALSE(history.HasItems());
  EXPECT_FALSE(wxFileExists(a));
  EXPECT_FALSE(wxFileExists(b));
}

TEST(UndoHistoryTest, DestructionKeepsTheFiles) {
  testsupport::TempDir dir;
  const std::string a = MakeFile(dir, "a");
  { UndoHistory history; history.Push(a); }
  EXPECT_TRUE(wxFileExists(a));
}

// 61 x 47 pixels, all different: its 8601 colour bytes end in neither a
// whole 8-byte word nor a whole 32-byte block.
wxImage GradientImage() {
  wxImage image(61, 47);
  for (int y = 0; y < 47; ++y) {
    for (int x = 0; x < 61; ++x) {
      image.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 5),
                   static_cast<unsigned char>((x * y) & 255));
    }
  }
  return image;
}

std::size_t ColourBytes(const wxImage& image) {
  return static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3;
}

TEST(UndoSnapshotTest, IsPrivateLosslessAndReadable) {
  const wxImage image = GradientImage();
  ImageData holder;
  holder.SetImage(&image);

  const wxString path = WriteUndoSnapshot(&holder).path;
  ASSERT_FALSE(path.empty());
  const std::string name = path.AfterLast('/').ToStdString();
  EXPECT_EQ(name.rfind("qlrf", 0), 0u) << name;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::unique_ptr<ImageData> back = LoadImageFile(path.c_str());
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->GetImage()->IsOk());
  ASSERT_EQ(back->GetImage()->GetWidth(), 61);
  ASSERT_EQ(back->GetImage()->GetHeight(), 47);
  EXPECT_EQ(std::memcmp(back->GetImage()->GetData(), image.GetData(), 61 * 47 * 3), 0);

  // Two snapshots never share a name.
  const wxString second = WriteUndoSnapshot(&holder).path;
  EXPECT_NE(second, path);
  UndoHistory history;
  history.Push(path);
  history.Push(second);
  history.Clear();
  EXPECT_FALSE(wxFileExists(path));
  EXPECT_FALSE(wxFileExists(second));
}

TEST(UndoSnapshotTest, AnIntactCopyReadsBackAsTheImageItKept) {
  const wxImage image = GradientImage();
  ImageData holder;
  holder.SetImage(&image);
  UndoHistory history;
  history.Push(WriteUndoSnapshot(&holder));
  const UndoSnapshot written = *history.LastSnapshot();
  ASSERT_FALSE(written.path.empty());
  ASSERT_TRUE(written.pixelChecksum.has_value());

  const wxImage back = ReadUndoSnapshot(written.path.ToStdString(), written);
  ASSERT_TRUE(back.IsOk());
  ASSERT_EQ(back.GetSize(), image.GetSize());
  EXPECT_EQ(std::memcmp(back.GetData(), image.GetData(), ColourBytes(image)), 0);
  history.Clear();
}

// The copy replaced by another picture of its size, whose bitmap file is
// exactly as long: the pixels alone tell it apart. The changes reach every
// part of the checksum's walk (the 32-byte blocks, the 8-byte words after
// them, the last bytes), and the swaps move words without changing any
// value, which a sum of the words would not see.
TEST(UndoSnapshotTest, ACopyReplacedByOtherPixelsOfTheSameSizeAndLengthIsRefused) {
  using Bytes = unsigned char*;
  const auto swapWords = [](Bytes data, std::size_t first, std::size_t second) {
    ASSERT_NE(std::memcmp(data + first * 8, data + second * 8, 8), 0) << "the swap would change nothing";
    std::swap_ranges(data + first * 8, data + first * 8 + 8, data + second * 8);
  };
  struct Change {
    const char* what;
    std::function<void(Bytes data, std::size_t size)> apply;
  };
  const Change changes[] = {
      {"first byte", [](Bytes data, std::size_t) { data[0] ^= 1; }},
      {"a byte in the middle", [](Bytes data, std::size_t size) { data[size / 2] ^= 0x80; }},
      {"a byte of the last whole word", [](Bytes data, std::size_t size) { data[size / 8 * 8 - 3] ^= 1; }},
      {"last byte", [](Bytes data, std::size_t size) { data[size - 1] ^= 1; }},
      {"two words of one lane swapped", [&](Bytes data, std::size_t) { swapWords(data, 0, 4); }},
      {"two words of neighbouring lanes swapped", [&](Bytes data, std::size_t) { swapWords(data, 1, 2); }},
      {"the picture mirrored", [](Bytes data, std::size_t size) {
         const wxImage mirrored = wxImage(61, 47, data, true).Mirror();
         std::memcpy(data, mirrored.GetData(), size);
       }},
  };
  const wxImage image = GradientImage();
  ImageData holder;
  holder.SetImage(&image);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    UndoHistory history;
    history.Push(WriteUndoSnapshot(&holder));
    const UndoSnapshot written = *history.LastSnapshot();
    ASSERT_FALSE(written.path.empty());
    const std::string path = written.path.ToStdString();

    wxImage other = image.Copy();
    change.apply(other.GetData(), ColourBytes(other));
    ASSERT_NE(std::memcmp(other.GetData(), image.GetData(), ColourBytes(image)), 0);
    ImageData otherHolder;
    otherHolder.SetImage(&other);
    ASSERT_TRUE(SaveImageFile(&otherHolder, path.c_str(), 100));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    ASSERT_EQ(info.st_size, written.fileBytes);

    // Without the checksum the other picture would come back: it is the
    // pixels, not the file's size or length, that refuse it.
    UndoSnapshot unchecked = written;
    unchecked.pixelChecksum.reset();
    const wxImage uncheckedBack = ReadUndoSnapshot(path, unchecked);
    ASSERT_TRUE(uncheckedBack.IsOk());
    EXPECT_EQ(std::memcmp(uncheckedBack.GetData(), other.GetData(), ColourBytes(other)), 0);

    EXPECT_FALSE(ReadUndoSnapshot(path, written).IsOk());
    EXPECT_FALSE(TakeBackUndoSnapshot(path, written).IsOk());
    EXPECT_TRUE(wxFileExists(path)) << "a refused copy stays for another try";
    history.Clear();
  }
}

TEST(UndoSnapshotTest, EmptyHolderGivesNoFile) {
  EXPECT_TRUE(WriteUndoSnapshot(nullptr).path.empty());
  ImageData empty;
  EXPECT_TRUE(WriteUndoSnapshot(&empty).path.empty());
}

}  // namespace
