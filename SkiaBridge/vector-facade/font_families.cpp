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

// Folds only A to Z and ignores the locale, so "Arial" equals "ARIAL", while letters outside ASCII
// have to agree byte for byte.
bool same_family(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A pattern can hold several family names, such as localised ones, so the index runs until
// fontconfig reports no further match. The text stays owned by the pattern.
bool pattern_has_family(FcPattern* pattern, std::string_view family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (same_family(reinterpret_cast<const char*>(value), family)) return true;
  }
  return false;
}

// The view need not end in a zero byte, hence the copy. Fontconfig copies the text again, so the
// local string may go. The caller owns the pattern returned.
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

// Destroying a set destroys the patterns in it as well, so a face taken from a set must neither be
// wrapped in a Pattern nor used after the set is gone.
struct SetOwner {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, SetOwner>;

// The installed faces of the family, each with what matching and the facts
// need.
FontSet family_faces(std::string_view family) {
  // Null means an empty name or that fontconfig could not start; an unknown family usually gives a
  // set with no faces instead. Callers have to cope with both.
  if (family.empty() || FcInit() != FcTrue) return nullptr;
  Pattern pattern(family_pattern(family));
  // Listed patterns carry only the properties named here. A fact that a later function reads from
  // a face has to be added to this list, or it looks absent for every font.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX,
                                          FC_COLOR, FC_VARIABLE, FC_SCALABLE, FC_FONTFORMAT, FC_POSTSCRIPT_NAME, nullptr);
  FontSet set(FcFontList(nullptr, pattern.get(), objects));
  FcObjectSetDestroy(objects);
  return set;
}

// The face a 12-point request for the family alone gets, chosen among the
// family's own faces only (a full match would score every installed font,
// and may answer another family's).
Pattern matched_face(std::string_view family) {
  FontSet faces = family_faces(family);
  if (!faces || faces->nfont == 0) return nullptr;
  Pattern pattern(family_pattern(family));
  FcPatternAddDouble(pattern.get(), FC_SIZE, 12.0);
  // Among one family's faces only the style defaults choose; the
  // configuration's rules are about other families and rendering.
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcFontSet* sets[] = {faces.get()};
  // The match is a new pattern prepared from the best face, not an entry of the set, so it stays
  // valid when `faces` is released on return.
  Pattern found(FcFontSetMatch(nullptr, sets, 1, pattern.get(), &result));
  if (!found || !pattern_has_family(found.get(), family)) return nullptr;
  return found;
}

