// Fills the "Meta Data" page's grid (columns tag, value, description,
// model) from an image's FreeImage bitmap. GUI thread only.
#pragma once

#include <wx/grid.h>
#include <wx/string.h>

#include <string>

#include "imagefiles/freeimage.h"

// Empties grid and lists every tag of bitmap, group by group. False, with
// the grid untouched, when bitmap or grid is null.
bool ShowImageMetadata(FIBITMAP* bitmap, wxGrid* grid);

// Appends one row per tag of one metadata model, the label in the fourth
// column, then sizes the grid to its contents.
void AppendMetadataRows(FIBITMAP* bitmap, int model, const wxString& label, wxGrid* grid);

// A narrow text from FreeImage (local multibyte encoding) as a toolkit
// string. Bytes that the current encoding cannot read are taken as
// Latin-1, so a tag is never shown blank.
wxString FromLocalText(const std::string& text);
