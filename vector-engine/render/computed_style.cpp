#include "vector-engine/render/computed_style.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vector-engine/render/style_values.h"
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

bool style_mentions(const Node& element, std::string_view name) {
  const Attr* style = element.find_attr("style");
  return style != nullptr && style->has_value && mentions(style->value, name);
}

bool textUsesPaintServer(const Node& text, const ComputedStyle& style) {
  if (!style.fill_ref.empty() || !style.stroke_ref.empty()) return true;
  for (const Node& child : text.children) {
    if (is_tspan(child) && textUsesPaintServer(child, resolve_style(style, child))) return true;
  }
  return false;
}

std::optional<std::string> property_of(const Node& element, std::string_view name) {
  if (style_mentions(element, name)) return styleOrAttr(element_decls(element), element, name);
  const Attr* attr = element.find_attr(name);
  if (attr != nullptr && attr->has_value) return attr->value;
  return std::nullopt;
}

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
    p.context = lower == "context-fill" ? 1 : 2;
    return p;
  }
  if (lower.compare(0, 4, "url(") == 0) {
    const std::size_t close = trimmed.find(')');
    const std::size_t inner_end = close == std::string::npos ? trimmed.size() : close;
    std::string ref = trim(std::string_view(trimmed).substr(4, inner_end - 4));
    if (ref.size() >= 2 && (ref[0] == '"' || ref[0] == '\'')) ref = ref.substr(1, ref.size() - 2);
    if (!ref.empty() && ref[0] == '#') ref.erase(0, 1);
    p.ref = std::move(ref);
    if (close != std::string::npos) {
      const std::string fallback = trim(std::string_view(trimmed).substr(close + 1));
      // A "none" fallback is no colour: the server alone decides what is drawn.
      if (!fallback.empty() && ascii_lower(fallback) != "none" && parseColor(fallback, &p.color)) {
        p.has_color = true;
      }
    }
    return p;
  }
  if (parseColor(trimmed, &p.color)) p.has_color = true;
  return p;
}

double parseNumberOrPercent(std::string_view text, double fallback) {
  const std::string t = trim(text);
  if (t.empty()) return fallback;
  double v = fallback;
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
  kColor, kFontSize, kFill, kFillOpacity, kFillRule, kStroke, kStrokeOpacity, kStrokeWidth, kLinecap,
  kLinejoin, kMiterlimit, kDashoffset, kDasharray, kVisibility, kMarker, kMarkerStart, kMarkerMid,
  kMarkerEnd, kFontFamily, kFontWeight, kFontStyle, kFontStretch, kFontVariations, kTextAnchor,
  kTextDecoration, kTextTransform, kFontVariant, kLetterSpacing, kWordSpacing, kFontKerning,
  kWexoKerning, kHscale, kVscale, kDirection, kDigits, kLigatures, kBaselineShift, kPropCount
};

constexpr std::array<std::string_view, kPropCount> kPropNames{
    "color", "font-size", "fill", "fill-opacity", "fill-rule", "stroke", "stroke-opacity", "stroke-width",
    "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-dashoffset", "stroke-dasharray",
    "visibility", "marker", "marker-start", "marker-mid", "marker-end", "font-family", "font-weight",
    "font-style", "font-stretch", "font-variation-settings", "text-anchor", "text-decoration",
    "text-transform", "font-variant", "letter-spacing", "word-spacing", "font-kerning", "data-wexo-kerning",
    "data-wexo-hscale", "data-wexo-vscale", "direction", "data-wexo-digits", "font-variant-ligatures",
    "baseline-shift"};

int prop_index(std::string_view name) {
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
  std::array<std::optional<std::string>, kPropCount> values;
  std::optional<std::string> xml_space;
};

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
      seen_space = true;
    } else if (const int p = prop_index(name); p >= 0 && p != kMarker && !seen[p]) {
      // "marker" is a shorthand of style declarations only, never an attribute.
      seen[p] = true;
      if (attr.has_value) out.values[p] = attr.value;
    }
  }
  if (style != nullptr && style->has_value) {
    for_each_declaration(style->value, [&](std::string name, std::string value) {
      const int p = prop_index(name);
      if (p >= 0) out.values[p] = std::move(value);
    });
  }
  return out;
}

bool is_inherit(const std::string& value) { return trim_lower(value) == "inherit"; }

void apply_paint(const std::string& value, const ComputedStyle& s, bool& none, std::uint32_t& color, std::string& ref,
                 bool& current) {
  const PaintValue v = parsePaint(value);
  none = v.none;
  ref.clear();
  current = false;
  if (v.none) return;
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
    color = v.has_color ? v.color : 0;
    return;
  } else if (v.current_color) {
    color = s.color;
    current = true;
    return;
  }
  if (v.has_color) color = v.color;
}

double clamped_opacity(const std::string& value, double inherited) {
  return std::clamp(parseNumberOrPercent(value, inherited), 0.0, 1.0);
}

