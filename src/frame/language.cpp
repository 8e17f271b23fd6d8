#include "frame/language.h"

#include <clocale>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

int interfaceLanguage = kLanguageEnglish;

int NormalizeLanguageValue(int stored) {
  return stored == kLanguagePolish ? kLanguagePolish : kLanguageEnglish;
}

void KeepNumbersInCLocale() { std::setlocale(LC_NUMERIC, "C"); }

namespace {

void AddCatalogueLookupPrefixes() {
  // The working directory first, as the program has always looked there;
  // then beside the program, where the build puts pl/polish.mo; then the
  // installed resources.
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(".");
  const wxStandardPaths& paths = wxStandardPaths::Get();
  const wxString programDir = wxFileName(paths.GetExecutablePath()).GetPath();
  if (!programDir.empty()) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programDir);
  }
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(paths.GetResourcesDir());
}

}  // namespace

wxTranslations* InstallPolishTranslations(wxLocale& locale) {
  {
    // Without a Polish system locale the toolkit would complain in a
    // message box; the texts come from the catalogue all the same.
    wxLogNull silence;
    if (wxLocale::IsAvailable(wxLANGUAGE_POLISH)) {
      locale.Init(wxLANGUAGE_POLISH, wxLOCALE_LOAD_DEFAULT);
    }
  }
  KeepNumbersInCLocale();
  AddCatalogueLookupPrefixes();

  auto* translations = new wxTranslations();
  translations->SetLanguage(wxLANGUAGE_POLISH);
  {
    wxLogNull silence;
    // The toolkit's own texts (the progress dialogs' Cancel, the stock
    // buttons) come from its catalogue; ours is added last, so that where
    // both translate a text, the program's translation wins.
    translations->AddStdCatalog();
    translations->AddCatalog("polish");
  }
  wxTranslations::Set(translations);
  return translations;
}

void UninstallTranslations(wxTranslations* translations) {
  if (translations != nullptr && wxTranslations::Get() == translations) {
    wxTranslations::Set(nullptr);
  }
}
