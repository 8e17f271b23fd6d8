// Fuzz target: any text as the settings file "quenlor.txt". The reader must
// never fail, must agree with itself, and what it read must survive being
// written and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/settingsfile.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "settings file fuzzer: %s\n", what);
  std::abort();
}

std::string TempFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/quenlor-settings-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) Fail("cannot create a temporary file");
  ::close(fd);
  return pattern;
}

struct TempPath {
  std::string path = TempFile();
  ~TempPath() { ::unlink(path.c_str()); }
};

bool WriteFile(const std::string& path, const std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedSettings parsed = ParseSettingsFile(text);
  if (parsed.count < 0 || parsed.count > kSettingsValueCount) Fail("count out of range");
  for (int i = parsed.count; i < kSettingsValueCount; ++i) {
    if (parsed.values[i] != 0) Fail("a value beyond the count is set");
  }

  const std::optional<int> first = ParseFirstSettingsValue(text);
  if (first.has_value() != (parsed.count > 0)) Fail("the first value and the count disagree");
  if (first && *first != parsed.values[0]) Fail("the first value differs");

  // Everything read survives a write and a read. The writer takes the
  // file's ranges, which exclude negative numbers; they read back all the
  // same, since the reader takes a sign.
  const ParsedSettings again = ParseSettingsFile(FormatSettingsFile(parsed.values));
  if (again.count != kSettingsValueCount || again.values != parsed.values) {
    Fail("values do not survive formatting");
  }

  // The file reader hands back the text as it is, cut at its limit.
  static TempPath file;
  if (!WriteFile(file.path, text)) Fail("cannot write the temporary file");
  const std::optional<std::string> read = ReadSettingsFileText(file.path);
  if (!read) Fail("a readable file was not read");
  if (*read != text.substr(0, kMaxSettingsFileBytes)) Fail("the file text changed on reading");
  return 0;
}
