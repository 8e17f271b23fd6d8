#include "frame/settingsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  return at;
}

// Reads one value at position pos; advances pos past it on success.
// Written by hand so that no locale setting can change what a number is.
std::optional<int> ReadValue(std::string_view text, std::size_t& pos) {
  std::size_t at = SkipBlanks(text, pos);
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

// The line on which reading stopped at pos, after count values: where the
// thing that is not a value starts, or, at the end of the text, the line
// after the last value read, since that is where the next one belongs.
int LineOfUnreadValue(std::string_view text, std::size_t pos, int count) {
  const std::size_t at = SkipBlanks(text, pos);
  const bool endOfText = at >= text.size();
  const std::string_view before = text.substr(0, endOfText ? pos : at);
  const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  return endOfText && count > 0 ? line + 1 : line;
}

bool IsRegularFile(const struct stat& info) { return S_ISREG(info.st_mode); }

// Reads from fd into text until the text is full or the file ends.
bool ReadInto(int fd, std::string& text) {
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return true;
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
      parsed.unreadLine = LineOfUnreadValue(text, pos, parsed.count);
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
  // Opening a FIFO for reading waits for a writer, and opening a device may
  // act on it: only what is a regular file is opened, without waiting in
  // case it was swapped since, and checked once more when open.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !IsRegularFile(info)) {
    return std::nullopt;
  }
  std::string text(kMaxSettingsFileBytes, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  const bool read = ::fstat(fd, &info) == 0 && IsRegularFile(info) && ReadInto(fd, text);
  ::close(fd);
  if (!read) {
    return std::nullopt;
  }
  return text;
}
