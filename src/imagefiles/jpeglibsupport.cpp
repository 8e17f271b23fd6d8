#include "imagefiles/jpeglibsupport.h"

namespace {

void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1); }

void Quiet(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallErrorTrap(JpegErrorTrap* trap) {
  jpeg_std_error(&trap->manager);
  trap->manager.error_exit = JumpBack;
  trap->manager.output_message = Quiet;
  return &trap->manager;
}

bool CopyBitmapAttachments(FIBITMAP* from, FIBITMAP* to) {
  // The metadata models and, with them, the resolution.
  if (!FreeImage_CloneMetadata(to, from)) return false;
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(from);
  if (profile != nullptr && profile->data != nullptr && profile->size > 0) {
    FIICCPROFILE* copy = FreeImage_CreateICCProfile(to, profile->data, profile->size);
    if (copy == nullptr || copy->data == nullptr) return false;
    copy->flags = profile->flags;
  }
  if (FIBITMAP* thumbnail = FreeImage_GetThumbnail(from)) {
    if (!FreeImage_SetThumbnail(to, thumbnail)) return false;
  }
  return true;
}
