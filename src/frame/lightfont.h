// The weight that the window's "light" texts get on this system.
#pragma once

#include <wx/font.h>
#include <wx/string.h>

// wxFONTWEIGHT_LIGHT where the font family has a face of that weight (or
// one that can be made light); wxFONTWEIGHT_NORMAL where the lightest face
// that the system would draw for "light" is thinner still. DejaVu Sans,
// the default on many systems, has only an extra-light face: its strokes
// come out so thin and grey that enabled buttons in it look disabled.
wxFontWeight ReadableLightWeight(const wxString& family);
