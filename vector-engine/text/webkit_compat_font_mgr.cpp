/*
 * Resolves CSS family lists and single characters to open typefaces by asking fontconfig and
 * checking what it answers. A list is split into names, each name becomes a pattern with the
 * style, match() turns the pattern into fontconfig's nearest font, and typeface_of() opens that
 * font's file or reuses the open face. Character fallback takes the same path after looking in two
 * caches kept per style. One mutex guards the configuration and the caches; match() and
 * typeface_of() lock it themselves, so a caller must not hold it.
 */
#include "vector-engine/text/webkit_compat_font_mgr.h"

#include <array>

#include "vector-engine/scene/ascii_text.h"

namespace wexofont {

namespace {

using svgscene::TypefaceRef;

struct GenericName {
  std::string_view css;
  std::string_view fontconfig;
};

// CSS generic families, and the default family "Sans", as fontconfig names
// them.
constexpr std::array<GenericName, 14> kGenericNames{{
    {"serif", "serif"},
    {"sans-serif", "sans-serif"},
    {"sans", "sans-serif"},
    {"monospace", "monospace"},
    {"mono", "monospace"},
    {"cursive", "cursive"},
    {"fantasy", "fantasy"},
    {"system-ui", "sans-serif"},
    {"ui-serif", "serif"},
    {"ui-sans-serif", "sans-serif"},
    {"ui-monospace", "monospace"},
    {"ui-rounded", "sans-serif"},
    {"emoji", "emoji"},
    {"math", "math"},
}};

// Families drawn with the same metrics, which documents name
// interchangeably: a match from the same group counts as the family asked
// for. Lower case.
// The macOS families that documents from there name (Helvetica, Times,
// Courier) count with the URW and TeX Gyre faces fontconfig puts in their
// place.
constexpr std::array<std::array<std::string_view, 3>, 8> kMetricGroups{{
    {"arial", "arimo", "liberation sans"},
    {"times new roman", "tinos", "liberation serif"},
    {"courier new", "cousine", "liberation mono"},
    {"cambria", "caladea", ""},
    {"calibri", "carlito", ""},
    {"helvetica", "nimbus sans", "tex gyre heros"},
    {"times", "nimbus roman", "tex gyre termes"},
    {"courier", "nimbus mono ps", "tex gyre cursor"},
}};

// Index of the metric group that holds the name, or -1. The comparison is exact, so the name must
// already be in lower case: "liberation sans" gives 0.
int metric_group(std::string_view lower_name) {
  for (std::size_t g = 0; g < kMetricGroups.size(); ++g) {
    for (std::string_view name : kMetricGroups[g]) {
      if (!name.empty() && name == lower_name) return static_cast<int>(g);
    }
  }
  return -1;
}

// The CSS width classes as fontconfig widths.
constexpr std::array<int, 9> kFcWidths{FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                       FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                       FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};

void add_style(FcPattern* pattern, const FontStyle& style) {
  // A weight of 0 becomes 400, not 1, while 1200 is cut to 1000.
  const int weight = style.weight < 1 ? 400 : (style.weight > 1000 ? 1000 : style.weight);
  // Fontconfig has its own weight scale, on which 400 is 80 and 700 is 200, so the CSS number
  // cannot be passed as it is.
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
  // Clamped so that the table index stays within 0..8; width 5 picks entry 4, the normal width.
  const int width = style.width < 1 ? 1 : (style.width > 9 ? 9 : style.width);
  FcPatternAddInteger(pattern, FC_WIDTH, kFcWidths[static_cast<std::size_t>(width - 1)]);
  const int slant = style.slant == 1 ? FC_SLANT_ITALIC : (style.slant == 2 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
}

// Packs the style into the upper 32 bits and leaves the lower 32 zero for the character. Weight
// 700, width 5, slant 1 gives 0x02BC050100000000. The unsigned casts keep a negative value from
// spreading into its neighbours' bits.
std::uint64_t style_key(const FontStyle& style) {
  return (std::uint64_t(std::uint16_t(style.weight)) << 48) | (std::uint64_t(std::uint8_t(style.width)) << 40) |
         (std::uint64_t(std::uint8_t(style.slant)) << 32);
}

bool has_family(FcPattern* match, std::string_view wanted) {
  const std::string lower = svgscene::ascii_lower(wanted);
  const int group = metric_group(lower);
  FcChar8* value = nullptr;
  // A font may carry several family names, so they are tried until the index runs out.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    const std::string family = svgscene::ascii_lower(reinterpret_cast<const char*>(value));
    if (family == lower) return true;
    // "Arial" answered with "Liberation Sans" is group 0 on both sides and counts. Without the
    // test for -1, two names outside the table would pass as equal.
    if (group >= 0 && metric_group(family) == group) return true;
  }
  return false;
}

// Bounds how many faces are probed for a glyph, under the lock, before fontconfig is asked.
constexpr std::size_t kRecentFallbacks = 8;
// Answers kept per character before the table starts over; a document that
// walks all of Unicode must not grow it without end.
constexpr std::size_t kMaxFallbackAnswers = 65536;

}  // namespace

std::string_view generic_family(std::string_view css_name) {
  const std::string lower = svgscene::ascii_lower(css_name);
  for (const GenericName& g : kGenericNames) {
    if (g.css == lower) return g.fontconfig;
  }
  return {};
}

// Each pass of the outer loop skips separators and reads one name: `"A  B" x, Open   Sans ,` gives
// the quoted name `A  B`, its inner spaces kept and the x dropped, then `Open Sans`.
std::vector<FamilyName> split_family_list(std::string_view list) {
  std::vector<FamilyName> out;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (svgscene::is_ascii_space(list[i]) || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    FamilyName name;
    if (list[i] == '"' || list[i] == '\'') {
      const char quote = list[i];
      std::size_t close = list.find(quote, i + 1);
      // An unclosed quote takes the rest of the list. The position then ends one past the size,
      // which the `<` tests allow for.
      if (close == std::string_view::npos) close = list.size();
      name.name = std::string(list.substr(i + 1, close - i - 1));
      name.quoted = true;
      i = close + 1;
      while (i < list.size() && list[i] != ',') ++i;
    } else {
      bool pending_space = false;
      while (i < list.size() && list[i] != ',') {
        if (svgscene::is_ascii_space(list[i])) {
          // The space is only noted here and written when another character follows, so trailing
          // white space is never stored.
          pending_space = !name.name.empty();
        } else {
          if (pending_space) name.name.push_back(' ');
          pending_space = false;
          name.name.push_back(list[i]);
        }
        ++i;
      }
    }
    if (!name.name.empty()) out.push_back(std::move(name));
  }
  return out;
}

std::shared_ptr<WebKitCompatFontMgr> WebKitCompatFontMgr::create() {
  // This gives a configuration separate from the process's current one, so fonts added later stay
  // with this manager, which owns it and destroys it.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return nullptr;
  // The family list stays as it is now.
  FcConfigSetRescanInterval(config, 0);
  return std::shared_ptr<WebKitCompatFontMgr>(new WebKitCompatFontMgr(config));
}

WebKitCompatFontMgr::~WebKitCompatFontMgr() { FcConfigDestroy(config_); }

bool WebKitCompatFontMgr::add_font_file(const std::string& path) {
  std::lock_guard<std::mutex> lock(lock_);
  // Earlier answers may have been made without this font.
  fallbacks_.clear();
  // The open faces stay, since their key is the file and index, not a question whose answer could
  // change.
  recent_fallbacks_.clear();
  return FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
}

// Both substitutions edit the caller's pattern and must run before FcFontMatch, which expects them
// done. The caller owns the returned pattern and destroys it.
FcPattern* WebKitCompatFontMgr::match(FcPattern* pattern) const {
  std::lock_guard<std::mutex> lock(lock_);
  if (!FcConfigSubstitute(config_, pattern, FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return FcFontMatch(config_, pattern, &result);
}

// The file string belongs to the pattern, so callers destroy the pattern only after this returns;
// the key holds its own copy.
TypefaceRef WebKitCompatFontMgr::typeface_of(FcPattern* match) const {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  const auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), static_cast<std::uint32_t>(index));
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  }
  // The file is read without the lock, so other lookups go on meanwhile. If two threads open the
  // same face, emplace keeps the first and both return that one. A null from a failed open is kept
  // too, so the file is not tried again.
  TypefaceRef face = svgscene::Typeface::from_file(key.first, key.second);
  std::lock_guard<std::mutex> lock(lock_);
  return faces_.emplace(key, std::move(face)).first->second;
}

