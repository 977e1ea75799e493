/*
 * Computes an element's style from its parent's. resolve_style copies the parent's ComputedStyle,
 * collects the element's own values from its attributes and "style" text with gather_values, and
 * applies them in the order of the Prop list, so whatever the element does not set is inherited.
 * The small readers above it each parse one kind of value: paints, lengths, dashes, fonts,
 * decorations. The lookups for a single property first search the raw "style" text for the name
 * and parse it only on a hit. Apart from one constant name map, nothing is kept between calls.
 */
#include "vector-engine/render/computed_style.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "vector-engine/render/display_rules.h"
#include "vector-engine/render/style_values.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/text/text_attributes.h"

namespace svgscene {

namespace renderer {

namespace {

// Calls `fn(name, value)` for each declaration of a "style" text, in order:
// the name trimmed and lower-cased, the value trimmed with its case kept.
// An "!important" declaration beats every plain one of its name, wherever
// it stands, so the important ones are handed over last.
template <typename Fn>
void for_each_declaration(std::string_view text, Fn&& fn) {
  std::vector<StyleDeclaration> decls = parse_style_declarations(text);
  std::vector<char> important(decls.size(), 0);
  bool any = false;
  for (std::size_t i = 0; i < decls.size(); ++i) any |= (important[i] = strip_important(decls[i].value)) != 0;
  // Pass 0 hands over the plain declarations and pass 1 the important ones. Callers overwrite
  // earlier values, so "fill: red !important; fill: blue" ends as red. Without an important one a
  // single pass is enough.
  for (int pass = 0; pass < (any ? 2 : 1); ++pass) {
    for (std::size_t i = 0; i < decls.size(); ++i) {
      if (important[i] == pass) fn(std::move(decls[i].name), std::move(decls[i].value));
    }
  }
}

}  // namespace

StyleDecls parseStyle(std::string_view text) {
  StyleDecls decls;
  decls.max_load_factor(1.0f);
  // Assigning rather than inserting lets the last call for a name win, which the order of
  // for_each_declaration relies on.
  for_each_declaration(text, [&](std::string name, std::string value) { decls[std::move(name)] = std::move(value); });
  return decls;
}

std::optional<std::string> styleOrAttr(const StyleDecls& decls, const Node& element, std::string_view name) {
  auto it = decls.find(std::string(name));
  if (it != decls.end()) return it->second;
  const Attr* attr = element.find_attr(name);
  if (attr != nullptr && attr->has_value) return attr->value;
  return std::nullopt;
}

StyleDecls element_decls(const Node& element) {
  const Attr* style = element.find_attr("style");
  if (style == nullptr || !style->has_value) return {};
  return parseStyle(style->value);
}

namespace {

// Whether `text` contains `name` (lower-case) in any case.
bool mentions(std::string_view text, std::string_view name) {
  // An empty name counts as not mentioned, though it would match at any position.
  if (name.empty() || text.size() < name.size()) return false;
  for (std::size_t i = 0; i + name.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < name.size()) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != name[k]) break;
      ++k;
    }
    if (k == name.size()) return true;
  }
  return false;
}

bool is_tspan(const Node& node) {
  return node.type == NodeType::element &&
         (node.kind == ElementKind::tspan || ascii_lower(local_name(node.tag)) == "tspan");
}

}  // namespace

// A cheap filter before parsing. It can say true too often, as "fill" is found inside
// "fill-opacity: 1", so a true result still needs the parsed lookup; a false one lets the callers
// skip parsing.
bool style_mentions(const Node& element, std::string_view name) {
  const Attr* style = element.find_attr("style");
  return style != nullptr && style->has_value && mentions(style->value, name);
}

bool textUsesPaintServer(const Node& text, const ComputedStyle& style) {
  if (!style.fill_ref.empty() || !style.stroke_ref.empty()) return true;
  for (const Node& child : text.children) {
    // A span is resolved against the style of the element that holds it, so nested spans see what
    // was inherited on the way down. Children other than spans are passed over.
    if (is_tspan(child) && textUsesPaintServer(child, resolve_style(style, child))) return true;
  }
  return false;
}

std::optional<std::string> property_of(const Node& element, std::string_view name) {
  // styleOrAttr still falls back to the attribute, because the hit may have been part of a longer
  // property name.
  if (style_mentions(element, name)) return styleOrAttr(element_decls(element), element, name);
  const Attr* attr = element.find_attr(name);
  if (attr != nullptr && attr->has_value) return attr->value;
  return std::nullopt;
}

