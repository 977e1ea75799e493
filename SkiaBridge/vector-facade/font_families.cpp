// Family facts from fontconfig's match and FreeType's face.

#include "SkiaBridge/vector-facade/font_families.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace skiabridge {

namespace {

bool same_family(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool pattern_has_family(FcPattern* pattern, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (same_family(reinterpret_cast<const char*>(value), family)) return true;
  }
  return false;
}

FcPattern* family_pattern(std::string_view family) {
  FcPattern* pattern = FcPatternCreate();
  const std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  return pattern;
}

struct PatternOwner {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternOwner>;

// The face a 12-point request for the family alone gets, when it is the
// family's own.
Pattern matched_face(std::string_view family) {
  if (family.empty() || FcInit() != FcTrue) return nullptr;
  Pattern pattern(family_pattern(family));
  FcPatternAddDouble(pattern.get(), FC_SIZE, 12.0);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(nullptr, pattern.get(), &result));
  if (!found || !pattern_has_family(found.get(), family)) return nullptr;
  return found;
}

struct FaceOwner {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceOwner() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Opens the matched face's file; false when FreeType cannot read it.
bool open_face(FcPattern* match, FaceOwner* out) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  if (FT_Init_FreeType(&out->library) != 0) return false;
  return FT_New_Face(out->library, reinterpret_cast<const char*>(file), index, &out->face) == 0;
}

}  // namespace

bool font_family_is_variable(std::string_view family) {
  Pattern match = matched_face(family);
  FaceOwner owner;
  if (!match || !open_face(match.get(), &owner) || !FT_HAS_MULTIPLE_MASTERS(owner.face)) return false;
  FT_MM_Var* axes = nullptr;
  if (FT_Get_MM_Var(owner.face, &axes) != 0 || axes == nullptr) return false;
  bool variable = false;
  for (FT_UInt i = 0; i < axes->num_axis && !variable; ++i) {
    FT_UInt flags = 0;
    if (FT_Get_Var_Axis_Flags(axes, i, &flags) == 0 && (flags & FT_VAR_AXIS_FLAG_HIDDEN) != 0) continue;
    variable = axes->axis[i].minimum < axes->axis[i].maximum;
  }
  FT_Done_MM_Var(owner.library, axes);
  return variable;
}

bool font_family_has_multiple_faces(std::string_view family) {
  if (family.empty() || FcInit() != FcTrue) return false;
  Pattern pattern(family_pattern(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return false;
  std::set<std::pair<std::string, int>> faces;
  for (int i = 0; i < set->nfont && faces.size() < 2; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (!pattern_has_family(set->fonts[i], family)) continue;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    faces.emplace(reinterpret_cast<const char*>(file), index);
  }
  FcFontSetDestroy(set);
  return faces.size() > 1;
}

bool font_family_is_colour(std::string_view family) {
  Pattern match = matched_face(family);
  if (!match) return false;
  FcBool colour = FcFalse;
  if (FcPatternGetBool(match.get(), FC_COLOR, 0, &colour) == FcResultMatch) return colour == FcTrue;
  FaceOwner owner;
  return open_face(match.get(), &owner) && FT_HAS_COLOR(owner.face);
}

std::vector<std::string> installed_font_families() {
  std::vector<std::string> out;
  if (FcInit() != FcTrue) return out;
  Pattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return out;
  std::set<std::string> names;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* value = nullptr;
    // The first name is the family's own; the others are localised aliases.
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &value) == FcResultMatch)
      names.emplace(reinterpret_cast<const char*>(value));
  }
  FcFontSetDestroy(set);
  out.assign(names.begin(), names.end());
  return out;
}

}  // namespace skiabridge