TypefaceRef WebKitCompatFontMgr::match_generic(std::string_view fc_family, const FontStyle& style) const {
  return match_families({std::string(fc_family)}, style);
}

TypefaceRef WebKitCompatFontMgr::match_families(const std::vector<std::string>& families,
                                                const FontStyle& style) const {
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : families) {
    // An empty name is left out, so match_generic with no family asks by style alone.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  add_style(pattern, style);
  FcPattern* found = match(pattern);
  FcPatternDestroy(pattern);
  if (found == nullptr) return nullptr;
  TypefaceRef face = typeface_of(found);
  FcPatternDestroy(found);
  return face;
}

TypefaceRef WebKitCompatFontMgr::match_family_style(std::string_view family, const FontStyle& style) const {
  if (family.empty()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  const std::string name(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  add_style(pattern, style);
  FcPattern* found = match(pattern);
  FcPatternDestroy(pattern);
  if (found == nullptr) return nullptr;
  // Fontconfig answers even for a family it lacks; refusing that answer lets the caller go on to
  // the next name in the list.
  TypefaceRef face = has_family(found, family) ? typeface_of(found) : nullptr;
  FcPatternDestroy(found);
  return face;
}

TypefaceRef WebKitCompatFontMgr::legacy_make_typeface(std::string_view family_list, const FontStyle& style) const {
  std::vector<std::string> named;
  for (FamilyName& name : split_family_list(family_list)) {
    // Quoted names skip the generic table, so `"serif"` in quotes is looked up as a real family.
    // An unquoted generic accepts whatever font fontconfig gives and so normally ends the search.
    const std::string_view generic = name.quoted ? std::string_view() : generic_family(name.name);
    TypefaceRef face = generic.empty() ? match_family_style(name.name, style) : match_generic(generic, style);
    if (face) return face;
    if (generic.empty()) named.push_back(std::move(name.name));
  }
  // None is installed: the configuration's own stand-in for the families
  // (a serif one for a serif family it knows), which is its default family
  // for names it does not know.
  if (!named.empty()) {
    if (TypefaceRef face = match_families(named, style)) return face;
  }
  return match_generic({}, style);
}

TypefaceRef WebKitCompatFontMgr::match_style_character(const FontStyle& style, char32_t character) const {
  const std::uint64_t skey = style_key(style);
  const std::uint64_t key = skey | character;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
    // The list never holds null, so each entry can be asked directly. A hit here is not written to
    // the per-character table.
    for (const TypefaceRef& face : recent_fallbacks_[skey]) {
      if (face->glyph_for(character) != 0) return face;
    }
  }
  FcPattern* pattern = FcPatternCreate();
  add_style(pattern, style);
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  // The pattern keeps its own reference to the set, so this one can be released at once.
  FcCharSetDestroy(charset);
  FcPattern* found = match(pattern);
  FcPatternDestroy(pattern);
  TypefaceRef face;
  if (found != nullptr) {
    FcCharSet* covered = nullptr;
    // The nearest font may still lack the character, so the match's coverage is checked before its
    // file is opened, and the opened face is then asked for a real glyph.
    if (FcPatternGetCharSet(found, FC_CHARSET, 0, &covered) == FcResultMatch && FcCharSetHasChar(covered, character)) {
      face = typeface_of(found);
      if (face && face->glyph_for(character) == 0) face = nullptr;
    }
    FcPatternDestroy(found);
  }
  std::lock_guard<std::mutex> lock(lock_);
  if (fallbacks_.size() >= kMaxFallbackAnswers) fallbacks_.clear();
  // Null is stored as well, so a character without a font costs one fontconfig search per style
  // until the table is cleared.
  fallbacks_.emplace(key, face);
  if (face) {
    std::vector<TypefaceRef>& recent = recent_fallbacks_[skey];
    // Newest first; the ninth face pushes out the oldest.
    recent.insert(recent.begin(), face);
    if (recent.size() > kRecentFallbacks) recent.pop_back();
  }
  return face;
}

}  // namespace wexofont
