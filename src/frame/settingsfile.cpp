#include "frame/settingsfile.h"

#include <fstream>
#include <limits>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one value at position pos; advances pos past it on success.
// Written by hand so that no locale setting can change what a number is.
std::optional<int> ReadValue(std::string_view text, std::size_t& pos) {
  std::size_t at = pos;
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at >= text.size() || !IsDigit(text[at])) {
    return std::nullopt;
  }
  // Accumulate as a negative number, whose range includes INT_MIN.
  long long value = 0;
  const long long limit = negative ? static_cast<long long>(std::numeric_limits<int>::min())
                                   : -static_cast<long long>(std::numeric_limits<int>::max());
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 - (text[at] - '0');
    if (value < limit) {
      return std::nullopt;
    }
    ++at;
  }
  pos = at;
  return static_cast<int>(negative ? value : -value);
}

}  // namespace

std::string FormatSettingsFile(const SettingsValues& values) {
  std::string text;
  for (int i = 0; i < kSettingsValueCount; ++i) {
    text += std::to_string(values[i]);
    if (i + 1 < kSettingsValueCount) {
      text += '\n';
    }
  }
  return text;
}

ParsedSettings ParseSettingsFile(std::string_view text) {
  ParsedSettings parsed;
  std::size_t pos = 0;
  while (parsed.count < kSettingsValueCount) {
    const std::optional<int> value = ReadValue(text, pos);
    if (!value) {
      break;
    }
    parsed.values[parsed.count++] = *value;
  }
  return parsed;
}

std::optional<int> ParseFirstSettingsValue(std::string_view text) {
  std::size_t pos = 0;
  return ReadValue(text, pos);
}

std::optional<std::string> ReadSettingsFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    return std::nullopt;
  }
  std::string text(kMaxSettingsFileBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) {
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(file.gcount()));
  return text;
}
