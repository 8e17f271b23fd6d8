/*
 * Shows thumbnails in a wxGrid. AppendImageRow makes a heap bitmap, gives it to a new
 * ImageCellRenderer and hands that to the grid, so the cell's renderer owns the bitmap. The grid
 * asks GetBestSize for the room it needs and calls Draw to paint, so the renderer has to be in
 * place before AutoSize.
 */
#include "imagefiles/ui/imagecellrenderer.h"

#include <wx/dc.h>

#include <string>

#include "imagefiles/filepath.h"
#include "imagefiles/thumbnail.h"

// An empty bitmap stands in for null, so the other methods can dereference bitmap_ and need only
// test IsOk().
ImageCellRenderer::ImageCellRenderer(wxBitmap* bitmap)
    : bitmap_(bitmap != nullptr ? bitmap : new wxBitmap) {}

ImageCellRenderer::~ImageCellRenderer() = default;

void ImageCellRenderer::Draw(wxGrid&, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int, int, bool) {
  dc.SetPen(*wxWHITE_PEN);
  dc.DrawRectangle(rect);
  if (bitmap_->IsOk()) dc.DrawBitmap(*bitmap_, rect.x + 2, rect.y + 2, false);
}

wxSize ImageCellRenderer::GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int) {
  const int width = bitmap_->IsOk() ? bitmap_->GetWidth() : 0;
  const int height = bitmap_->IsOk() ? bitmap_->GetHeight() : 0;
  if (width <= 0 || height <= 0) return wxSize(4, 4);
  const ThumbnailSize box = ThumbnailBox(width, height);
  // A 20 x 40 bitmap gives 24 x 44, which leaves Draw's 2-pixel inset on every side.
  return wxSize(box.width + 4, box.height + 4);
}

wxGridCellRenderer* ImageCellRenderer::Clone() const { return new ImageCellRenderer(new wxBitmap(*bitmap_)); }

wxBitmap* CreateThumbnailBitmap(const wxImage& thumbnail) {
  if (thumbnail.IsOk() && thumbnail.GetWidth() > 0 && thumbnail.GetHeight() > 0) {
    return new wxBitmap(thumbnail);
  }
  // A bitmap cannot be made of an invalid image; show the black square of
  // an unreadable file instead.
  return new wxBitmap(wxImage(kThumbnailMaxSide, kThumbnailMaxSide, true));
}

wxBitmap* CreateThumbnailBitmap(const wxString& path) {
  return CreateThumbnailBitmap(CreateThumbnailImage(FileSystemPath(path).c_str()));
}

bool AppendImageRow(wxGrid* grid, const wxImage& thumbnail, const wxString& path) {
  if (grid == nullptr || grid->GetTable() == nullptr) return false;
  // Adds just the missing columns; a grid that has two or more keeps its layout.
  if (grid->GetNumberCols() < 2) grid->AppendCols(2 - grid->GetNumberCols());
  if (!grid->AppendRows(1)) return false;
  const int row = grid->GetNumberRows() - 1;
  // The grid takes over the renderer's initial reference, so nothing is released here.
  grid->SetCellRenderer(row, 0, new ImageCellRenderer(CreateThumbnailBitmap(thumbnail)));
  grid->SetCellValue(row, 1, path);
  grid->AutoSize();
  return true;
}
