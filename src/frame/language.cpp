#include "frame/language.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

// GTK draws some texts from its own catalogue "gtk30" through the C
// library's gettext: its stock buttons (the progress dialogs' Cancel) and
// its file choosers. gettext follows LANGUAGE, but never while the messages'
// locale is "C", which it is wherever the system has no Polish locale; the
// plain C locale with UTF-8 changes nothing else.
class GtkMessagesInPolish {
 public:
  void Start() {
    if (started_) return;
    started_ = true;
    if (const char* language = std::getenv("LANGUAGE")) savedLanguage_ = language;
    setenv("LANGUAGE", "pl", 1);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    savedMessages_ = messages != nullptr ? messages : "C";
    if (savedMessages_ == "C" || savedMessages_ == "POSIX") {
      std::setlocale(LC_MESSAGES, "C.UTF-8");
    } else {
      // Read LANGUAGE anew.
      std::setlocale(LC_MESSAGES, savedMessages_.c_str());
    }
  }
  void Stop() {
    if (!started_) return;
    started_ = false;
    if (savedLanguage_) {
      setenv("LANGUAGE", savedLanguage_->c_str(), 1);
    } else {
      unsetenv("LANGUAGE");
    }
    savedLanguage_.reset();
    std::setlocale(LC_MESSAGES, savedMessages_.c_str());
  }

 private:
  bool started_ = false;
  std::optional<std::string> savedLanguage_;
  std::string savedMessages_;
};

GtkMessagesInPolish& GtkMessages() {
  static GtkMessagesInPolish messages;
  return messages;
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
  GtkMessages().Start();
  return translations;
}

void UninstallTranslations(wxTranslations* translations) {
  if (translations != nullptr && wxTranslations::Get() == translations) {
    wxTranslations::Set(nullptr);
    GtkMessages().Stop();
  }
}
