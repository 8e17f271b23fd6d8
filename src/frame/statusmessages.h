// The messages that take turns in the status bar's first field.
#pragma once

#include <wx/string.h>

// How many messages take turns.
constexpr unsigned kStatusMessageCount = 3;

// Message k (0 the product's site, 1 and 2 the maker's other programs),
// translated into the current language.
wxString StatusMessage(unsigned k);
