// The format of the settings file "quenlor.txt": 28 decimal integers, one
// per line, the language first, no line end after the last value.
//
// This part knows only the text; which control each value belongs to is the
// main window's business. It needs no display, so the format can be tested
// and fuzzed on its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

constexpr char kSettingsFileName[] = "quenlor.txt";

// The position of each value in the file.
enum SettingsValue : int {
  kSettingLanguage,
  kSettingSimpleMode,
  kSettingSimpleReductionAmount,
  kSettingSimpleNoiseLevel,
  kSettingReductionAmountHigh,
  kSettingReductionAmountMid,
  kSettingReductionAmountLow,
  kSettingReductionAmountY,
  kSettingReductionAmountCr,
  kSettingReductionAmountCb,
  kSettingNoiseLevelHigh,
  kSettingNoiseLevelMid,
  kSettingNoiseLevelLow,
  kSettingNoiseLevelY,
  kSettingNoiseLevelCr,
  kSettingNoiseLevelCb,
  kSettingSharpenOn,
  kSettingSharpenAmount,
  kSettingBrightnessOn,
  kSettingBrightnessAmount,
  kSettingContrastOn,
  kSettingContrastAmount,
  kSettingGammaOn,
  kSettingGammaAmount,
  kSettingHueOn,
  kSettingHueAmount,
  kSettingSaturationOn,
  kSettingSaturationAmount,
  kSettingsValueCount
};

using SettingsValues = std::array<int, kSettingsValueCount>;

// The file's text: each value in decimal, each but the last followed by
// "\n". Callers pass values of the file's ranges (none negative).
std::string FormatSettingsFile(const SettingsValues& values);

// The values read from a file's text.
struct ParsedSettings {
  SettingsValues values{};  // 0 beyond count
  int count = 0;            // values[0..count) were read
  // The line (from 1) where the first value that could not be read stands,
  // or would stand when the text ends early: the line after the last value
  // read. 0 when all the values were read.
  int unreadLine = 0;
};

// Reads values the way formatted numeric input does: white space of any
// kind (blanks, LF or CR LF line ends, a final line end) is skipped before
// each value, a value is an optional sign and decimal digits that fit an
// int. Reading stops at the first thing that is not such a value (text, a
// number out of range, the end of the text); the values before it count.
ParsedSettings ParseSettingsFile(std::string_view text);

// The first value of the text, when it is a number.
std::optional<int> ParseFirstSettingsValue(std::string_view text);

// The text of the file at path (at most its first kMaxSettingsFileBytes,
// far more than 28 values need), or nothing when it cannot be read. Only a
// regular file (or a link to one) is read: a FIFO, a device or a folder of
// that name counts as a file that cannot be read, and is never waited on.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;
std::optional<std::string> ReadSettingsFileText(const std::string& path);
