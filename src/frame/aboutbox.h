// The texts of Help > About.
#pragma once

#include <wx/string.h>

// The toolkit this program was built with; form 1 adds the port and the
// character set ("wxWidgets 3.2.2-GTK-Unicode").
wxString BuildInfoString(int form);

// The whole text of the About box, translated pieces looked up now.
wxString AboutText();
