/*
 * Converts character styles between three forms: attributes and declarations in the SVG tree, maps
 * under short keys, and the Base64 JSON list kept by area text. One key table drives the reading
 * of spans, the writing of JSON and the palette report. For a report, the element's own values
 * form a base, the styles of nested tspans are layered into one map per text run, and the runs are
 * then compared key by key. Sizes, shifts and tracking pass through shared normalizers first,
 * because styles are compared as plain text.
 */
#include "vector-engine/text/char_styles.h"

#include <cmath>

#include "platform/base64.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/style_declarations.h"
#include "vector-engine/text/json_cursor.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

// The result points into the constant table, so it stays valid for good; null means that the
// property is not a character style.
const CharStyleKey* key_for_property(std::string_view property) {
  for (const CharStyleKey& k : kCharStyleKeys) {
    if (property == k.property) return &k;
  }
  return nullptr;
}

// Calls fn(name, value) for each "name:value" piece of a style value, split
// where declarations end and trimmed of spaces and tabs, until a piece
// without ':'.
template <class Fn>
void for_each_declaration(std::string_view style, const Fn& fn) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = declaration_end(style, start);
    const std::string_view piece = style.substr(start, semi - start);
    const std::size_t colon = piece.find(':');
    // The empty piece after a final ';' ends the walk here, so "font-size:12px;" reports one
    // declaration.
    if (colon == std::string_view::npos) return;
    fn(trim_blanks(piece.substr(0, colon)), trim_blanks(piece.substr(colon + 1)));
    if (semi >= style.size()) return;
    start = semi + 1;
  }
}

// Takes names without their prefix, which is why "xml:space" is matched as "space".
bool is_span_attribute(std::string_view local) {
  return local == "style" || local == "space" || key_for_property(local) != nullptr;
}

double rounded_hundredths(double x) { return std::round(x * 100.0) / 100.0; }

bool is_super_or_sub(const StyleMap& style) {
  auto it = style.find("bs");
  return it != style.end() && (it->second == "super" || it->second == "sub");
}

// The positive number a style value reads as, or 0.
double positive_value(const StyleMap& style, const char* key) {
  auto it = style.find(key);
  if (it == style.end()) return 0;
  const double v = leading_number(it->second);
  return v > 0 ? v : 0;
}

void erase_empty(StyleMap& style) {
  for (auto it = style.begin(); it != style.end();) {
    it = it->second.empty() ? style.erase(it) : std::next(it);
  }
}

// `{"k":"v",...}` of the set values of the twelve keys.
void append_style_object(std::string& json, const StyleMap& style) {
  json += '{';
  bool first = true;
  // Walking the table rather than the map fixes the order of the output and leaves out any key the
  // table does not know.
  for (const CharStyleKey& k : kCharStyleKeys) {
    auto it = style.find(k.key);
    if (it == style.end() || it->second.empty()) continue;
    if (!first) json += ',';
    first = false;
    json += '"';
    json += k.key;
    json += "\":\"";
    json += json_escape(it->second);
    json += '"';
  }
  json += '}';
}

bool read_style_object(JsonCursor& cursor, StyleMap& style) {
  if (!cursor.eat('{')) return false;
  if (cursor.eat('}')) return true;
  for (;;) {
    std::string key = cursor.read_string();
    if (!cursor.ok || !cursor.eat(':')) return false;
    std::string value = cursor.read_string();
    if (!cursor.ok) return false;
    // An empty value also undoes an earlier one for the same key, so no empty entry is stored.
    if (value.empty()) style.erase(key);
    else style[std::move(key)] = std::move(value);
    if (cursor.eat('}')) return true;
    if (!cursor.eat(',')) return false;
  }
}

bool read_range(JsonCursor& cursor, CharStyleRange& range) {
  if (!cursor.eat('{')) return false;
  // An empty object leaves start and end at their default 0, and parse_char_styles then drops the
  // range.
  if (cursor.eat('}')) return true;
  for (;;) {
    const std::string key = cursor.read_string();
    if (!cursor.ok || !cursor.eat(':')) return false;
    if (key == "s" || key == "e") {
      const std::int64_t v = cursor.read_int();
      if (!cursor.ok) return false;
      (key == "s" ? range.start : range.end) = v < 0 ? 0 : static_cast<std::size_t>(v);
    } else if (key == "st") {
      if (!read_style_object(cursor, range.style)) return false;
    } else {
      // The value of an unknown key is read as a string and ignored; if that read fails, the whole
      // attribute is rejected.
      cursor.read_string();
      if (!cursor.ok) return false;
    }
    if (cursor.eat('}')) return true;
    if (!cursor.eat(',')) return false;
  }
}

}  // namespace

