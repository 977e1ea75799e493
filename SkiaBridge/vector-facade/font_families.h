#pragma once

// Facts about installed font families, asked of fontconfig and FreeType
// directly. Fontconfig answers some face for any name: a name whose best
// match belongs to another family is not installed, and every fact about it
// is false. Family names compare without regard to ASCII case. Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace skiabridge {

// The regular face of the family has an axis that is not hidden and whose
// minimum is below its maximum.
bool font_family_is_variable(std::string_view family);
// More than one face (style or named instance) belongs to the family.
bool font_family_has_multiple_faces(std::string_view family);
// The regular face of the family draws colour glyphs (colour layers, colour
// bitmaps or SVG glyphs).
bool font_family_is_colour(std::string_view family);
// Every installed family name once, in ascending byte order.
std::vector<std::string> installed_font_families();

// One face of an installed family as fontconfig lists it.
struct FontFace {
  std::string style;
  std::string postscript_name;
  int weight = 80;  // fontconfig's scale: 80 regular, 200 bold
  int width = 100;
  int slant = 0;  // 0 roman, 100 italic, 110 oblique
  bool operator==(const FontFace&) const = default;
};
// The family's faces ordered by weight, width, slant, then style name.
// A variable font's named instances are reached through its axes and are
// no faces; a face listed by two files (same style and PostScript name)
// counts once. An unknown family has none.
std::vector<FontFace> font_family_faces(std::string_view family);

}  // namespace skiabridge
