#include "imagefiles/jpeglibsupport.h"

#include <exception>
#include <thread>
#include <vector>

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

void RunBandsOnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;
  for (std::size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(work, i);
    } catch (const std::exception&) {
      leftOver.push_back(i);
    }
  }
  if (count > 0) work(0);
  for (std::size_t i : leftOver) work(i);
  for (std::thread& thread : threads) thread.join();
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
