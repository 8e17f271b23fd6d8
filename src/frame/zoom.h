// The zoom rule of the image view and the placement of the 256-pixel
// preview patch. Display-free, so that the arithmetic can be checked alone.
#pragma once

namespace imageview {

// The slider's per cent as a factor, in single precision on purpose: every
// zoomed length of the program goes through this one product, so the
// bitmaps, the panel and the preview square always agree to the pixel.
inline float ZoomFactor(int percent) { return static_cast<float>(percent) * 0.01f; }

// A length at the zoom, truncated (3000 at 33 % is 989, not 990).
inline int ZoomedLength(int length, int percent) {
  return static_cast<int>(static_cast<float>(length) * ZoomFactor(percent));
}

// Corners of a patch: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct PatchRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// The preview patch around image point (px, py) of a width x height image:
// 256 x 256 wherever the image allows, pushed inside the image near its
// edges. Near the right or bottom edge it stops one pixel short of it; a
// side of exactly 256 pixels gives 255 columns or rows.
inline PatchRect PreviewPatchRect(int px, int py, int width, int height) {
  PatchRect r{px - 128, py - 128, px + 128, py + 128};
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 <= 255) r.x1 = 256;
  if (r.y1 <= 255) r.y1 = 256;
  if (r.x0 >= width - 255) r.x0 = width - 257;
  if (r.y0 >= height - 255) r.y0 = height - 257;
  if (r.x1 > width) r.x1 = width - 1;
  if (r.y1 > height) r.y1 = height - 1;
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  return r;
}

}  // namespace imageview
