#include "imagefiles/toolkitfiles.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <wx/log.h>
#include <wx/wfstream.h>

#include "imagefiles/cutfiles.h"
#include "imagefiles/encodedimagestream.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/imageguard.h"
#include "imagefiles/safefile.h"
#include "imagefiles/writerchoice.h"

namespace {

// The toolkit's type for the writer that the name chooses.
bool ToolkitTypeForName(const char* path, wxBitmapType* type) {
  switch (ToolkitWriterFor(path)) {
    case ToolkitWriter::Jpeg: *type = wxBITMAP_TYPE_JPEG; return true;
    case ToolkitWriter::Png: *type = wxBITMAP_TYPE_PNG; return true;
    case ToolkitWriter::Bmp: *type = wxBITMAP_TYPE_BMP; return true;
    case ToolkitWriter::Pnm: *type = wxBITMAP_TYPE_PNM; return true;
    case ToolkitWriter::Tiff: *type = wxBITMAP_TYPE_TIF; return true;
    case ToolkitWriter::Pcx: *type = wxBITMAP_TYPE_PCX; return true;
    case ToolkitWriter::Xpm: *type = wxBITMAP_TYPE_XPM; return true;
    case ToolkitWriter::None: break;
  }
  return false;
}

// No exception leaves the codec: memory running out in the toolkit's
// strings or streams is a failed read or write.
FIBITMAP* ReadBitmapWithToolkit(const char* path, ReadOutcome* outcome) {
  try {
    wxImage image = LoadWithToolkit(path, outcome);
    return image.IsOk() ? WxImageToFreeImage(&image, false) : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool WriteBitmapWithToolkit(FIBITMAP* bitmap, const char* path, int quality) {
  try {
    std::unique_ptr<wxImage> image(FreeImageToWxImage(bitmap, false));
    return image && SaveWithToolkit(*image, path, quality);
  } catch (const std::exception&) {
    return false;
  }
}

// The file as the toolkit's readers read it, with what they ask for past
// its end noted: its JPEG reader makes up an end marker there and its PCX
// reader made-up bytes, and both call the picture good.
class NotingInputStream : public wxInputStream {
 public:
  explicit NotingInputStream(wxInputStream& source) : source_(source) {}
  const ReadsPastEnd& readsPastEnd() const { return reads_; }
  bool IsSeekable() const override { return source_.IsSeekable(); }
  wxFileOffset GetLength() const override { return source_.GetLength(); }

 protected:
  std::size_t OnSysRead(void* buffer, std::size_t size) override {
    const std::size_t got = source_.Read(buffer, size).LastRead();
    reads_.Note(size, got, 1);
    if (got < size) m_lasterror = source_.Eof() ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
    return got;
  }
  wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override { return source_.SeekI(offset, mode); }
  wxFileOffset OnSysTell() const override { return source_.TellI(); }

 private:
  wxInputStream& source_;
  ReadsPastEnd reads_;
};

}  // namespace

// The toolkit reads and writes through streams on files opened here, so
// that the path's bytes reach the file system unchanged, whatever the
// locale or the toolkit's file-name encoding make of non-ASCII names.
//
// The reader is the one ToolkitReaderFor names, never the toolkit's own
// choice, which would try every reader whose signature check passes.
wxImage LoadWithToolkit(const char* path, ReadOutcome* outcome) {
  wxImage image;
  const wxBitmapType reader = ToolkitReaderFor(path);
  if (reader == wxBITMAP_TYPE_INVALID) return image;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return image;
  wxFFileInputStream source(file);  // closes the file
  NotingInputStream stream(source);
  wxLogNull quiet;
  image.LoadFile(stream, reader);
  if (ToolkitReadEndsBeforeLastRow(stream.readsPastEnd(), image.IsOk(), path)) {
    image.Destroy();
    if (outcome != nullptr) outcome->failure = ReadFailure::EndsEarly;
  }
  return image;
}

bool SaveWithToolkit(wxImage& image, const char* path, int quality) {
  wxBitmapType type;
  if (!ToolkitTypeForName(path, &type)) return false;
  wxLogNull quiet;
  if (type == wxBITMAP_TYPE_JPEG) image.SetOption(wxIMAGE_OPTION_QUALITY, quality);
  EncodedImageStream encoded;
  if (!image.SaveFile(encoded, type)) return false;
  return WriteBytesAtomically(path, encoded.data(), encoded.size());
}

const ToolkitCodec& InProcessToolkitCodec() {
  static const ToolkitCodec codec{ReadBitmapWithToolkit, WriteBitmapWithToolkit, AbandonWritesInProgress};
  return codec;
}
