// Fuzz target: any bytes as an image file through the whole path a user's
// file takes: load (FreeImage, then the toolkit's readers), the Standard
// Filter on a small crop, and a save that must read back as written.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <omp.h>
#include <sanitizer/lsan_interface.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "filters/filtersettings.h"
#include "filters/standardfilter.h"
#include "imagefiles/bmpstructure.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"

namespace {

// Images the program accepts but that only cost time here: a header above
// this is skipped. The limit of the image-files layer itself is far higher;
// a decoder that allocates more than its header claimed still shows up as
// an out-of-memory report of libFuzzer.
constexpr std::uint64_t kFuzzMaxPixels = 1'000'000;
constexpr int kCropSide = 40;

// A folder of its own for the input and output files of this process.
class Workspace {
 public:
  Workspace() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/quenlor-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~Workspace() {
    for (const char* name : kNames) ::unlink(File(name).c_str());
    ::rmdir(folder_.c_str());
  }
  // Content decides the format; a file without a known signature is tried
  // as Targa, the one common format without one.
  std::string Input() const { return File("input.tga"); }
  std::string Output(std::size_t choice) const { return File(kNames[1 + choice % 3]); }

 private:
  static constexpr const char* kNames[] = {"input.tga", "output.png", "output.tif", "output.jpg"};
  std::string File(const char* name) const { return folder_ + "/" + name; }
  std::string folder_;
};

Workspace* workspace = nullptr;

bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

FilterSettings FuzzSettings() {
  FilterSettings settings;
  settings.SetAllNoiseLevels(60);
  settings.SetAllReductionAmounts(80);
  return settings;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "imagefile fuzzer: %s\n", what);
  std::abort();
}

// FreeImage and the toolkit are system libraries without coverage counters,
// so libFuzzer cannot tell a GIF from a TIFF and would drop most seeds as
// redundant. Each kind of input (format, pixel type, bits per pixel, colour
// model) therefore calls a function of its own, whose counter tells them
// apart.
template <int N>
__attribute__((noinline)) void KindSeen() {
  asm volatile("" ::: "memory");  // keeps the body, and the call, in place
}

template <int... N>
void SeeKind(int kind, std::integer_sequence<int, N...>) {
  static void (*const seen[])() = {KindSeen<N>...};
  if (kind >= 0 && kind < static_cast<int>(sizeof seen / sizeof seen[0])) seen[kind]();
}

void SeeKind(int kind) { SeeKind(kind, std::make_integer_sequence<int, 160>()); }

int BitsClass(std::uint32_t bits) {
  switch (bits) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return 6;
  }
}

// BMP files that FreeImage refuses go to the toolkit's reader, which has no
// counters either: their header's layout tells them apart.
void NoteBmpKind(const char* path) {
  const std::optional<BmpHeader> header = ReadBmpHeader(path);
  if (!header) return;
  const std::uint32_t size = header->headerSize;
  SeeKind(128 + (size == 12 ? 0 : size < 40 ? 1 : size == 40 ? 2 : size < 108 ? 3 : size == 108 ? 4 : 5));  // ..133
  SeeKind(136 + BitsClass(header->bitsPerPixel));                            // 136..142
  SeeKind(144 + static_cast<int>(std::min<std::uint32_t>(header->compression, 7)));  // 144..151
  SeeKind(152 + static_cast<int>(ToolkitReaderFor(path) == wxBITMAP_TYPE_BMP));      // 152..153
}

void NoteInputKind(const char* path) {
  NoteBmpKind(path);
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  SeeKind(1 + static_cast<int>(format));  // 0..40
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(format)) return;
  FIBITMAP* header = FreeImage_Load(format, path, FIF_LOAD_NOPIXELS);
  if (header == nullptr) return;
  SeeKind(48 + static_cast<int>(FreeImage_GetImageType(header)));   // 48..60
  SeeKind(64 + static_cast<int>(FreeImage_GetBPP(header) / 4 % 40));  // 64..103
  SeeKind(112 + static_cast<int>(FreeImage_GetColorType(header)));  // 112..117
  FreeImage_Unload(header);
}