bool is_style_span(const Node& node) {
  if (node.type != NodeType::element || node.kind != ElementKind::tspan) return false;
  for (const Attr& a : node.attrs) {
    if (!is_span_attribute(local_name(a.qname))) return false;
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) return false;
  }
  bool only_style = true;
  for_each_declaration(node.attr("style"), [&](std::string_view name, std::string_view) {
    if (name.empty()) return;
    const CharStyleKey* k = key_for_property(name);
    // A property the table marks as not declared, such as fill, disqualifies the span when it
    // stands in "style", although it is accepted as an attribute.
    if (k == nullptr || !k->declared) only_style = false;
  });
  return only_style;
}

// Reads attributes first and declarations second, so that a declaration replaces the attribute's
// value. Letter-spacing and the super- or subscript size are settled only after both passes, since
// they depend on other keys.
StyleMap span_style(const Node& node, double inherited) {
  StyleMap style;
  std::string letter_spacing;
  for (const CharStyleKey& k : kCharStyleKeys) {
    const Attr* a = node.find_attr(k.property);
    if (a == nullptr || a->value.empty()) continue;
    const std::string_view key = k.key;
    // Held back because the conversion to tracking may need the font size, which a declaration can
    // still change.
    if (key == "ts") letter_spacing = a->value;
    else if (key == "fs") style["fs"] = normalize_font_size(a->value);
    else if (key == "bs") style["bs"] = normalize_baseline_shift(a->value);
    else style[k.key] = a->value;
  }
  for_each_declaration(node.attr("style"), [&](std::string_view name, std::string_view value) {
    if (name.empty() || value.empty()) return;
    const CharStyleKey* k = key_for_property(name);
    if (k == nullptr || !k->declared) return;
    const std::string_view key = k->key;
    if (key == "ts") letter_spacing = value;
    else if (key == "fs") style["fs"] = normalize_font_size(std::string(value));
    else if (key == "bs") style["bs"] = normalize_baseline_shift(std::string(value));
    else style[k->key] = value;
  });
  // A baseline shift that cannot be read normalizes to empty text; removing the entry makes the
  // key count as not set.
  erase_empty(style);
  if (!letter_spacing.empty()) {
    // Tracking is measured against the span's stored size, so this has to run before the scaling
    // below: 0.7px at size 7 is 100 thousandths, but at 12 it would be 58.33.
    const double own = positive_value(style, "fs");
    const std::string ts = tracking_from_letter_spacing(letter_spacing, own > 0 ? own : inherited);
    if (!ts.empty()) style["ts"] = ts;
  }
  if (is_super_or_sub(style)) {
    if (const double v = positive_value(style, "fs"); v > 0) {
      // A stored size of 7 gives 7 / 0.583, rounded to 12.01. With 12 inherited the difference is
      // below 0.05, so the size counts as inherited and is dropped; the tolerance absorbs the
      // rounding. With 20 inherited, 12.01 is kept.
      const double full = rounded_hundredths(v / 0.583);
      if (inherited > 0 && std::fabs(full - inherited) < 0.05) style.erase("fs");
      else style["fs"] = format_2dp(full);
    }
  }
  return style;
}

StyleMap base_char_style(const Node* node) {
  StyleMap base;
  base["fill"] = attr_or(node, "fill", "");
  base["ff"] = attr_or(node, "font-family", "");
  const double size = node != nullptr ? leading_number(node->attr("font-size")) : 0;
  // Has to be set before the tracking below, which divides by it when letter-spacing is a length.
  base["fs"] = size != 0 ? format_2dp(size) : "16";
  base["fw"] = attr_or(node, "font-weight", "normal");
  base["fi"] = attr_or(node, "font-style", "normal");
  base["td"] = style_property(node, "text-decoration");
  std::string shift = normalize_baseline_shift(style_property(node, "baseline-shift"));
  // The stored offset is only a fallback. A shift of "baseline" normalizes to "0", which is not
  // empty and therefore wins over it.
  if (shift.empty() && node != nullptr) {
    const double v = leading_number(node->attr("data-wexo-baseline"));
    if (v != 0) shift = format_2dp(v);
  }
  base["bs"] = shift;
  base["tt"] = style_property(node, "text-transform");
  base["fv"] = style_property(node, "font-variant");
  const std::string spacing = style_property(node, "letter-spacing");
  std::string tracking;
  if (!spacing.empty()) {
    tracking = tracking_from_letter_spacing(spacing, leading_number(base["fs"]));
    // Letter-spacing that cannot be converted counts as 0 and does not fall back to the stored
    // tracking.
    if (tracking.empty()) tracking = "0";
  } else if (std::string stored = attr_or(node, "data-wexo-tracking", ""); !stored.empty()) {
    tracking = format_6dp(rounded_hundredths(leading_number(stored)));
  } else {
    tracking = "0";
  }
  base["ts"] = tracking;
  base["vf"] = style_property(node, "font-variation-settings");
  return base;
}

