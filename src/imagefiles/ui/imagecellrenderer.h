// The grid cell renderer of the list of open images, and the bitmap it
// draws. Bitmaps belong to the display: make and use them on the GUI thread
// only.
#pragma once

#include <wx/bitmap.h>
#include <wx/grid.h>

#include <memory>

class ImageCellRenderer : public wxGridCellRenderer {
 public:
  // Takes ownership of bitmap, which must not be null.
  explicit ImageCellRenderer(wxBitmap* bitmap);
  ~ImageCellRenderer() override;

  // Frames the cell with a white line over the grid's current brush and
  // draws the bitmap unscaled 2 pixels in from the cell's corner.
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  // The bitmap's box enlarged by 4 pixels each way.
  wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
  // A renderer with its own bitmap object (sharing the pixels), so that the
  // two can be deleted in either order.
  wxGridCellRenderer* Clone() const override;

  const wxBitmap& GetBitmap() const { return *bitmap_; }

 private:
  std::unique_ptr<wxBitmap> bitmap_;
};

// The cell bitmap of a thumbnail image (the image scaled to its box); an
// invalid image gives a black 100 x 100 square. GUI thread only.
wxBitmap* CreateThumbnailBitmap(const wxImage& thumbnail);
// The cell bitmap of a file: the thumbnail made and turned into a bitmap.
// GUI thread only.
wxBitmap* CreateThumbnailBitmap(const wxString& path);

// Appends a row to the images grid: the thumbnail through a new
// ImageCellRenderer in column 0, the path in column 1, then sizes the grid
// to its contents. GUI thread only. False when the grid has no table.
bool AppendImageRow(wxGrid* grid, const wxImage& thumbnail, const wxString& path);
