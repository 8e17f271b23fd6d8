// The size of the live preview: a frame fitted into the preview panel.
#pragma once

struct PreviewSize {
  int width = 0;
  int height = 0;
};

// The frame scaled by one factor, enlarged or reduced, so that it fills the
// panel in one direction and fits in the other. The arithmetic is single
// precision and truncates, as the preview always computed it (a 640 x 480
// frame fills a 600 x 450 panel as 599 x 449). A panel or frame without
// area gives 0 x 0, as does a side that truncates to nothing: nothing can be
// scaled to such a size.
PreviewSize FitPreview(int frameWidth, int frameHeight, int panelWidth, int panelHeight);