// FreeImage's XPM reader leaks a few bytes on a damaged colour table, in
// the header-only load as well: a dependency fault, known and recorded.
// The leak checker looks away while an XPM file is read, so that it keeps
// reporting everything else; the save and the reload are still checked.
class XpmLeakPause {
 public:
  explicit XpmLeakPause(const char* path) : paused_(FreeImage_GetFileType(path, 0) == FIF_XPM) {
    if (paused_) __lsan_disable();
  }
  ~XpmLeakPause() { End(); }
  void End() {
    if (paused_) __lsan_enable();
    paused_ = false;
  }
  XpmLeakPause(const XpmLeakPause&) = delete;
  XpmLeakPause& operator=(const XpmLeakPause&) = delete;

 private:
  bool paused_;
};

// A failed toolkit assertion is a misuse that the input provoked: a finding.
void AbortOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                   const wxString& message) {
  std::fprintf(stderr, "toolkit assertion failed at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
               function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The coverage counters are not atomic: threads that pass the same code
  // at once lose counts, so the same input would show different coverage,
  // and a run with a fixed seed would not repeat itself. Rows split among
  // threads take the same code as on one.
  omp_set_num_threads(1);
  wxSetAssertHandler(AbortOnAssert);
  static wxInitializer initializer;
  if (!initializer.IsOk()) Fail("the toolkit could not be initialised");
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxLog::EnableLogging(false);  // readers log every malformed file
  wxInitAllImageHandlers();
  static Workspace space;
  workspace = &space;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = workspace->Input();
  if (!WriteInput(input, data, size)) Fail("cannot write the input file");
  XpmLeakPause xpmLeaks(input.c_str());
  // Files that the checks refuse go straight to the load, which must refuse
  // them as well; the header-only reads here come after those checks, as
  // they do in the program.
  if (ImageFileIsAcceptable(input.c_str())) {
    const std::optional<ImageHeaderSize> header = ReadImageHeaderSize(input.c_str());
    if (header && static_cast<std::uint64_t>(header->width) * header->height > kFuzzMaxPixels) return 0;
    NoteInputKind(input.c_str());
  }

  std::unique_ptr<ImageData> holder = LoadImageFile(input.c_str());
  if (!holder) return 0;  // out of memory
  wxImage* image = holder->GetImage();
  xpmLeaks.End();
  if (image == nullptr) Fail("a holder without an image");
  if (!image->IsOk()) return 0;  // not readable: the expected end of most inputs
  if (image->GetWidth() <= 0 || image->GetHeight() <= 0) Fail("an image without pixels");

  const int width = std::min(image->GetWidth(), kCropSide);
  const int height = std::min(image->GetHeight(), kCropSide);
  wxImage crop = image->GetSubImage(wxRect(0, 0, width, height));
  if (!crop.IsOk()) return 0;
  if (crop.HasAlpha()) crop.ClearAlpha();
  RgbBuffer filtered = StandardFilter::Apply(crop.GetData(), width, height, true, nullptr,
                                             FuzzSettings());
  if (!filtered) Fail("the Standard Filter failed on a small image");
  std::memcpy(crop.GetData(), filtered.get(), PixelCount(width, height) * 3);

  // The crop replaces the loaded image: the save then writes a new bitmap
  // that carries whatever metadata the input brought.
  *image = crop;
  const std::string output = workspace->Output(size);
  if (!SaveImageFile(holder.get(), output.c_str(), 90)) return 0;

  std::unique_ptr<ImageData> reloaded = LoadImageFile(output.c_str());
  if (!reloaded || !reloaded->GetImage()->IsOk()) Fail("a saved file does not load");
  const wxImage& back = *reloaded->GetImage();
  if (back.GetWidth() != width || back.GetHeight() != height) Fail("a saved file changed size");
  const bool lossless = output.compare(output.size() - 4, 4, ".jpg") != 0;
  if (lossless && std::memcmp(back.GetData(), crop.GetData(), PixelCount(width, height) * 3) != 0) {
    Fail("a lossless save changed the pixels");
  }
  ::unlink(output.c_str());
  return 0;
}
