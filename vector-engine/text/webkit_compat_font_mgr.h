#pragma once

// The font manager of the text engine: resolves CSS family lists to installed
// typefaces through fontconfig, the way browsers do. Fontconfig always
// answers with some font, so a named family counts only when the match really
// is that family (or a metric-compatible stand-in for it); generic names are
// taken as fontconfig resolves them. Safe from any thread.

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vector-engine/text/typeface.h"

namespace wexofont {

struct FontStyle {
  std::int32_t weight = 400;  // CSS weight, 1..1000
  std::int32_t width = 5;     // CSS width class, 1..9
  std::int32_t slant = 0;     // 0 upright, 1 italic, 2 oblique
};

class WebKitCompatFontMgr {
 public:
  // Over the fonts installed now; null when fontconfig has no configuration.
  static std::shared_ptr<WebKitCompatFontMgr> create();
  ~WebKitCompatFontMgr();
  WebKitCompatFontMgr(const WebKitCompatFontMgr&) = delete;
  WebKitCompatFontMgr& operator=(const WebKitCompatFontMgr&) = delete;

  // The typeface of the first family of the comma-separated list that the
  // installed fonts have, in the face nearest the style. A list none of
  // whose families is installed gives fontconfig's own match for them (the
  // substitute its configuration names, else its default family); an empty
  // list gives the default family's face for the style; null only when
  // fontconfig finds no face at all.
  svgscene::TypefaceRef legacy_make_typeface(std::string_view family_list, const FontStyle& style) const;

  // The typeface of one family name (no list, no generic mapping), or null
  // when that family is not installed.
  svgscene::TypefaceRef match_family_style(std::string_view family, const FontStyle& style) const;

  // Makes a font file known to this manager alone, as fonts that come with
  // a document are. False when fontconfig cannot read it.
  bool add_font_file(const std::string& path);

  // A typeface near the style that has a glyph for the character; null when
  // no installed font has one.
  svgscene::TypefaceRef match_style_character(const FontStyle& style, char32_t character) const;

 private:
  explicit WebKitCompatFontMgr(FcConfig* config) : config_(config) {}
  // Fontconfig's best match for the pattern, or null. Takes the lock.
  FcPattern* match(FcPattern* pattern) const;
  svgscene::TypefaceRef typeface_of(FcPattern* match) const;
  svgscene::TypefaceRef match_generic(std::string_view fc_family, const FontStyle& style) const;
  // Fontconfig's match for the families in order, whatever family it is.
  svgscene::TypefaceRef match_families(const std::vector<std::string>& families, const FontStyle& style) const;

  FcConfig* config_;
  mutable std::mutex lock_;
  // Open faces by (file, index), so a file is read once.
  mutable std::map<std::pair<std::string, std::uint32_t>, svgscene::TypefaceRef> faces_;
  // Per style, the faces fallback found lately, searched before fontconfig.
  mutable std::unordered_map<std::uint64_t, std::vector<svgscene::TypefaceRef>> recent_fallbacks_;
  // Per style and character, fontconfig's answer (null: no font has it).
  mutable std::unordered_map<std::uint64_t, svgscene::TypefaceRef> fallbacks_;
};

// The fontconfig family a CSS generic name stands for ("sans-serif" for
// "sans-serif", "Sans" and "system-ui"), or empty when the name is not generic.
std::string_view generic_family(std::string_view css_name);

// One name of a CSS family list: trimmed, quotes removed, and runs of white
// space inside an unquoted name made one space. A quoted name is never a
// generic family.
struct FamilyName {
  std::string name;
  bool quoted = false;
};
// Empty names are dropped.
std::vector<FamilyName> split_family_list(std::string_view family_list);

}  // namespace wexofont