// Reads the "style" text alone; property_of is the one that also considers the attribute.
std::optional<std::string> style_property_of(const Node& element, std::string_view name) {
  if (!style_mentions(element, name)) return std::nullopt;
  const StyleDecls decls = element_decls(element);
  const auto it = decls.find(std::string(name));
  if (it == decls.end()) return std::nullopt;
  return it->second;
}

// Text that fits no form returns the PaintValue as constructed, with neither colour nor reference.
PaintValue parsePaint(std::string_view text) {
  PaintValue p;
  const std::string trimmed = trim(text);
  if (trimmed.empty()) return p;
  const std::string lower = ascii_lower(trimmed);
  if (lower == "none") {
    p.none = true;
    return p;
  }
  if (lower == "currentcolor") {
    p.current_color = true;
    return p;
  }
  if (lower == "context-fill" || lower == "context-stroke") {
    // 1 means the context's fill and 2 its stroke; apply_paint tests for these numbers.
    p.context = lower == "context-fill" ? 1 : 2;
    return p;
  }
  // The prefix is matched in lower case, but the reference is cut from `trimmed`, because ids are
  // case-sensitive. `url("#Grad1") red` gives the reference Grad1, without quotes and '#', and red
  // as the fallback colour.
  if (lower.compare(0, 4, "url(") == 0) {
    const std::size_t close = trimmed.find(')');
    // With no closing parenthesis the rest of the text is the reference, and there is no fallback.
    const std::size_t inner_end = close == std::string::npos ? trimmed.size() : close;
    std::string ref = trim(std::string_view(trimmed).substr(4, inner_end - 4));
    if (ref.size() >= 2 && (ref[0] == '"' || ref[0] == '\'')) ref = ref.substr(1, ref.size() - 2);
    if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
    p.ref = std::move(ref);
    if (close != std::string::npos) {
      const std::string fallback = trim(std::string_view(trimmed).substr(close + 1));
      // A "none" fallback is no colour: the server alone decides what is drawn.
      if (ascii_lower(fallback) == "currentcolor") {
        p.current_color = true;
      } else if (!fallback.empty() && ascii_lower(fallback) != "none" && parseColor(fallback, &p.color)) {
        p.has_color = true;
      }
    }
    return p;
  }
  if (parseColor(trimmed, &p.color)) p.has_color = true;
  return p;
}

// Yields a value from 0 to 1: "50%" gives 0.5 and "1.7" gives 1. Text that is not a number gives
// `fallback`, which is returned without clamping.
double opacity_value(std::string_view text, double fallback) {
  std::string t = trim(text);
  const bool percent = !t.empty() && t.back() == '%';
  if (percent) t.pop_back();
  double v = 0;
  if (!parse_exact_number(t, &v)) return fallback;
  return std::clamp(percent ? v / 100 : v, 0.0, 1.0);
}

double parseNumberOrPercent(std::string_view text, double fallback) {
  const std::string t = trim(text);
  if (t.empty()) return fallback;
  double v = fallback;
  // Text after the leading number is ignored apart from a final percent sign, and the result is
  // not clamped: "250%" gives 2.5.
  if (!parse_leading_number(t, &v)) v = fallback;
  if (t.back() == '%') v /= 100;
  return v;
}

}  // namespace renderer

