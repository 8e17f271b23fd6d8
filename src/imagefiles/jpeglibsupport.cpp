/*
 * Connects libjpeg's callbacks to this program: errors leave by longjmp, warnings go to an
 * optional collector, and input comes from a FILE in chunks. The callbacks find their state by
 * casting info->err or info->src back to the surrounding struct, so manager must stay its first
 * member. Apart from that, it copies what a FreeImage bitmap carries besides its pixels.
 */
#include "imagefiles/jpeglibsupport.h"

namespace {

void JumpBack(j_common_ptr info) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
  // With a collector attached, an unknown marker is noted and libjpeg carries on; without one it
  // jumps like other errors.
  if (trap->warnings != nullptr && info->err->msg_code == JERR_UNKNOWN_MARKER) {
    trap->warnings->Note(info);
    return;
  }
  // The caller must have set trap->jump with setjmp, in a function that has not returned yet.
  std::longjmp(trap->jump, 1);
}

// Level -1 is a warning; the others are traces, which libjpeg only counts.
void NoteWarning(j_common_ptr info, int level) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
  if (level < 0 && trap->warnings != nullptr) trap->warnings->Note(info);
}

void Quiet(j_common_ptr) {}

void StartSource(j_decompress_ptr info) { reinterpret_cast<JpegChunkSource*>(info->src)->startOfFile = true; }

boolean NextChunk(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegChunkSource*>(info->src);
  std::size_t count = std::fread(source->buffer, 1, sizeof source->buffer, source->file);
  if (count == 0) {
    if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    // A made-up end marker lets libjpeg finish a cut file. It is not added to bytesRead, which
    // counts bytes from the file only.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  } else {
    source->bytesRead += count;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = count;
  source->startOfFile = false;
  return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = *info->src;
  if (count <= 0) return;
  // To skip 5000 bytes with 1000 buffered, drop those, refill and go on with 4000.
  while (static_cast<std::size_t>(count) > source.bytes_in_buffer) {
    count -= static_cast<long>(source.bytes_in_buffer);
    NextChunk(info);
  }
  source.next_input_byte += count;
  source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void EndSource(j_decompress_ptr) {}

}  // namespace

jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap) {
  // The defaults go in first, as this call would overwrite the three handlers set below.
  jpeg_std_error(&trap->manager);
  trap->manager.error_exit = JumpBack;
  trap->manager.output_message = Quiet;
  trap->manager.emit_message = NoteWarning;
  return &trap->manager;
}

void InstallChunkSource(jpeg_decompress_struct* info, JpegChunkSource* source, std::FILE* file) {
  source->file = file;
  source->manager.next_input_byte = nullptr;
  source->manager.bytes_in_buffer = 0;
  source->manager.init_source = StartSource;
  source->manager.fill_input_buffer = NextChunk;
  source->manager.skip_input_data = SkipBytes;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = EndSource;
  info->src = &source->manager;
}

bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to) {
  // The metadata models and, with them, the resolution.
  if (!FreeImage_CloneMetadata(to, from)) return false;
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
  if (profile != nullptr && profile->data != nullptr && profile->size > 0) {
    FIICCPROFILE* copy = FreeImage_CreateICCProfile(to, profile->data, profile->size);
    if (copy == nullptr || copy->data == nullptr) return false;
    // FreeImage_CreateICCProfile takes only data and size, so flags is carried over separately.
    copy->flags = profile->flags;
  }
  if (FIBITMAP* thumbnail = FreeImage_GetThumbnail(from)) {
    if (!FreeImage_SetThumbnail(to, thumbnail)) return false;
  }
  return true;
}
