// The interface language: English, or Polish through the "polish" message
// catalogue.
#pragma once

class wxLocale;
class wxTranslations;

// The values stored as the first line of the settings file. 149 was the
// toolkit's code for Polish when the file format was fixed; it is kept in
// the file and mapped to the toolkit's current code explicitly.
constexpr int kLanguageEnglish = 0;
constexpr int kLanguagePolish = 149;

// The language chosen for the next start: read by the main window's
// constructor, changed by the Language menu and by "Load settings".
extern int interfaceLanguage;

// The stored language value for any number read from the settings file:
// Polish for 149, English for everything else.
int NormalizeLanguageValue(int stored);

// Sets up the Polish texts: the system locale when the system has one for
// Polish (its failure is silent, and it never changes how numbers are
// parsed), the catalogue "polish" looked up under ".", beside the program
// and in the program's resource directory, and beneath it the toolkit's own
// catalogue "wxstd" (Debian's wx3.2-i18n) for the texts that the toolkit
// draws itself; GTK's own texts (its stock buttons, such as the progress
// dialogs' Cancel, and its file choosers) come from GTK's Polish catalogue,
// whatever the system's locale. The returned object
// belongs to the toolkit and stays the active translations until
// UninstallTranslations (or the toolkit's end) deletes it. Missing
// catalogues leave the English texts.
wxTranslations* InstallPolishTranslations(wxLocale& locale);
// Back to the untranslated texts (GTK's too), when translations are still
// the active ones.
void UninstallTranslations(wxTranslations* translations);

// Number parsing and formatting of the C library stays in the "C" locale,
// whatever language the interface shows.
void KeepNumbersInCLocale();