// One FreeType library per thread that asks: a library is not shared
// between threads, and making one per question costs more than the question.
class ThreadLibrary {
 public:
  // A failed start leaves null for the rest of the thread's life, as the constructor runs once per
  // thread; open_face then answers false each time.
  ThreadLibrary() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~ThreadLibrary() {
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// Built on the thread's first question and released when the thread ends. A face opened from it
// has to be closed before that, on the same thread.
FT_Library thread_library() {
  thread_local ThreadLibrary library;
  return library.get();
}

// Closes the face only. The library is borrowed from the thread and must outlive this object.
struct FaceOwner {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceOwner() {
    if (face) FT_Done_Face(face);
  }
};

// Opens the matched face's file; false when FreeType cannot read it.
bool open_face(FcPattern* match, FaceOwner* out) {
  FcChar8* file = nullptr;
  int index = 0;
  // The path points into `match`, so the pattern has to live until FreeType has opened the file.
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
  // The result is not tested because a missing index leaves 0, the first face of the file.
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  out->library = thread_library();
  if (!out->library) return false;
  return FT_New_Face(out->library, reinterpret_cast<const char*>(file), index, &out->face) == 0;
}

}  // namespace

bool font_family_is_variable(std::string_view family) {
  Pattern match = matched_face(family);
  FaceOwner owner;
  if (!match || !open_face(match.get(), &owner) || !FT_HAS_MULTIPLE_MASTERS(owner.face)) return false;
  FT_MM_Var* axes = nullptr;
  // FreeType allocates the axis list, and it must be given back to the same library. The loop
  // therefore leaves through its condition and never returns early.
  if (FT_Get_MM_Var(owner.face, &axes) != 0 || axes == nullptr) return false;
  bool variable = false;
  for (FT_UInt i = 0; i < axes->num_axis && !variable; ++i) {
    FT_UInt flags = 0;
    // An axis is skipped only when its flags were read and say hidden; if they cannot be read it
    // counts as visible.
    if (FT_Get_Var_Axis_Flags(axes, i, &flags) == 0 && (flags & FT_VAR_AXIS_FLAG_HIDDEN) != 0) continue;
    // A weight axis from 100 to 900 makes the family variable, while one pinned at 400 to 400 does
    // not.
    variable = axes->axis[i].minimum < axes->axis[i].maximum;
  }
  FT_Done_MM_Var(owner.library, axes);
  return variable;
}

bool font_family_has_multiple_faces(std::string_view family) {
  FontSet faces = family_faces(family);
  if (!faces) return false;
  // A face is identified by file and index, so two faces of one collection file count as two and a
  // repeated listing as one. Counting stops at two, which already settles the answer.
  std::set<std::pair<std::string, int>> distinct;
  for (int i = 0; i < faces->nfont && distinct.size() < 2; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (!pattern_has_family(faces->fonts[i], family)) continue;
    if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(faces->fonts[i], FC_INDEX, 0, &index);
    distinct.emplace(reinterpret_cast<const char*>(file), index);
  }
  return distinct.size() > 1;
}

bool font_family_is_colour(std::string_view family) {
  Pattern match = matched_face(family);
  if (!match) return false;
  FcBool colour = FcFalse;
  // Fontconfig's own answer is preferred because it costs no file access; the font is opened only
  // when the pattern lacks the property.
  if (FcPatternGetBool(match.get(), FC_COLOR, 0, &colour) == FcResultMatch) return colour == FcTrue;
  FaceOwner owner;
  return open_face(match.get(), &owner) && FT_HAS_COLOR(owner.face);
}

std::vector<std::string> installed_font_families() {
  std::vector<std::string> out;
  if (FcInit() != FcTrue) return out;
  // A pattern without properties matches every installed font.
  Pattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return out;
  // The set removes repeats and sorts by bytes, so "Zapf" comes before "arial".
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

std::vector<FontFace> font_family_faces(std::string_view family) {
  std::vector<FontFace> out;
  FontSet faces = family_faces(family);
  if (!faces) return out;
  std::set<std::pair<std::string, std::string>> seen;
  for (int i = 0; i < faces->nfont; ++i) {
    FcPattern* face = faces->fonts[i];
    if (!pattern_has_family(face, family)) continue;
    FcBool variable = FcFalse;
    int index = 0;
    // The whole variable font, and every named instance (an index with
    // the instance number in its upper half), stand for the axes.
    if (FcPatternGetBool(face, FC_VARIABLE, 0, &variable) == FcResultMatch && variable == FcTrue) continue;
    // For example, index 196609 is 3 * 65536 + 1, instance 3 of face 1, and is skipped, while a
    // plain index 1 is kept.
    if (FcPatternGetInteger(face, FC_INDEX, 0, &index) == FcResultMatch && (index >> 16) != 0) continue;
    FontFace entry;
    FcChar8* text = nullptr;
    if (FcPatternGetString(face, FC_STYLE, 0, &text) == FcResultMatch) entry.style = reinterpret_cast<const char*>(text);
    if (FcPatternGetString(face, FC_POSTSCRIPT_NAME, 0, &text) == FcResultMatch)
      entry.postscript_name = reinterpret_cast<const char*>(text);
    // Properties that a face does not state leave the defaults of FontFace: weight 80, width 100
    // and slant 0.
    FcPatternGetInteger(face, FC_WEIGHT, 0, &entry.weight);
    FcPatternGetInteger(face, FC_WIDTH, 0, &entry.width);
    FcPatternGetInteger(face, FC_SLANT, 0, &entry.slant);
    // The key copies both texts, so the entry is still whole when it is moved into the list. Of
    // two equal faces the one listed first is kept.
    if (!seen.emplace(entry.style, entry.postscript_name).second) continue;
    out.push_back(std::move(entry));
  }
  // Regular (80, slant 0) comes before italic (80, slant 100) and both before bold (200). Faces
  // equal in all four keys keep fontconfig's order.
  std::stable_sort(out.begin(), out.end(), [](const FontFace& a, const FontFace& b) {
    if (a.weight != b.weight) return a.weight < b.weight;
    if (a.width != b.width) return a.width < b.width;
    if (a.slant != b.slant) return a.slant < b.slant;
    return a.style < b.style;
  });
  return out;
}

}  // namespace skiabridge