// Map order makes the text independent of the order in which keys were set: size 12 and weight
// bold give "fs=12;fw=bold;". Empty values are skipped, so they compare equal to missing ones.
std::string style_signature(const StyleMap& style) {
  std::string out;
  for (const auto& [key, value] : style) {
    if (value.empty()) continue;
    out += key;
    out += '=';
    out += value;
    out += ';';
  }
  return out;
}

std::vector<CharStyleRange> parse_char_styles(const std::string& value) {
  if (value.empty()) return {};
  std::string json;
  if (!platform::base64_decode_wrapped(value, &json)) return {};
  JsonCursor cursor(json);
  if (!cursor.eat('[')) return {};
  std::vector<CharStyleRange> ranges;
  if (cursor.eat(']')) return ranges;
  for (;;) {
    CharStyleRange range;
    // One unreadable range discards those already collected, so callers get the complete list or
    // nothing.
    if (!read_range(cursor, range)) return {};
    // Positions -3 and 5 arrive as 0 and 5 and are kept; 4 and 4 cover no text and are dropped.
    if (range.start < range.end) ranges.push_back(std::move(range));
    if (cursor.eat(']')) return ranges;
    if (!cursor.eat(',')) return {};
  }
}

std::string write_char_styles(const std::vector<CharStyleRange>& ranges) {
  if (ranges.empty()) return {};
  std::string json = "[";
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    if (k > 0) json += ',';
    json += "{\"s\":" + std::to_string(ranges[k].start) + ",\"e\":" + std::to_string(ranges[k].end) + ",\"st\":";
    append_style_object(json, ranges[k].style);
    json += '}';
  }
  json += ']';
  return platform::base64_encode(json);
}

// Decodes the list, edits it and encodes it again. A successful call therefore also normalizes the
// rest of the value: ranges that cover nothing and keys outside the table do not come back.
bool char_styles_json(const std::string& value, const std::string& swatch, const std::string& fill, std::string& out) {
  if (value.empty() || swatch.empty() || fill.empty()) return false;
  std::vector<CharStyleRange> ranges = parse_char_styles(value);
  if (ranges.empty()) return false;
  bool changed = false;
  for (CharStyleRange& r : ranges) {
    auto sw = r.style.find("fsw");
    if (sw == r.style.end() || sw->second != swatch) continue;
    auto current = r.style.find("fill");
    // A range that already has this fill is not a change, so repeating a call returns false and
    // the caller has nothing to write.
    if (current != r.style.end() && current->second == fill) continue;
    r.style["fill"] = fill;
    changed = true;
  }
  if (!changed) return false;
  out = write_char_styles(ranges);
  return true;
}

std::string attr_or(const Node* node, const char* name, const char* fallback) {
  if (node != nullptr) {
    if (const Attr* a = node->find_attr(name); a != nullptr && !a->value.empty()) return a->value;
  }
  return fallback;
}

std::string style_property(const Node* node, const char* name) {
  if (node == nullptr) return {};
  const std::string style = node->attr("style");
  std::size_t t = 0;
  while (t < style.size()) {
    const std::size_t colon = style.find(':', t);
    if (colon == std::string::npos) break;
    const std::size_t end = declaration_end(style, colon + 1);
    if (trim_blanks(std::string_view(style).substr(t, colon - t)) == name) {
      const std::string_view value = trim_blanks(std::string_view(style).substr(colon + 1, end - colon - 1));
      // A matching declaration without a value does not end the search; a later one or the
      // attribute may still supply it.
      if (!value.empty()) return std::string(value);
    }
    t = end + 1;
  }
  return attr_or(node, name, "");
}