// A length property (stroke-width, stroke-dashoffset): units converted, em
// against the element's font size; a percentage keeps its number.
bool read_length(const std::string& value, double font_size, double* out) {
  const std::string t = trim(value);
  double v = 0;
  if (!parse_leading_number(t, &v)) return false;
  *out = (!t.empty() && t.back() == '%') ? v : parseLength(t, font_size);
  return true;
}

std::vector<float> read_dashes(const std::string& value, double font_size) {
  std::vector<float> out;
  const std::string lower = trim_lower(value);
  if (lower.empty() || lower == "none") return out;
  std::vector<double> numbers;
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
    } else if (leading && unit) {
      numbers.push_back(parseLength(token, font_size));
    } else {
      for (double n : parseNumberList(token)) numbers.push_back(n);
    }
  }
  bool any_positive = false;
  for (double n : numbers) {
    if (n < 0) return out;
    if (n > 0) any_positive = true;
  }
  if (!any_positive) return out;
  for (double n : numbers) out.push_back(static_cast<float>(n));
  if (out.size() % 2 == 1) {
    const std::size_t n = out.size();
    for (std::size_t k = 0; k < n; ++k) out.push_back(out[k]);
  }
  return out;
}

// font-size: units, em and percentages against the parent's size; keywords
// and negative sizes keep the inherited size.
void read_font_size(const std::string& value, double parent_size, double& size) {
  const std::string t = trim_lower(value);
  double v = 0;
  if (!parse_leading_number(t, &v) || !std::isfinite(v) || v < 0) return;
  if (!t.empty() && t.back() == '%') {
    size = parent_size * v / 100;
  } else {
    size = parseLength(t, parent_size);
  }
}

std::int32_t read_weight(const std::string& value, std::int32_t inherited) {
  const std::string t = trim_lower(value);
  if (t.empty()) return inherited;
  if (t == "bold") return 700;
  if (t == "normal") return 400;
  if (t == "bolder") return std::min(inherited, 600) + 300;
  if (t == "lighter") return std::max(inherited, 400) - 300;
  double v = 0;
  if (!parse_leading_number(t, &v)) return inherited;
  const double r = std::round(v);
  if (!(r >= 1)) return inherited;
  if (r > 1000) return 1000;
  return static_cast<std::int32_t>(r);
}

void read_scale(const std::string& value, double& factor) {
  double n = factor * 100;
  double v = 0;
  if (parse_leading_number(trim(value), &v)) n = v;
  if (n > 0 && std::isfinite(n)) factor = n / 100;
}

void read_baseline_shift(const std::string& value, ComputedStyle& s) {
  const std::string t = trim_lower(value);
  if (t.empty() || t == "baseline" || t == "0" || t == "0px" || t == "initial") return;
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
    amount = n / 100 * s.font_size;
  } else {
    amount = parseLength(t, s.font_size);
  }
  if (amount != 0) {
    s.baseline_shift_kind = 3;
    s.baseline_shift = amount;
  }
}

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

void set_context_paint(ComputedStyle& style, const ComputedStyle& context) {
  style.context_fill_none = context.fill_none;
  style.context_fill_color = context.fill_color;
  style.context_fill_ref = context.fill_ref;
  style.context_stroke_none = context.stroke_none || !(context.stroke_width > 0);
  style.context_stroke_color = context.stroke_color;
  style.context_stroke_ref = context.stroke_ref;
}

ComputedStyle resolve_style(const ComputedStyle& parent, const Node& element) {
  ComputedStyle s = parent;
  s.baseline_shift_kind = 0;
  s.baseline_shift = 0;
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
          if (s.fill_current_color) s.fill_color = s.color;
          if (s.stroke_current_color) s.stroke_color = s.color;
        }
        break;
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
        if (read_length(t, s.font_size, &s.stroke_width)) s.stroke_width_percent = !t.empty() && t.back() == '%';
        break;
      }
      case kLinecap:
        s.stroke_linecap = keyword_index(v, {"round", "square"});
        break;
      case kLinejoin:
        s.stroke_linejoin = keyword_index(v, {"round", "bevel"});
        break;
      case kMiterlimit: s.stroke_miterlimit = parseNumber(v, s.stroke_miterlimit); break;
      case kDashoffset:
        read_length(v, s.font_size, &s.stroke_dashoffset);
        break;
      case kDasharray:
        s.stroke_dasharray = read_dashes(v, s.font_size);
        break;
      case kVisibility: {
        const std::string t = trim_lower(v);
        if (t == "hidden" || t == "collapse") s.visible = false;
        if (t == "visible") s.visible = true;
        break;
      }
      case kMarker: {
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
        const std::string t = ascii_lower(v);
        s.text_decoration = 0;
        if (t.find("none") == std::string::npos) {
          if (t.find("underline") != std::string::npos) s.text_decoration |= 1;
          if (t.find("overline") != std::string::npos) s.text_decoration |= 2;
          if (t.find("line-through") != std::string::npos) s.text_decoration |= 4;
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
  return s;
}

}  // namespace svgscene