namespace {

using namespace renderer;

// The properties computed style reads, in the order they are applied.
// font-size comes before the lengths that may be written in em.
enum Prop : int {
  // The position decides the order in resolve_style. color comes first so that currentcolor in
  // fill and stroke sees the element's own colour. font and marker come before the single
  // properties they set, so those override the shorthand. kWexoKerning follows kFontKerning and so
  // has the last word.
  kColor, kFont, kFontSize, kFill, kFillOpacity, kFillRule, kStroke, kStrokeOpacity, kStrokeWidth, kLinecap,
  kLinejoin, kMiterlimit, kDashoffset, kDasharray, kVisibility, kMarker, kMarkerStart, kMarkerMid,
  kMarkerEnd, kFontFamily, kFontWeight, kFontStyle, kFontStretch, kFontVariations, kTextAnchor,
  kTextDecoration, kTextTransform, kFontVariant, kLetterSpacing, kWordSpacing, kFontKerning,
  kWexoKerning, kHscale, kVscale, kDirection, kDigits, kLigatures, kBaselineShift, kPropCount
};

// Must keep the order of Prop, since prop_index turns a position here into the enum value. A new
// property goes in at the same place in both lists.
constexpr std::array<std::string_view, kPropCount> kPropNames{
    "color", "font", "font-size", "fill", "fill-opacity", "fill-rule", "stroke", "stroke-opacity", "stroke-width",
    "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dashoffset", "stroke-dasharray",
    "visibility", "marker", "marker-start", "marker-mid", "marker-end", "font-family", "font-weight",
    "font-style", "font-stretch", "font-variation-settings", "text-anchor", "text-decoration",
    "text-transform", "font-variant", "letter-spacing", "word-spacing", "font-kerning", "data-wexo-kerning",
    "data-wexo-hscale", "data-wexo-vscale", "direction", "data-wexo-digits", "font-variant-ligatures",
    "baseline-shift"};

int prop_index(std::string_view name) {
  // Built once, on the first call; C++ makes that initialisation thread-safe. The keys view string
  // literals, so they stay valid.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < kPropCount; ++i) m.emplace(kPropNames[i], i);
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

// The value of each property: the declaration in "style" when there is one,
// else the first attribute of that name written with a value.
struct PropValues {
  // An empty optional means the element does not set the property, and resolve_style then leaves
  // the parent's value in place.
  std::array<std::optional<std::string>, kPropCount> values;
  std::optional<std::string> xml_space;
};

// Reads the attributes in one walk instead of searching them again for each property.
PropValues gather_values(const Node& element) {
  PropValues out;
  std::array<bool, kPropCount> seen{};
  bool seen_space = false;
  const Attr* style = nullptr;
  // Only the first attribute of a name counts, as in every attribute lookup.
  for (const Attr& attr : element.attrs) {
    const std::string_view name = local_name(attr.qname);
    if (name == "style") {
      if (style == nullptr) style = &attr;
    } else if (name == "space") {
      if (!seen_space && attr.has_value) out.xml_space = attr.value;
      // Marked as seen even when the attribute has no value, so a later one of the same name
      // cannot step in. `seen` does the same for the properties below.
      seen_space = true;
    } else if (const int p = prop_index(name); p >= 0 && p != kMarker && !seen[p]) {
      // "marker" is a shorthand of style declarations only, never an attribute.
      seen[p] = true;
      if (attr.has_value) out.values[p] = attr.value;
    }
  }
  // Runs after the attribute walk, so a declaration overwrites an attribute wherever "style"
  // stands among them.
  if (style != nullptr && style->has_value) {
    for_each_declaration(style->value, [&](std::string name, std::string value) {
      const int p = prop_index(name);
      if (p >= 0) out.values[p] = std::move(value);
    });
  }
  return out;
}

bool is_inherit(const std::string& value) { return trim_lower(value) == "inherit"; }

// The reference parameters are fields of `s` itself. What is read from `s` here, its colour and
// the context fields, must therefore stay distinct from what is written.
void apply_paint(const std::string& value, const ComputedStyle& s, bool& none, std::uint32_t& color, std::string& ref,
                 bool& current) {
  const PaintValue v = parsePaint(value);
  none = v.none;
  ref.clear();
  current = false;
  if (v.none) return;
  // The paint that set_context_paint stored is copied as a finished colour or reference. `current`
  // stays false, so a later "color" does not change it.
  if (v.context != 0) {
    const bool fill = v.context == 1;
    none = fill ? s.context_fill_none : s.context_stroke_none;
    color = fill ? s.context_fill_color : s.context_stroke_color;
    ref = fill ? s.context_fill_ref : s.context_stroke_ref;
    return;
  }
  if (!v.ref.empty()) {
    ref = v.ref;
    // Without a fallback colour a server that cannot paint paints nothing,
    // as browsers do; the inherited colour must not show through.
    color = v.has_color ? v.color : (v.current_color ? s.color : 0);
    // Remembered so that a descendant which sets its own "color" gets its fallback colour renewed
    // too; the kColor case of resolve_style does this.
    current = v.current_color;
    return;
  } else if (v.current_color) {
    color = s.color;
    current = true;
    return;
  }
  if (v.has_color) color = v.color;
}

double clamped_opacity(const std::string& value, double inherited) {
  return opacity_value(value, inherited);
}

// A length property (stroke-width, stroke-dashoffset): units converted, em
// against the element's font size; a percentage keeps its number.
bool read_length(const std::string& value, double font_size, double* out) {
  const std::string t = trim(value);
  double v = 0;
  // `*out` is untouched on failure, so the caller keeps the inherited length.
  if (!parse_leading_number(t, &v)) return false;
  *out = (!t.empty() && t.back() == '%') ? v : parseLength(t, font_size);
  return true;
}

// `percent` receives which dashes are percentages, or nothing when none is.
std::vector<float> read_dashes(const std::string& value, double font_size, std::vector<std::uint8_t>* percent) {
  std::vector<float> out;
  percent->clear();
  const std::string lower = trim_lower(value);
  // An empty list stands for no dashes, and a rejected list below returns the same.
  if (lower.empty() || lower == "none") return out;
  std::vector<double> numbers;
  std::vector<std::uint8_t> percents;
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ',' || is_ascii_space(value[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < value.size() && value[end] != ',' && !is_ascii_space(value[end])) ++end;
    const std::string_view token(value.data() + i, end - i);
    i = end;
    // A number followed by a unit is a length; anything else is read as
    // numbers with the junk between them skipped.
    double v = 0;
    std::size_t used = 0;
    const bool leading = parse_leading_number(token, &v, &used);
    const std::string_view rest = leading ? token.substr(used) : token;
    const bool unit = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (leading && (rest.empty() || rest == "%")) {
      numbers.push_back(v);
      percents.push_back(rest == "%");
    } else if (leading && unit) {
      numbers.push_back(parseLength(token, font_size));
      percents.push_back(0);
    } else {
      for (double n : parseNumberList(token)) numbers.push_back(n);
      // The new flags are 0, which keeps both lists the same length; the doubling below indexes
      // them together.
      percents.resize(numbers.size(), 0);
    }
  }
  bool any_positive = false;
  for (double n : numbers) {
    // One negative number rejects the whole list, and so does a list of nothing but zeros.
    if (n < 0) return out;
    if (n > 0) any_positive = true;
  }
  if (!any_positive) return out;
  for (double n : numbers) out.push_back(static_cast<float>(n));
  // An odd list is repeated so that dashes and gaps pair up: "5 10% 2" becomes 5 10 2 5 10 2, with
  // percent flags 0 1 0 0 1 0.
  if (out.size() % 2 == 1) {
    const std::size_t n = out.size();
    for (std::size_t k = 0; k < n; ++k) {
      out.push_back(out[k]);
      percents.push_back(percents[k]);
    }
  }
  // Handed over only when some dash is a percentage, so an empty `percent` tells the reader that
  // the dashes are plain lengths.
  if (std::find(percents.begin(), percents.end(), 1) != percents.end()) *percent = std::move(percents);
  return out;
}

// The absolute and relative size keywords of CSS.
bool font_size_keyword(const std::string& t, double parent_size, double& size) {
  static constexpr std::pair<std::string_view, double> kAbsolute[] = {
      {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16}, {"large", 18}, {"x-large", 24},
      {"xx-large", 32}, {"xxx-large", 48}};
  for (auto [name, px] : kAbsolute) {
    if (t == name) {
      size = px;
      return true;
    }
  }
  if (t == "larger" || t == "smaller") {
    // Steps from the parent's size: with a parent of 20, "larger" gives 24, and with a parent of
    // 24, "smaller" gives 20.
    size = t == "larger" ? parent_size * 1.2 : parent_size / 1.2;
    return true;
  }
  // `size` is untouched here, and the callers go on to read the text as a number.
  return false;
}

// font-size: units, em and percentages against the parent's size, and the
// size keywords; negative sizes keep the inherited size.
void read_font_size(const std::string& value, double parent_size, double& size) {
  const std::string t = trim_lower(value);
  if (font_size_keyword(t, parent_size, size)) return;
  double v = 0;
  if (!parse_leading_number(t, &v) || !std::isfinite(v) || v < 0) return;
  if (!t.empty() && t.back() == '%') {
    // Against the parent's size, not the element's own: "150%" under a parent of 16 gives 24.
    size = parent_size * v / 100;
  } else {
    size = parseLength(t, parent_size);
  }
}

// A weight keyword or a number from 1 to 1000; anything else keeps the
// inherited weight. bolder and lighter step through the relative weights of
// CSS.
std::int32_t read_weight(const std::string& value, std::int32_t inherited) {
  const std::string t = trim_lower(value);
  if (t.empty()) return inherited;
  if (t == "bold") return 700;
  if (t == "normal") return 400;
  // For example, bolder turns 300 into 400, 400 into 700 and 600 into 900.
  if (t == "bolder") return inherited < 350 ? 400 : inherited < 550 ? 700 : 900;
  // For example, lighter turns 800 into 700, 700 into 400 and 400 into 100; a weight below 100
  // stays as it is.
  if (t == "lighter") return inherited < 100 ? inherited : inherited < 550 ? 100 : inherited < 750 ? 400 : 700;
  double v = 0;
  if (!parse_exact_number(t, &v) || !(v >= 1 && v <= 1000)) return inherited;
  return static_cast<std::int32_t>(std::lround(v));
}

void read_scale(const std::string& value, double& factor) {
  // The text is a percentage while the factor is a ratio: "120" gives 1.2. Starting from the
  // present factor means unreadable text puts the same value back, and the test below does not
  // store a zero, negative or infinite one.
  double n = factor * 100;
  double v = 0;
  if (parse_leading_number(trim(value), &v)) n = v;
  if (n > 0 && std::isfinite(n)) factor = n / 100;
}

void read_baseline_shift(const std::string& value, ComputedStyle& s) {
  const std::string t = trim_lower(value);
  // These leave baseline_shift_kind at the 0 that resolve_style has set, meaning no shift.
  if (t.empty() || t == "baseline" || t == "0" || t == "0px" || t == "initial") return;
  // Kinds 1 and 2 are super and sub and carry no amount; kind 3 has its amount in baseline_shift.
  if (t == "super") {
    s.baseline_shift_kind = 1;
    return;
  }
  if (t == "sub") {
    s.baseline_shift_kind = 2;
    return;
  }
  double amount = 0;
  if (t.back() == '%') {
    const double n = parseNumber(t, 0);
    // Relative to the element's own font size, which is already settled at this point: "50%" at
    // size 20 gives 10.
    amount = n / 100 * s.font_size;
  } else {
    amount = parseLength(t, s.font_size);
  }
  if (amount != 0) {
    s.baseline_shift_kind = 3;
    s.baseline_shift = amount;
  }
}

// The Character palette's baseline shift of a point or on-path text, in
// user units, positive up. An area text's reflow places its lines with it
// already, and an own baseline-shift wins.
void read_stored_baseline(const Node& element, ComputedStyle& s) {
  // Only a text element carries the stored shift; its spans are turned away here.
  if (element.kind != ElementKind::text && ascii_lower(local_name(element.tag)) != "text") return;
  const std::string stored = element.attr("data-wexo-baseline");
  if (stored.empty() || !element.attr("data-wexo-area-shape").empty()) return;
  double amount = 0;
  if (!parse_exact_number(trim(stored), &amount) || !std::isfinite(amount) || amount == 0) return;
  s.baseline_shift_kind = 3;
  s.baseline_shift = amount;
}

// The lines of a text-decoration value: "none", or each line keyword at
// most once, with a line style and colour allowed; false for any other text.
bool read_decoration_lines(const std::string& value, std::int32_t* flags) {
  // The flags are bits that add up: "underline overline" gives 3. blink has no bit, so it is
  // accepted as valid but adds no line.
  static constexpr std::pair<std::string_view, std::int32_t> kLines[] = {
      {"underline", 1}, {"overline", 2}, {"line-through", 4}, {"blink", 0}};
  static constexpr std::string_view kStyles[] = {"solid", "double", "dotted", "dashed", "wavy"};
  std::int32_t lines = 0;
  bool any = false, none = false, styled = false, coloured = false;
  // Repeats are tracked by name because blink has no bit, so `lines` could not show a second one.
  std::vector<std::string_view> seen;
  const std::string t = trim_lower(value);
  for (std::size_t i = 0; i < t.size();) {
    while (i < t.size() && is_ascii_space(t[i])) ++i;
    std::size_t e = i;
    int depth = 0;
    // Spaces inside parentheses do not end a word, so "rgb(1, 2, 3)" reaches the colour test in
    // one piece.
    while (e < t.size() && (depth > 0 || !is_ascii_space(t[e]))) {
      if (t[e] == '(') ++depth;
      if (t[e] == ')') --depth;
      ++e;
    }
    const std::string_view word(t.data() + i, e - i);
    i = e;
    if (word.empty()) continue;
    any = true;
    if (word == "none") {
      if (none) return false;
      none = true;
      continue;
    }
    bool known = false;
    for (auto [name, flag] : kLines) {
      if (word != name) continue;
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;
      seen.push_back(name);
      lines |= flag;
      known = true;
    }
    if (known) continue;
    // A second style word fails this test, is then tried as a colour, and so rejects the whole
    // value.
    if (std::find(std::begin(kStyles), std::end(kStyles), word) != std::end(kStyles) && !styled) {
      styled = true;
      continue;
    }
    Argb colour = 0;
    if (!coloured && (word == "currentcolor" || parseColor(word, &colour))) {
      coloured = true;
      continue;
    }
    return false;
  }
  // "none" beside a line keyword is a contradiction and fails; "none" alone succeeds with no
  // lines. On failure `*flags` is not written.
  if (!any || (none && !seen.empty())) return false;
  *flags = lines;
  return true;
}

// The font shorthand: optional style, variant, weight and stretch, then a
// size (with a line height after '/') and the family list. False, and
// nothing changed, for any other text.
bool read_font_shorthand(const std::string& value, double parent_size, ComputedStyle& s) {
  const std::string t = trim(value);
  // Work goes on in a copy that replaces `s` at the very end, so an early false leaves no
  // half-applied font.
  ComputedStyle out = s;
  // The shorthand resets the parts it does not mention: "bold 12px Arial" inside italic text
  // becomes upright.
  out.font_style = 0;
  out.small_caps = false;
  out.font_weight = 400;
  out.font_width_class = 5;
  out.font_stretch_percent = 100;
  out.kerning = true;
  std::size_t i = 0;
  bool sized = false;
  int leading = 0;
  while (i < t.size() && !sized) {
    while (i < t.size() && is_ascii_space(t[i])) ++i;
    std::size_t e = i;
    while (e < t.size() && !is_ascii_space(t[e])) ++e;
    std::string word = ascii_lower(std::string_view(t).substr(i, e - i));
    i = e;
    if (word.empty()) break;
    // Five words at most: style, variant, weight, stretch and the size itself.
    if (++leading > 5) return false;
    // "normal" can stand for any of the optional parts, and they have all been reset already.
    if (word == "normal") continue;
    if (word == "italic" || word == "oblique") {
      out.font_style = word == "italic" ? 1 : 2;
      continue;
    }
    if (word == "small-caps") {
      out.small_caps = true;
      continue;
    }
    if (word == "bold" || word == "bolder" || word == "lighter") {
      // Relative weights step from `s`, since `out` already holds the reset 400.
      out.font_weight = read_weight(word, s.font_weight);
      continue;
    }
    std::int32_t width = 5;
    double percent = 100;
    // A word that starts with a digit is not tried as a stretch, so "75%" goes on to be read as
    // the size.
    if (!std::isdigit(static_cast<unsigned char>(word[0])) && parse_font_stretch(word, width, percent)) {
      out.font_width_class = width;
      out.font_stretch_percent = percent;
      continue;
    }
    double number = 0;
    // A bare number before the size is a weight, as in "700 16px Arial"; outside 1 to 1000 it
    // rejects the whole shorthand.
    if (parse_exact_number(word, &number)) {
      if (!(number >= 1 && number <= 1000)) return false;
      out.font_weight = static_cast<std::int32_t>(std::lround(number));
      continue;
    }
    // The size, perhaps with its line height.
    const std::size_t slash = word.find('/');
    // In "16px/1.2" only "16px" is used; the line height is recognised and dropped.
    const std::string size_text = word.substr(0, slash);
    double size = -1;
    if (!font_size_keyword(size_text, parent_size, size)) {
      double v = 0;
      std::size_t used = 0;
      if (!parse_leading_number(size_text, &v, &used) || !std::isfinite(v) || v < 0) return false;
      const std::string unit = size_text.substr(used);
      if (unit == "%") {
        // This call goes to an overload that takes an axis and a frame, not to the helper above.
        // em refers to the parent's size, and a false result rejects the shorthand.
        size = parent_size * v / 100;
      } else if (!read_length(size_text, LengthAxis::other, LengthFrame{0, 0, parent_size}, &size)) {
        return false;
      }
    }
    out.font_size = size;
    sized = true;
    if (slash == std::string::npos) {
      // A line height may follow as "/ 1.2" or "/1.2".
      std::size_t j = i;
      while (j < t.size() && is_ascii_space(t[j])) ++j;
      if (j < t.size() && t[j] == '/') {
        ++j;
        while (j < t.size() && is_ascii_space(t[j])) ++j;
        while (j < t.size() && !is_ascii_space(t[j])) ++j;
        i = j;
      }
    }
  }
  // Cut from `t` rather than from the lower-cased words, so the family names keep their case. A
  // shorthand without a size or a family is rejected.
  const std::string family = trim(std::string_view(t).substr(std::min(i, t.size())));
  if (!sized || family.empty()) return false;
  out.font_family = family;
  s = std::move(out);
  return true;
}

// Returns the position counted from 1, or 0 for a word not listed. With "round" and "square",
// "square" gives 2 and "butt" gives 0. The order of the list therefore fixes the numbers stored in
// the style.
std::int32_t keyword_index(const std::string& value, std::initializer_list<std::string_view> keywords) {
  const std::string t = trim_lower(value);
  std::int32_t i = 1;
  for (std::string_view k : keywords) {
    if (t == k) return i;
    ++i;
  }
  return 0;
}

}  // namespace

// Stores the paint that "context-fill" and "context-stroke" will resolve to in apply_paint. It has
// to be called before the styles that use those words are resolved.
void set_context_paint(ComputedStyle& style, const ComputedStyle& context) {
  style.context_fill_none = context.fill_none;
  style.context_fill_color = context.fill_color;
  style.context_fill_ref = context.fill_ref;
  // A stroke of zero or NaN width draws nothing, so it counts as no paint for those who borrow it.
  style.context_stroke_none = context.stroke_none || !(context.stroke_width > 0);
  style.context_stroke_color = context.stroke_color;
  style.context_stroke_ref = context.stroke_ref;
}

ComputedStyle resolve_style(const ComputedStyle& parent, const Node& element) {
  ComputedStyle s = parent;
  // The element's own shift is not inherited through these two fields; the ancestors' shifts
  // travel in the baseline_shifts list.
  s.baseline_shift_kind = 0;
  s.baseline_shift = 0;
  bool decoration_set = false;
  const PropValues pv = gather_values(element);

  for (int p = 0; p < kPropCount; ++p) {
    if (!pv.values[p]) continue;
    const std::string& v = *pv.values[p];
    if (is_inherit(v)) {
      // The copy already holds the parent's value; only the baseline shift
      // was reset.
      if (p == kBaselineShift) {
        s.baseline_shift_kind = parent.baseline_shift_kind;
        s.baseline_shift = parent.baseline_shift;
      }
      continue;
    }
    switch (p) {
      case kColor:
        if (parseColor(v, &s.color)) {
          // An inherited currentcolor follows the new colour, even when this element sets no fill
          // or stroke of its own.
          if (s.fill_current_color) s.fill_color = s.color;
          if (s.stroke_current_color) s.stroke_color = s.color;
        }
        break;
      case kFont: read_font_shorthand(v, parent.font_size, s); break;
      case kFontSize:
        read_font_size(v, parent.font_size, s.font_size);
        break;
      case kFill:
        apply_paint(v, s, s.fill_none, s.fill_color, s.fill_ref, s.fill_current_color);
        break;
      case kFillOpacity:
        s.fill_opacity = clamped_opacity(v, s.fill_opacity);
        break;
      case kFillRule: s.fill_evenodd = trim_lower(v) == "evenodd"; break;
      case kStroke:
        apply_paint(v, s, s.stroke_none, s.stroke_color, s.stroke_ref, s.stroke_current_color);
        break;
      case kStrokeOpacity:
        s.stroke_opacity = clamped_opacity(v, s.stroke_opacity);
        break;
      case kStrokeWidth: {
        const std::string t = trim(v);
        // The percent flag changes only together with the number, so an unreadable width keeps
        // both inherited values in step.
        if (read_length(t, s.font_size, &s.stroke_width)) s.stroke_width_percent = !t.empty() && t.back() == '%';
        break;
      }
      case kLinecap:
        s.stroke_linecap = keyword_index(v, {"round", "square"});
        break;
      case kLinejoin:
        s.stroke_linejoin = keyword_index(v, {"round", "bevel"});
        break;
      case kMiterlimit: {
        // A limit below 1 is invalid and leaves the inherited one.
        const double limit = parseNumber(v, s.stroke_miterlimit);
        if (std::isfinite(limit) && limit >= 1) s.stroke_miterlimit = limit;
        break;
      }
      case kDashoffset: {
        const std::string t = trim(v);
        if (read_length(t, s.font_size, &s.stroke_dashoffset)) s.stroke_dashoffset_percent = !t.empty() && t.back() == '%';
        break;
      }
      case kDasharray:
        s.stroke_dasharray = read_dashes(v, s.font_size, &s.stroke_dash_percent);
        break;
      case kVisibility: s.visible = renderer::visibility_from(v, s.visible); break;
      case kMarker: {
        // Only the reference counts. "none" has an empty one, so it clears the three inherited
        // markers.
        const std::string ref = parsePaint(v).ref;
        s.marker_start = s.marker_mid = s.marker_end = ref;
        break;
      }
      case kMarkerStart: s.marker_start = parsePaint(v).ref; break;
      case kMarkerMid: s.marker_mid = parsePaint(v).ref; break;
      case kMarkerEnd: s.marker_end = parsePaint(v).ref; break;
      case kFontFamily: {
        std::string t = trim(v);
        if (!t.empty()) s.font_family = std::move(t);
        break;
      }
      case kFontWeight:
        s.font_weight = read_weight(v, s.font_weight);
        break;
      case kFontStyle:
        s.font_style = keyword_index(v, {"italic", "oblique"});
        break;
      case kFontStretch: parse_font_stretch(v, s.font_width_class, s.font_stretch_percent); break;
      case kFontVariations: s.font_variations = parse_font_variation_settings(v); break;
      case kTextAnchor:
        s.text_anchor = keyword_index(v, {"middle", "end"});
        break;
      case kTextDecoration: {
        std::int32_t lines = 0;
        if (read_decoration_lines(v, &lines)) {
          s.text_decoration = lines;
          // Set only for a readable value, so an invalid one leaves the inherited lines and their
          // chain alone.
          decoration_set = true;
        }
        break;
      }
      case kTextTransform:
        s.text_transform = keyword_index(v, {"uppercase", "lowercase"});
        break;
      case kFontVariant: s.small_caps = trim_lower(v).find("small-caps") != std::string::npos; break;
      case kLetterSpacing:
      case kWordSpacing: {
        const std::string t = trim_lower(v);
        // em is taken from the element's own size, which is settled earlier in the loop: 0.1em at
        // size 20 gives 2.
        const double amount = (t.empty() || t == "normal") ? 0 : parseLength(t, s.font_size);
        (p == kLetterSpacing ? s.letter_spacing : s.word_spacing) = amount;
        break;
      }
      case kFontKerning: {
        const std::string t = trim_lower(v);
        if (t == "none") s.kerning = false;
        if (t == "normal" || t == "auto") s.kerning = true;
        break;
      }
      case kWexoKerning: {
        const std::string t = trim_lower(v);
        if (t == "off" || t == "none" || t == "0") s.kerning = false;
        if (t == "auto" || t == "normal") s.kerning = true;
        break;
      }
      case kHscale:
        read_scale(v, s.hscale);
        break;
      case kVscale:
        read_scale(v, s.vscale);
        break;
      case kDirection: {
        const std::string t = trim_lower(v);
        if (t == "rtl") s.rtl = true;
        if (t == "ltr") s.rtl = false;
        break;
      }
      case kDigits: s.digits = parse_digit_style(v); break;
      case kLigatures: parse_ligatures(v, s.common_ligatures, s.discretionary_ligatures); break;
      case kBaselineShift:
        read_baseline_shift(v, s);
        break;
      default: break;
    }
  }
  if (pv.xml_space) s.preserve_space = trim_lower(*pv.xml_space) == "preserve";
  // Consulted only when the loop above has set no shift. The list is cleared next and the shift
  // pushed after that, so a text's own shift survives while those from outside it are dropped.
  if (s.baseline_shift_kind == 0) read_stored_baseline(element, s);
  // A text starts on its own baseline: shifts set outside it are not
  // inherited, only those of its spans add up.
  if (element.kind == ElementKind::text || ascii_lower(local_name(element.tag)) == "text") s.baseline_shifts.clear();
  if (s.baseline_shift_kind != 0) {
    // The font is stored beside the shift because the list is inherited, and descendants may
    // change their font while this shift still belongs to the one set here.
    s.baseline_shifts.push_back({s.baseline_shift_kind, s.baseline_shift, s.font_family, s.font_size, s.font_weight,
                                 s.font_style, s.font_width_class, s.font_stretch_percent});
  }
  if (decoration_set) {
    // Without an own decoration this block is skipped, and the pointer copied from the parent
    // keeps the ancestors' lines.
    s.decorating = nullptr;
    if (s.text_decoration != 0) {
      // The lines of the decorating ancestors stay drawn under these;
      // "none" ends them all.
      auto decorating = std::make_shared<ComputedStyle>(s);
      decorating->baseline_shifts.clear();
      decorating->decorating = parent.decorating;
      s.decorating = std::move(decorating);
    }
  }
  return s;
}

}  // namespace svgscene
