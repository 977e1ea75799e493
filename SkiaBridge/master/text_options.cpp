// The character options and the attribute report of text elements, over
// any scene: the vector facade's commands run them on the master (or a
// raster document's live text), the raster facade on the scene of one type
// layer. Each edit goes into the caller's transaction.

#include "SkiaBridge/master/text_options.h"

#include <algorithm>
#include <cmath>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/commands/attribute_commands.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/text_attributes.h"
#include "vector-engine/text/text_element_edits.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::Scene;
using svgscene::Transaction;

// The fallback stands in only for an absent attribute. One that is present but blank or not a
// number gives 0, so callers for which 0 makes no sense, such as size_shown, check the result
// again.
double wexo_text_number_attr(const Node& node, std::string_view name, double fallback) {
  const std::optional<std::string> text = node.attr_opt(name);
  if (!text) return fallback;
  double value = 0;
  const std::string body = svgscene::trim(*text);
  if (body.empty() || !svgscene::parse_leading_number(body, &value)) return 0;
  return value;
}

// Looks at direct children only and compares the tag by its local name, so a prefixed tag matches
// too.
bool wexo_text_has_child(const Node& node, std::string_view local) {
  for (const Node& child : node.children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == local) return true;
  }
  return false;
}

namespace {

// Looks at the whole transaction, so changes the caller recorded before the current command count
// as well.
bool tx_recorded(const Transaction& tx) { return !tx.changes.changes.empty(); }

// Weight and slant as the renderer reads them from the element's own
// attributes, style and "font" shorthand.
struct OwnFace {
  bool bold = false;
  bool italic = false;
};

// Resolving starts from a default style rather than the parent's, so weight or slant inherited
// from a group does not count. Weights from 600 up are bold; 500 is not.
OwnFace own_face(const Node& text) {
  const svgscene::ComputedStyle style = svgscene::resolve_style(svgscene::ComputedStyle{}, text);
  return {style.font_weight >= 600, style.font_style == 1};
}

// The size a text shows: "font-size" when positive and finite, else 24.
double size_shown(const Node& text) {
  const double size = wexo_text_number_attr(text, "font-size", 24);
  // Catches what wexo_text_number_attr lets through: an empty "font-size" comes back as 0 and is
  // shown as 24, as are negative and infinite sizes.
  return size > 0 && std::isfinite(size) ? size : 24;
}

// Keeps binary rounding noise out of the report: 14.399999 becomes 14.4.
double hundredths_of(double value) { return std::round(value * 100) / 100; }

// The report for "no text", and the base that wexo_text_attrs copies and overwrites. "sampleText",
// "letterSpacing", "wordSpacing" and "unicodeBidi" are not in the table, so they appear only when
// a text was found.
const nlohmann::json& text_attrs_defaults() {
  static const nlohmann::json defaults = {
      {"align", "l"},          {"baseline", 0},       {"baselineMixed", 0}, {"bold", 0},
      {"boldMixed", 0},        {"caps", "none"},      {"capsMixed", 0},     {"digits", "default"},
      {"direction", "ltr"},    {"dlig", 0},           {"family", "Helvetica"}, {"familyMixed", 0},
      {"fill", ""},            {"fillMixed", 0},      {"hscale", 100},      {"hyphenate", 0},
      {"indentFirst", 0},      {"indentLeft", 0},     {"indentRight", 0},   {"isArea", 0},
      {"isText", 0},           {"isTextPath", 0},     {"italic", 0},        {"italicMixed", 0},
      {"kerning", "auto"},     {"leading", "auto"},   {"leadingComputed", 0}, {"liga", 1},
      {"scriptMixed", 0},      {"size", 24},          {"sizeMixed", 0},     {"spaceAfter", 0},
      {"spaceBefore", 0},      {"strike", 0},         {"strikeMixed", 0},   {"subscript", 0},
      {"superscript", 0},      {"tracking", 0},       {"underline", 0},     {"underlineMixed", 0},
      {"variations", ""},      {"variationsMixed", 0}, {"vscale", 100}};
  return defaults;
}

// Letter or word spacing in px as the Type menu sets it; an em value counts
// in the text's size, any other unit or "normal" as 0.
double spacing_px(const Node& text, std::string_view name, double size) {
  const std::string value = svgscene::trim(style_value(text, name));
  double number = 0;
  std::size_t used = 0;
  if (!svgscene::parse_leading_number(value, &number, &used) || !std::isfinite(number)) return 0;
  // The unit is whatever follows the number. At size 24, "0.05em" gives 1.2, "3px" and "3" give 3,
  // and "3pt" gives 0. The view points into `value`, which must outlive it.
  const std::string_view unit = std::string_view(value).substr(used);
  if (unit == "em") return hundredths_of(number * size);
  return unit.empty() || unit == "px" ? hundredths_of(number) : 0;
}

// The text of the first `limit` bytes that ends on a character boundary.
std::string utf8_prefix(const std::string& text, std::size_t limit) {
  // If a three-byte character starts at byte 511 of a longer text and the limit is 512, byte 512
  // is a continuation byte, so the cut moves back to 511 and drops the whole character. A text
  // within the limit is returned unchanged.
  std::size_t n = std::min(text.size(), limit);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

// Reads all options once, then applies them to each text, strips the character styles that the new
// values replace, and lays the texts out again if needed. An option that is not given stays an
// empty optional and its attributes are left alone.
void wexo_apply_text_char(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& text_ids,
                          const nlohmann::json& options) {
  // Turns NaN and infinities into 0 so that they never reach format_number, while an option that
  // is missing stays missing.
  auto finite_or_zero = [](std::optional<double> v) -> std::optional<double> {
    if (v && !std::isfinite(*v)) return 0.0;
    return v;
  };
  const std::optional<std::string> family = wexo_opt_text(options, "family");
  std::optional<std::string> leading;
  // The word "auto" is tried first; otherwise the option must be a number. If it is neither,
  // leading stays unset and is not written.
  if (std::optional<std::string> text = wexo_opt_text(options, "leading"); text && *text == "auto") {
    leading = "auto";
  } else if (std::optional<double> number = finite_or_zero(wexo_opt_number(options, "leading"))) {
    leading = svgscene::format_number(*number);
  }
  const std::optional<double> tracking = finite_or_zero(wexo_opt_number(options, "tracking"));
  std::optional<std::string> kerning;
  // Only "off" turns kerning off; any other text is stored as "auto".
  if (std::optional<std::string> text = wexo_opt_text(options, "kerning")) kerning = *text == "off" ? "off" : "auto";
  const std::optional<double> baseline = finite_or_zero(wexo_opt_number(options, "baseline"));
  // Two levels of optional keep three answers apart. An empty outer value means leave the
  // attribute alone (missing, zero, negative or not finite); an empty inner value means store no
  // scale, because 100 is what the report assumes without one; otherwise it is the number's text.
  // So 150 gives "150", 100 gives the inner empty value, and 0 is ignored.
  auto scale = [&](std::string_view key) -> std::optional<std::optional<std::string>> {
    const std::optional<double> v = wexo_opt_number(options, key);
    if (!v || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
    if (std::abs(*v - 100) <= 1e-9) return std::optional<std::string>();
    return std::optional<std::string>(svgscene::format_number(*v));
  };
  const std::optional<std::optional<std::string>> hscale = scale("hscale");
  const std::optional<std::optional<std::string>> vscale = scale("vscale");
  const std::optional<bool> underline = wexo_opt_bool(options, "underline");
  const std::optional<bool> strike = wexo_opt_bool(options, "strike");
  const std::optional<bool> super = wexo_opt_bool(options, "super");
  const std::optional<bool> sub = wexo_opt_bool(options, "sub");
  const std::optional<std::string> caps = wexo_opt_text(options, "caps");
  std::optional<std::string> direction;
  if (std::optional<std::string> text = wexo_opt_text(options, "direction")) {
    const std::string lowered = svgscene::trim_lower(*text);
    // Any other direction is ignored rather than treated as "ltr", so an unknown word does not
    // clear an existing "rtl".
    if (lowered == "rtl" || lowered == "ltr") direction = lowered;
  }
  std::optional<std::optional<std::string>> digits;
  if (std::optional<std::string> text = wexo_opt_text(options, "digits")) {
    const std::int32_t style = svgscene::parse_digit_style(*text);
    // Styles other than 1 and 2 give an empty inner value: the option was given, but no digit
    // style is to be stored.
    digits = style == 1 ? std::optional<std::string>("hindi")
                        : style == 2 ? std::optional<std::string>("farsi") : std::optional<std::string>();
  }
  const std::optional<bool> liga = wexo_opt_bool(options, "liga");
  const std::optional<bool> dlig = wexo_opt_bool(options, "dlig");
  // These test whether an option was given, not whether it is true: underline = false must still
  // enter the styled part to take the line away.
  const bool styled = underline || strike || super || sub || caps || direction || digits || liga || dlig;

  for (const std::uint64_t id : text_ids) {
    if (family) tx.set_attr(id, "font-family", *family);
    if (leading) tx.set_attr(id, "data-wexo-leading", *leading);
    if (tracking) {
      // The tracking is kept twice: the plain number, which the report reads back, and a
      // letter-spacing of a thousandth of an em per unit. A tracking of 50 is written as "50" and
      // as "0.05em".
      tx.set_attr(id, "data-wexo-tracking", svgscene::format_number(*tracking));
      tx.set_attr(id, "letter-spacing", svgscene::format_number(*tracking / 1000) + "em");
    }
    if (kerning) tx.set_attr(id, "data-wexo-kerning", *kerning);
    if (baseline) tx.set_attr(id, "data-wexo-baseline", svgscene::format_number(*baseline));
    if (hscale) tx.set_attr(id, "data-wexo-hscale", *hscale);
    if (vscale) tx.set_attr(id, "data-wexo-vscale", *vscale);
    if (digits) tx.set_attr(id, "data-wexo-digits", *digits);
    const Node* node = scene.find(id);
    // The edits below depend on the element's present values or children, so an id that the scene
    // lacks stops here.
    if (!styled || node == nullptr) continue;
    if (direction) {
      const bool rtl = *direction == "rtl";
      // Left to right is stored as the absence of both properties; "rtl" needs "unicode-bidi"
      // beside it, so the two are set and removed together.
      svgscene::set_text_attr(tx, id, "direction", rtl ? std::optional<std::string_view>("rtl") : std::nullopt);
      svgscene::set_text_attr(tx, id, "unicode-bidi", rtl ? std::optional<std::string_view>("embed") : std::nullopt);
    }
    if (liga || dlig) {
      // Starts from common ligatures on and discretionary off, then the element's present value,
      // then the given options. Changing one switch this way keeps the other as it was.
      bool common = true;
      bool discretionary = false;
      svgscene::parse_ligatures(wexo_style_then_attr(*scene.find(id), "font-variant-ligatures"), common,
                                discretionary);
      if (liga) common = *liga;
      if (dlig) discretionary = *dlig;
      std::optional<std::string> value;
      // Both off is written as "none". Common on with discretionary off is the default, so `value`
      // stays empty and the property is removed. Turning dlig on over the default writes
      // "common-ligatures discretionary-ligatures".
      if (!common && !discretionary) {
        value = "none";
      } else if (!(common && !discretionary)) {
        value = std::string(common ? "common-ligatures" : "no-common-ligatures") + " " +
                (discretionary ? "discretionary-ligatures" : "no-discretionary-ligatures");
      }
      svgscene::set_text_attr(tx, id, "font-variant-ligatures", value);
    }
    if (underline || strike) {
      // The decoration is edited as a list of words so that lines not asked about survive: adding
      // a strike to "underline overline" must keep both. Repeated words are merged, and "none" is
      // dropped because it cannot stand beside another line.
      std::vector<std::string> tokens;
      const std::string old = wexo_style_then_attr(*scene.find(id), "text-decoration");
      std::size_t i = 0;
      while (i < old.size()) {
        while (i < old.size() && (old[i] == ' ' || old[i] == '\t')) ++i;
        std::size_t end = i;
        while (end < old.size() && old[end] != ' ' && old[end] != '\t') ++end;
        std::string token = old.substr(i, end - i);
        i = end;
        // Trailing blanks leave an empty token at the end of the string; it is skipped, and the
        // loop then ends because `i` has reached the size.
        if (token.empty() || token == "none") continue;
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
      }
      if (underline) wexo_toggle_token(tokens, "underline", *underline);
      if (strike) wexo_toggle_token(tokens, "line-through", *strike);
      std::string joined;
      for (const std::string& token : tokens) joined += (joined.empty() ? "" : " ") + token;
      svgscene::set_text_attr(tx, id, "text-decoration",
                              joined.empty() ? std::nullopt : std::optional<std::string_view>(joined));
    }
    if (super || sub) {
      std::optional<std::string> shift;
      // When both are asked for, super wins. If neither given option is true, `shift` stays empty,
      // which means remove.
      if (super && *super) {
        shift = "super";
      } else if (sub && *sub) {
        shift = "sub";
      }
      const std::string current = wexo_style_then_attr(*scene.find(id), "baseline-shift");
      // Switching off clears only a shift of "super" or "sub". A numeric baseline shift on the
      // element is not this option's and stays.
      if (shift || current == "super" || current == "sub") {
        // A tspan with its own "x" or "y" is treated as a line of the text and gets the same shift
        // as the text element. The ids are gathered first, so the walk over the children is
        // finished before anything is written.
        std::vector<std::uint64_t> lines{id};
        for (const Node& child : scene.find(id)->children) {
          if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "tspan" &&
              (child.find_attr("x") != nullptr || child.find_attr("y") != nullptr)) {
            lines.push_back(child.id);
          }
        }
        for (const std::uint64_t line : lines) svgscene::set_text_attr(tx, line, "baseline-shift", shift);
      }
    }
    if (caps) {
      // Checks first so that a property the element does not have is not edited at all.
      auto remove_when_set = [&](std::string_view property) {
        if (!wexo_style_then_attr(*scene.find(id), property).empty()) {
          svgscene::set_text_attr(tx, id, property, std::nullopt);
        }
      };
      // All caps and small caps live in two different properties. Setting one removes the other,
      // so that they never apply together, and any other value clears both.
      if (*caps == "all") {
        svgscene::set_text_attr(tx, id, "text-transform", "uppercase");
        remove_when_set("font-variant");
      } else if (*caps == "small") {
        remove_when_set("text-transform");
        svgscene::set_text_attr(tx, id, "font-variant", "small-caps");
      } else {
        remove_when_set("text-transform");
        remove_when_set("font-variant");
      }
    }
  }
  // Names the character-style entries that the new values override. Only options that were given
  // add keys, so styling unrelated to this command stays. Caps may touch two properties and
  // therefore adds two keys.
  std::vector<std::string> keys;
  if (family) keys.push_back("ff");
  if (tracking) keys.push_back("ts");
  if (underline || strike) keys.push_back("td");
  if (super || sub) keys.push_back("bs");
  if (caps) {
    keys.push_back("tt");
    keys.push_back("fv");
  }
  wexo_strip_text_charstyles(scene, tx, text_ids, keys);
  // Again a test of presence, not of value. The relayout comes last, after all attributes are
  // written and the styles stripped, and is skipped if the transaction holds no change. A call
  // that gives only underline, strike or vscale does not lay out again.
  const bool relayout = family || leading || tracking || kerning || baseline || hscale || direction || digits ||
                        liga || dlig;
  if (tx_recorded(tx) && relayout) wexo_relayout_texts(scene, tx, text_ids);
}

// Writes each attribute to all of `ids`, but strips character styles and lays out only `text_ids`,
// so the first list may hold elements that are not texts. An empty optional as value is passed on
// to set_text_attr like any other.
void wexo_apply_text_attrs(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                           const std::vector<std::uint64_t>& text_ids,
                           const std::vector<std::pair<std::string, std::optional<std::string>>>& values) {
  std::string label;
  bool metric = false;
  std::vector<std::string> keys;
  for (const auto& [attr, value] : values) {
    // Comparing the count before and after shows whether this one attribute changed anything,
    // which decides whether it is named in the undo label.
    const std::size_t before = tx.changes.changes.size();
    for (const std::uint64_t id : ids) {
      if (scene.find(id) != nullptr) svgscene::set_text_attr(tx, id, attr, value);
    }
    for (std::string& key : wexo_charstyle_keys_for_attr(attr)) keys.push_back(std::move(key));
    metric = metric || wexo_is_text_metric_attr(attr);
    // The labels of the attributes that had an effect are joined in list order with " and ", so
    // two of them read as one phrase.
    if (tx.changes.changes.size() != before) label += (label.empty() ? "" : " and ") + svgscene::attr_undo_label(attr);
  }
  wexo_strip_text_charstyles(scene, tx, text_ids, keys);
  if (tx_recorded(tx) && metric) wexo_relayout_texts(scene, tx, text_ids);
  // If no attribute had an effect, the first one's label is used, so the label is not blank. With
  // no values at all, the transaction's label is left as it was.
  if (!values.empty()) tx.changes.label = label.empty() ? svgscene::attr_undo_label(values.front().first) : label;
}

// Stores the code as given on each text and then brings the anchor in line with it. Area text and
// other text part ways here: only the latter gets the "text-anchor" derived from the code.
void wexo_apply_text_align(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& text_ids,
                           std::string_view code) {
  const std::string_view anchor = wexo_anchor_for_paragraph_code(code);
  for (const std::uint64_t id : text_ids) {
    tx.set_attr(id, "data-wexo-align", code);
    const Node* node = scene.find(id);
    if (node != nullptr && node->find_attr("data-wexo-area") != nullptr) {
      // In area text, the alignment stored for single paragraphs is cleared so that the new one
      // holds for the whole text, and the anchor is reset rather than derived from the code.
      wexo_clear_area_para_align(tx, scene, id);
      wexo_reset_area_anchor(tx, scene, id);
      continue;
    }
    // Must run before "text-anchor" is written: it receives the new anchor while the element still
    // carries the old one.
    wexo_keep_anchor_position(tx, scene, id, anchor);
    tx.set_attr(id, "text-anchor", anchor);
  }
  if (tx_recorded(tx)) wexo_relayout_texts(scene, tx, text_ids);
}

// Reports on the first id; the others matter only for the "Mixed" flags. Without a scene, without
// ids, or when the first id is not in the scene, the defaults come back with "isText" 0.
nlohmann::json wexo_text_attrs(const Scene* scene_or_none, const std::vector<std::uint64_t>& text_ids) {
  nlohmann::json report = text_attrs_defaults();
  if (scene_or_none == nullptr || text_ids.empty()) return report;
  const Scene& scene = *scene_or_none;
  const Node* text = scene.find(text_ids.front());
  if (text == nullptr) return report;
  report["isText"] = 1;
  // The sample is limited to 512 bytes, not characters, and is left out when the text is empty.
  if (std::string sample = utf8_prefix(wexo_decoded_text_content(*text), 512); !sample.empty()) {
    report["sampleText"] = std::move(sample);
  }
  if (std::string family = text->attr("font-family"); !family.empty()) report["family"] = family;
  const double size = size_shown(*text);
  report["size"] = size;
  if (std::string fill = style_value(*text, "fill"); !fill.empty()) report["fill"] = fill;
  report["isArea"] = text->find_attr("data-wexo-area") != nullptr ? 1 : 0;
  if (wexo_text_has_child(*text, "textPath")) report["isTextPath"] = 1;
  const std::string leading_text = text->attr("data-wexo-leading");
  double leading = 0;
  // A leading counts as set only if it parses to a number other than zero; "auto", an empty value,
  // "0" and unreadable text are all reported as "auto".
  const bool explicit_leading = !leading_text.empty() && leading_text != "auto" &&
                                svgscene::parse_leading_number(svgscene::trim(leading_text), &leading) &&
                                leading != 0;
  if (explicit_leading) {
    report["leading"] = leading;
  } else {
    report["leading"] = "auto";
  }
  report["tracking"] = wexo_text_number_attr(*text, "data-wexo-tracking", 0);
  report["letterSpacing"] = spacing_px(*text, "letter-spacing", size);
  report["wordSpacing"] = spacing_px(*text, "word-spacing", size);
  report["baseline"] = wexo_text_number_attr(*text, "data-wexo-baseline", 0);
  if (std::string kerning = text->attr("data-wexo-kerning"); !kerning.empty()) report["kerning"] = kerning;
  for (const auto& [key, attr] : {std::pair{"hscale", "data-wexo-hscale"}, std::pair{"vscale", "data-wexo-vscale"}}) {
    const double v = wexo_text_number_attr(*text, attr, 100);
    // Scales that are zero, negative or not finite are shown as 100, which is also the value for
    // an absent attribute.
    report[key] = v > 0 && std::isfinite(v) ? v : 100;
  }
  report["direction"] = svgscene::trim_lower(style_value(*text, "direction")) == "rtl" ? "rtl" : "ltr";
  if (std::string bidi = style_value(*text, "unicode-bidi"); !bidi.empty()) report["unicodeBidi"] = bidi;
  const std::int32_t digits = svgscene::parse_digit_style(text->attr("data-wexo-digits"));
  report["digits"] = digits == 1 ? "hindi" : digits == 2 ? "farsi" : "default";
  bool common = true;
  bool discretionary = false;
  svgscene::parse_ligatures(style_value(*text, "font-variant-ligatures"), common, discretionary);
  report["liga"] = common ? 1 : 0;
  report["dlig"] = discretionary ? 1 : 0;
  // The stored code wins, since it can say more than the three anchors. Without it the anchor is
  // translated: "middle" to "c", "end" to "r", anything else to "l".
  if (std::string align = text->attr("data-wexo-align"); !align.empty()) {
    report["align"] = align;
  } else {
    const std::string anchor = text->attr("text-anchor");
    report["align"] = anchor == "middle" ? "c" : anchor == "end" ? "r" : "l";
  }
  for (const auto& [key, attr] : {std::pair{"indentLeft", "data-wexo-indent-left"},
                                  std::pair{"indentRight", "data-wexo-indent-right"},
                                  std::pair{"indentFirst", "data-wexo-indent-first"},
                                  std::pair{"spaceBefore", "data-wexo-space-before"},
                                  std::pair{"spaceAfter", "data-wexo-space-after"}}) {
    report[key] = wexo_text_number_attr(*text, attr, 0);
  }
  const double hyphenate = wexo_text_number_attr(*text, "data-wexo-hyphenate", 0);
  // Converting NaN or an infinity to an integer is undefined in C++, so those become 0 first.
  // Fractions are cut off.
  report["hyphenate"] = std::isfinite(hyphenate) ? static_cast<std::int64_t>(hyphenate) : 0;
  const OwnFace face = own_face(*text);
  report["bold"] = face.bold ? 1 : 0;
  report["italic"] = face.italic ? 1 : 0;
  if (std::string variations = style_value(*text, "font-variation-settings"); !variations.empty()) {
    report["variations"] = variations;
  }
  // The leading in effect as a number, even when "leading" says "auto": automatic leading is 1.2
  // times the size, so 24 gives 28.8.
  report["leadingComputed"] = explicit_leading ? leading : hundredths_of(size * 1.2);

  // Each further text is compared with the first only, which is enough: if all equal the first,
  // they equal one another. Sizes 12, 12 and 14 set "sizeMixed" at the third. Ids the scene lacks
  // are passed over.
  if (text_ids.size() > 1) {
    const Node* reference = nullptr;
    for (const std::uint64_t id : text_ids) {
      const Node* node = scene.find(id);
      if (node == nullptr) continue;
      if (reference == nullptr) {
        reference = node;
        continue;
      }
      const OwnFace a = own_face(*reference);
      const OwnFace b = own_face(*node);
      if (node->attr("font-family") != reference->attr("font-family")) report["familyMixed"] = 1;
      // Compares the sizes shown, so a text without "font-size" and one that says 24 are not
      // mixed.
      if (size_shown(*node) != size_shown(*reference)) report["sizeMixed"] = 1;
      if (a.bold != b.bold) report["boldMixed"] = 1;
      if (a.italic != b.italic) report["italicMixed"] = 1;
      if (style_value(*node, "font-variation-settings") != style_value(*reference, "font-variation-settings")) {
        report["variationsMixed"] = 1;
      }
      if (style_value(*node, "fill") != style_value(*reference, "fill")) report["fillMixed"] = 1;
    }
  }
  return report;
}

}  // namespace skiabridge
