#include "frame/lightfont.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The weight of the face that fontconfig, and so the toolkit's text
// layout, picks for a light text of family; -1 when the face has no single
// weight (a variable font, which draws any weight) or nothing matched.
int WeightOfTheLightFace(const wxString& family) {
  if (FcInit() == FcFalse) return -1;
  PatternPtr request(FcPatternCreate());
  if (!request) return -1;
  const wxScopedCharBuffer name = family.utf8_str();
  if (!family.empty()) {
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.data()));
  }
  FcPatternAddInteger(request.get(), FC_WEIGHT, FC_WEIGHT_LIGHT);
  FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  FcDefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
  int weight = -1;
  if (!match || FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) != FcResultMatch) return -1;
  return weight;
}

}  // namespace

wxFontWeight ReadableLightWeight(const wxString& family) {
  const int weight = WeightOfTheLightFace(family);
  return weight >= 0 && weight < FC_WEIGHT_LIGHT ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_LIGHT;
}
