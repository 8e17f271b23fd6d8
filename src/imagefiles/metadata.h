// The metadata of an image as the rows of a table: one row per tag, grouped
// by FreeImage metadata model in a fixed order.
//
// FreeImage formats tag values into one static buffer, so read metadata on
// one thread at a time (the GUI thread, in the program).
#pragma once

#include <string>
#include <vector>

#include "imagefiles/freeimage.h"

struct MetadataRow {
  std::string key;
  std::string value;
  std::string description;  // empty when FreeImage has none
  std::string label;        // the group's label
};

struct MetadataGroup {
  FREE_IMAGE_MDMODEL model;
  std::string label;
};

// The listed models in listing order, each with its label: comments, Exif
// main, advanced, GPS and interoperability, the maker notes, IPTC, GeoTIFF.
// The maker notes come after interoperability and are labelled with the
// camera maker's name and " Makernote". XMP, raw Exif, animation and custom
// metadata are never listed.
std::vector<MetadataGroup> MetadataGroupsInListingOrder(FIBITMAP* bitmap);

// "<maker> Makernote", with the value of the Exif "Make" tag, or just
// "Makernote" when the image has no readable Make text.
std::string MakerNoteLabel(FIBITMAP* bitmap);

// Appends one row per tag of one model, in FreeImage's order.
void CollectMetadataRows(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const std::string& label,
                         std::vector<MetadataRow>& rows);

// Every listed row of the image; empty for a null bitmap.
std::vector<MetadataRow> ReadImageMetadata(FIBITMAP* bitmap);
