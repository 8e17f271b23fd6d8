// The Polish catalogue and the texts that the code translates from variables.
//
// Texts marked in the sources are checked by scripts/check-catalogue.sh (a
// test of its own); xgettext cannot see the metadata group labels, which the
// metadata grid passes to the translation lookup from a table. This test
// takes them from that table, so a group added later needs its translation.
#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/translation.h>

#include <string>

#include "imagefiles/metadata.h"
#include "support/metadatatags.h"

namespace {

#ifdef QUENLOR_CATALOGUE_ROOT

// The built catalogue, found the way the program finds it: the folder "pl"
// with "polish.mo" under a lookup prefix.
class PolishCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(QUENLOR_CATALOGUE_ROOT);
    translations.SetLanguage("pl");
    ASSERT_TRUE(translations.AddCatalog("polish")) << QUENLOR_CATALOGUE_ROOT "/pl/polish.mo";
    ASSERT_TRUE(translations.IsLoaded("polish"));
  }
  const wxString* Lookup(const wxString& english) const {
    return translations.GetTranslatedString(english, "polish");
  }
  wxTranslations translations;
};

TEST_F(PolishCatalogue, TranslatesEveryMetadataGroupLabel) {
  const metadatatest::Bitmap bitmap = metadatatest::NewBitmap();
  ASSERT_NE(bitmap, nullptr);
  int checked = 0;
  for (const MetadataGroup& group : MetadataGroupsInListingOrder(bitmap.get())) {
    // The maker-note label carries the camera maker's name and is shown as
    // it stands.
    if (group.model == FIMD_EXIF_MAKERNOTE) continue;
    SCOPED_TRACE(group.label);
    const wxString* translation = Lookup(wxString::FromUTF8(group.label));
    ASSERT_NE(translation, nullptr) << "no Polish text for this metadata group label";
    EXPECT_FALSE(translation->empty());
    ++checked;
  }
  EXPECT_GE(checked, 7);
}

TEST_F(PolishCatalogue, LookupTellsAMissingTextFromATranslatedOne) {
  // A label with a camera maker's name has no entry; the English text stays.
  EXPECT_EQ(Lookup("Canon Makernote"), nullptr);
  // The catalogue is read as UTF-8, and the translated message takes the
  // program's arguments in their order: failed first, then all.
  const wxString* failures = Lookup("%lu of %lu images could not be filtered and saved.");
  ASSERT_NE(failures, nullptr);
  EXPECT_EQ(wxString::Format(*failures, 2ul, 5ul),
            wxString::FromUTF8("Nie udało się przefiltrować i zapisać 2 z 5 obrazów."));
}

#endif  // without the desktop program (QUENLOR_BUILD_GUI) no catalogue is built

}  // namespace