// Without a value the map is left alone, so an entry set earlier under the key survives.
void copy_attr_to_style(const Node& node, StyleMap& map, const char* attribute, const char* key) {
  if (const Attr* a = node.find_attr(attribute); a != nullptr && !a->value.empty()) map[key] = a->value;
}

std::string normalize_font_size(std::string value) {
  if (value.size() >= 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
  return format_2dp(leading_number(value));
}

// The result "0" is an explicit lack of shift, while empty text means that the value could not be
// read. base_char_style relies on the difference when it chooses its fallback.
std::string normalize_baseline_shift(const std::string& value) {
  const std::string_view v = trim_blanks(value);
  if (v == "super" || v == "sub") return std::string(v);
  if (v == "baseline" || v == "normal" || v == "0") return "0";
  double number = 0;
  if (!parse_leading_number(v, &number)) return {};
  return format_2dp(number);
}

std::string tracking_from_letter_spacing(const std::string& value, double font_size) {
  const std::string_view v = trim_blanks(value);
  if (v == "normal" || v == "0") return "0";
  double number = 0;
  std::size_t used = 0;
  if (!parse_leading_number(v, &number, &used)) return {};
  const std::string_view unit = v.substr(used);
  double thousandths = 0;
  // An em value is already relative to the font size, so it converts even when the size is
  // unknown: 0.05em is 50.
  if (unit.starts_with("em")) {
    thousandths = number * 1000;
  } else {
    if (font_size <= 0) return {};
    // Three points are four pixels, so 1.5pt is 2px, which at size 10 gives 200 thousandths. Units
    // other than em and pt are taken as pixels.
    if (unit.starts_with("pt")) number = number * 4 / 3;
    thousandths = number / font_size * 1000;
  }
  return format_6dp(rounded_hundredths(thousandths));
}

namespace {

// Only these four characters count as blank, so a run holding just a no-break space still counts
// as text.
bool holds_more_than_blanks(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") != std::string_view::npos;
}

}  // namespace

void collect_run_styles(const Node& parent, const StyleMap& inherited, double size, std::vector<StyleMap>& out) {
  // Iterative, so that no nesting of spans is too deep.
  struct Level {
    const Node* node;
    std::size_t next;
    StyleMap style;
  };
  std::vector<Level> stack;
  stack.push_back({&parent, 0, inherited});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.node->children.size()) {
      stack.pop_back();
      continue;
    }
    // The position moves on before a child is entered, so the walk resumes behind that child once
    // its level is popped.
    const Node& child = level.node->children[level.next++];
    if (child.type == NodeType::text) {
      // References are decoded first so that a blank written as a character reference is still
      // recognized as blank.
      if (holds_more_than_blanks(decode_char_refs(child.text))) out.push_back(level.style);
    } else if (child.type == NodeType::element && local_name(child.tag) == "tspan") {
      // Works on a copy, so that the span's values do not reach the siblings that follow it.
      StyleMap style = level.style;
      for (auto& [key, value] : span_style(child, size)) {
        if (!value.empty()) style[key] = std::move(value);
      }
      // Growing the stack can move its levels, so `level` must not be used after this line.
      stack.push_back({&child, 0, std::move(style)});
    }
  }
}

StyleMap text_char_report(const Node& text) {
  const StyleMap base = base_char_style(&text);
  const double own_size = leading_number(text.attr("font-size"));
  std::vector<StyleMap> runs;
  // Starts from an empty style, so each run carries only what its spans set and the element's
  // values are filled in per key below.
  collect_run_styles(text, {}, own_size > 0 ? own_size : 16, runs);
  // Without visible text there is nothing to compare, and the element's own values are reported.
  if (runs.empty()) return base;
  StyleMap report;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (std::size_t k = 0; k < kReportKeyCount; ++k) {
      const char* key = kCharStyleKeys[k].key;
      std::string value;
      if (auto own = runs[r].find(key); own != runs[r].end() && !own->second.empty()) value = own->second;
      else if (auto inherited = base.find(key); inherited != base.end()) value = inherited->second;
      // The first run sets the value and later runs can only turn it into the mixed marker. Sizes
      // 12, 14, 12 end as mixed, because the third run does not restore the 12.
      if (r == 0) {
        report[key] = std::move(value);
      } else if (std::string& shown = report[key]; shown != kMixedValue && shown != value) {
        shown = kMixedValue;
      }
    }
  }
  return report;
}

}  // namespace svgscene
