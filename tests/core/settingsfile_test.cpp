// The text format of the settings file "quenlor.txt".
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "frame/settingsfile.h"
#include "imagefiles/safefile.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

namespace {

// The controls' initial values: English, simple mode, every noise slider at
// 0, sharpening off at 0, the five adjustments off at 100.
SettingsValues InitialValues() {
  SettingsValues values{};
  values[kSettingSimpleMode] = 1;
  // Each switch is followed directly by its amount, so on + 1 is the slot that gets 100 while the
  // switch itself stays 0.
  for (int on : {kSettingBrightnessOn, kSettingContrastOn, kSettingGammaOn, kSettingHueOn,
                 kSettingSaturationOn}) {
    values[on + 1] = 100;
  }
  return values;
}

// Gives 1, 4, 7 and so on up to 82. No two values are equal and none is 0, so a value that is
// swapped, shifted or left unset shows up in a comparison.
SettingsValues DistinctValues() {
  SettingsValues values{};
  for (int i = 0; i < kSettingsValueCount; ++i) {
    values[i] = 3 * i + 1;
  }
  return values;
}

TEST(SettingsFileFormat, InitialValuesGiveTheExactFirstStartText) {
  EXPECT_EQ(FormatSettingsFile(InitialValues()),
            "0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n100\n0\n100\n0\n100\n0\n100"
            "\n0\n100");
}

TEST(SettingsFileFormat, TwentySevenLineEndsAndNoneAfterTheLastValue) {
  const std::string text = FormatSettingsFile(DistinctValues());
  // The 28 values are separated by line ends, not finished by them, hence one fewer than there are
  // values.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 27);
  EXPECT_EQ(text.back(), '2');  // 3 * 27 + 1 = 82
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// An unreadLine of 0 means that nothing stopped the reading; real lines are numbered from 1.
TEST(SettingsFileFormat, ParsingTheFormattedTextGivesTheValuesBack) {
  const SettingsValues values = DistinctValues();
  const ParsedSettings parsed = ParseSettingsFile(FormatSettingsFile(values));
  EXPECT_EQ(parsed.count, kSettingsValueCount);
  EXPECT_EQ(parsed.values, values);
  EXPECT_EQ(parsed.unreadLine, 0);
}

TEST(SettingsFileFormat, LineEndsAndBlanksOfAnyKindAreAccepted) {
  const SettingsValues values = DistinctValues();
  const std::string canonical = FormatSettingsFile(values);
  auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Starting again at the same place would never
    // end when the new text contains the old one, as with "\n" replaced by "\r\n".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  // Every text holds the same 28 values and differs only in what stands between or after them. In
  // the last case the extra 5 and 6 are ignored and the count stays at 28.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a final line end", canonical + "\n"},
      {"CR LF line ends", replaceAll(canonical, "\n", "\r\n") + "\r\n"},
      {"blanks and tabs", " \t" + replaceAll(canonical, "\n", "  \t\n ") + "   "},
      {"empty lines between values", "\n\n" + replaceAll(canonical, "\n", "\n\n\n")},
      {"all on one line", replaceAll(canonical, "\n", " ")},
      {"more values than needed", canonical + "\n5\n6\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedSettings parsed = ParseSettingsFile(c.text);
    EXPECT_EQ(parsed.count, kSettingsValueCount);
    EXPECT_EQ(parsed.values, values);
  }
}

TEST(SettingsFileFormat, ReadingStopsAtTheFirstValueThatIsNotANumberAndNamesItsLine) {
  // The line is where the bad text starts, or, when the text ends early, the
  // line after the last value read.
  const struct {
    const char* what;
    std::string text;
    // Counts the values read before the stop. In "12abc" the digits still count as a value, which
    // gives 3, while a number too large for an int is not counted or clamped, which gives 2.
    int count;
    int line;
  } cases[] = {
      {"empty", "", 0, 1},
      {"only blanks", " \n\r\n", 0, 1},
      {"words", "Quenlor settings\n0\n1", 0, 1},
      {"truncated after three values", "0\n1\n55\n", 3, 4},
      {"truncated without a final line end", "0\n1\n55", 3, 4},
      {"truncated on one line", "0 1 55", 3, 2},
      {"text at value 10", "0\n1\n2\n3\n4\n5\n6\n7\n8\nten\n10\n11", 9, 10},
      {"text after empty lines", "0\n1\n\n\n x", 2, 5},
      {"digits followed by text", "149\n1\n12abc\n4", 3, 3},
      {"a sign without digits", "0\n-\n3", 1, 2},
      {"a decimal point", "0\n1\n2.5\n3", 3, 3},
      {"too large for an int", "0\n1\n2147483648\n3", 2, 3},
      {"a binary zero", std::string("0\n1\0" "2", 5), 2, 2},
      {"CR LF line ends", "0\r\n1\r\nx\r\n", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedSettings parsed = ParseSettingsFile(c.text);
    EXPECT_EQ(parsed.count, c.count);
    EXPECT_EQ(parsed.unreadLine, c.line);
    // Values that were not reached stay 0, so a caller can tell them from zeros in the file only
    // by the count.
    for (int i = c.count; i < kSettingsValueCount; ++i) {
      EXPECT_EQ(parsed.values[i], 0) << "value " << i;
    }
  }
  const ParsedSettings digitsThenText = ParseSettingsFile("149\n1\n12abc\n4");
  // The count of 3 above includes this 12: the digits before "abc" are kept, and reading stops at
  // the letters.
  EXPECT_EQ(digitsThenText.values[kSettingSimpleReductionAmount], 12);
}

// An explicit plus is accepted, and both ends of the int range are read exactly.
TEST(SettingsFileFormat, SignsAndTheLimitsOfAnInt) {
  const ParsedSettings parsed = ParseSettingsFile("-5 +7 2147483647 -2147483648 -0");
  ASSERT_EQ(parsed.count, 5);
  EXPECT_EQ(parsed.values[0], -5);
  EXPECT_EQ(parsed.values[1], 7);
  EXPECT_EQ(parsed.values[2], INT_MAX);
  EXPECT_EQ(parsed.values[3], INT_MIN);
  EXPECT_EQ(parsed.values[4], 0);
  // One below INT_MIN is refused, not wrapped or clamped. The next text is too long even for a
  // 64-bit number, so the check must not depend on a wider type.
  EXPECT_EQ(ParseSettingsFile("-2147483649").count, 0);
  EXPECT_EQ(ParseSettingsFile("99999999999999999999999").count, 0);
}

// The result is optional because 0 is a valid first value: "  0" gives 0, while a text without a
// leading number gives no value at all.
TEST(SettingsFileFormat, FirstValueIsTheLanguage) {
  EXPECT_EQ(ParseFirstSettingsValue("149\n1\n0"), 149);
  EXPECT_EQ(ParseFirstSettingsValue("  0"), 0);
  EXPECT_EQ(ParseFirstSettingsValue("\r\n7"), 7);
  EXPECT_EQ(ParseFirstSettingsValue("149"), 149);
  EXPECT_FALSE(ParseFirstSettingsValue("Polish\n1").has_value());
  EXPECT_FALSE(ParseFirstSettingsValue("").has_value());
}

TEST(SettingsFileReading, ReadsTheWholeFileAndNothingForAMissingOne) {
  testsupport::TempDir directory;
  const std::string path = directory.File(kSettingsFileName);
  EXPECT_FALSE(ReadSettingsFileText(path).has_value());
  // A folder exists but has no text to read, and is answered like the missing file.
  EXPECT_FALSE(ReadSettingsFileText(directory.path()).has_value());
  // The length of 8 takes in the zero before the x and also the literal's own closing zero. A
  // reader that stops at a zero byte or translates line ends would return a different text.
  const std::string text = std::string("0\r\n1\n\0x", 8);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(ReadSettingsFileText(path), text);
}

TEST(SettingsFileReading, AHugeFileIsReadOnlyAsFarAsTheLimit) {
  testsupport::TempDir directory;
  const std::string path = directory.File(kSettingsFileName);
  // The only digit stands 100 blanks beyond the limit, so it can be found only by reading too far.
  std::ofstream(path, std::ios::binary) << std::string(kMaxSettingsFileBytes + 100, ' ') << "1";
  const std::optional<std::string> text = ReadSettingsFileText(path);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->size(), kMaxSettingsFileBytes);
  // No value is found because the text was cut before the digit; the file is shortened, not
  // refused.
  EXPECT_EQ(ParseSettingsFile(*text).count, 0);
}

// Opening a FIFO for reading waits for a writer, and reading a device may
// never end: the reader looks at what the name is before it opens it, and
// nothing but a regular file, or no file, may be written. The reads run in
// a child with a deadline, so that a reader that waits fails the test.
TEST(SettingsFileReading, NothingButARegularFileIsReadOrWrittenOrWaitedFor) {
  testsupport::TempDir directory;
  const std::string regular = directory.File("regular.txt");
  std::ofstream(regular, std::ios::binary) << "0\n1";
  const std::string fifo = directory.File("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = directory.File("folder.txt");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string device = directory.File("device.txt");
  // /dev/zero never reports an end of file, so a reader that opened it through this link would go
  // on until some limit stopped it.
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  const std::string link = directory.File("link.txt");
  ASSERT_EQ(symlink(regular.c_str(), link.c_str()), 0);

  // Reading and writing differ only for the absent file: there is nothing to read, but it may be
  // created. Links are judged by what they lead to, so the one to the device is refused and the
  // one to the regular file is accepted.
  const struct {
    const char* what;
    std::string path;
    bool read;
    bool written;
  } cases[] = {
      {"a FIFO", fifo, false, false},
      {"a folder", folder, false, false},
      {"a link to a device", device, false, false},
      {"a regular file", regular, true, true},
      {"a link to a regular file", link, true, true},
      {"nothing", directory.File("absent.txt"), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ChildReport report = testsupport::RunInChild(
        [&c](testsupport::ChildReport& out) {
          const std::optional<std::string> text = ReadSettingsFileText(c.path);
          // The child has its own memory, so the result comes back through the report: 1 when a
          // text was returned, 0 when none was.
          out.status = text.has_value() ? 1 : 0;
          if (text) std::snprintf(out.text, sizeof out.text, "%s", text->c_str());
        },
        10);
    EXPECT_EQ(report.status, c.read ? 1 : 0) << report.text;
    if (c.read) {
      EXPECT_STREQ(report.text, "0\n1");
    }
    // A return of 0 means that nothing stands in the way of replacing this path.
    EXPECT_EQ(AtomicWriteObstacle(c.path) == 0, c.written);
  }
}

}  // namespace
