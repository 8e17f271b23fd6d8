/*
 * Lists an image's metadata in a grid, one row per tag. ShowImageMetadata empties the grid, then
 * passes each group that has tags to AppendMetadataRows, which collects the rows, widens the grid
 * if needed and converts the narrow texts through FromLocalText. New rows go below those already
 * there, so the groups keep their listing order.
 */
#include "imagefiles/ui/metadatagrid.h"

#include <wx/intl.h>
#include <wx/strconv.h>

#include <vector>

#include "imagefiles/metadata.h"

namespace {

constexpr int kMetadataColumns = 4;

void EnsureColumns(wxGrid* grid) {
  // A grid with 1 column gains 3; one with 4 or more stays as it is.
  if (grid->GetNumberCols() < kMetadataColumns) grid->AppendCols(kMetadataColumns - grid->GetNumberCols());
}

}  // namespace

wxString FromLocalText(const std::string& text) {
  wxString converted(text.c_str(), *wxConvCurrent);
  // A failed conversion gives an empty string, so a text that had bytes but came out empty is
  // converted again, byte by byte.
  if (converted.empty() && !text.empty()) converted = wxString(text.c_str(), wxConvISO8859_1);
  return converted;
}

void AppendMetadataRows(FIBITMAP* bitmap, int model, const wxString& label, wxGrid* grid) {
  if (bitmap == nullptr || grid == nullptr || grid->GetTable() == nullptr) return;
  std::vector<MetadataRow> rows;
  CollectMetadataRows(bitmap, static_cast<FREE_IMAGE_MDMODEL>(model), std::string(), rows);
  if (rows.empty()) return;
  EnsureColumns(grid);
  for (const MetadataRow& row : rows) {
    grid->AppendRows(1);
    const int index = grid->GetNumberRows() - 1;
    grid->SetCellValue(index, 0, FromLocalText(row.key));
    grid->SetCellValue(index, 1, FromLocalText(row.value));
    grid->SetCellValue(index, 2, FromLocalText(row.description));
    grid->SetCellValue(index, 3, label);
  }
  grid->AutoSize();
}

bool ShowImageMetadata(FIBITMAP* bitmap, wxGrid* grid) {
  if (bitmap == nullptr || grid == nullptr || grid->GetTable() == nullptr) return false;
  grid->ClearGrid();
  // Deleting rows of an empty grid asserts.
  if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
  for (const MetadataGroup& group : MetadataGroupsInListingOrder(bitmap)) {
    if (FreeImage_GetMetadataCount(group.model, bitmap) == 0) continue;
    AppendMetadataRows(bitmap, group.model, wxGetTranslation(FromLocalText(group.label)), grid);
  }
  return true;
}
