/*
 * Builds the About text from build constants and translated fragments, and shows it from the Help
 * menu's handler. The handler asks AboutText for a new string each time, and AboutText takes the
 * toolkit line from BuildInfoString.
 */
#include "frame/aboutbox.h"

#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>

#include "buildconfig.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "frame/weblinks.h"

wxString BuildInfoString(int form) {
  // The library loaded at run time, which a newer package may have replaced
  // since the program was built: not the headers' version.
  const wxVersionInfo library = wxGetLibraryVersionInfo();
  wxString text = wxString::Format("wxWidgets %d.%d.%d", library.GetMajor(), library.GetMinor(),
                                   library.GetMicro());
  // Any other form returns the bare name and version, such as "wxWidgets 3.2.2".
  if (form == 1) {
    text += "-GTK";
    text += "-Unicode";
  }
  return text;
}

wxString AboutText() {
  wxString text;
  text << QUENLOR_PRODUCT_NAME << "\n";
  text << _("version") << " " << QUENLOR_VERSION << ",  " << _("build") << " "
       << QUENLOR_BUILD_NUMBER << "\n";
  text << _("by") << " " << QUENLOR_MAKER << "\n\n";
  text << _("built with") << "\n" << BuildInfoString(1) << "\n\n";
  text << "Copyright (C) " << QUENLOR_MAKER << "\n\n";
  // The web address is added as it is, without a translation lookup, like the product name and the
  // maker.
  text << kProductWebAddress << "\n\n";
  text << _("This software uses the FreeImage open source image library.") << "\n"
       << _("See https://freeimage.sourceforge.io for details.") << "\n"
       << _("FreeImage is used under the FIPL license version");
  return text;
}

void QuenlorFrame::OnAbout(wxCommandEvent& /*event*/) {
  // The null parent means that the box is not tied to this frame by the call.
  ShowMessage(AboutText(), QUENLOR_PRODUCT_NAME, wxOK | wxCENTRE, nullptr);
}
