/*
 * Picks the text elements out of a selection, tells what an attribute change means for them, and
 * writes the follow-up edits into the caller's open transaction. Anchor moves and area reflow
 * measure through the function from wexo_area_measure, and the anchor rule builds its font from
 * the element's own attributes. Edits that concern runs or lines go through a TextEditor made
 * afresh for each element. The option readers turn loosely typed JSON into optionals, so an absent
 * option stays distinct from false or zero.
 */
#include "SkiaBridge/master/text_rules.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "SkiaBridge/master/master_nodes.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/text/text_wrap.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/area_measure.h"
#include "vector-engine/text/para_records.h"
#include "vector-engine/text/text_attributes.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_element_edits.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace skiabridge {

using svgscene::Node;

namespace {

bool is_text_element(const Node& node) {
  return node.type == svgscene::NodeType::element && svgscene::local_name(node.tag) == "text";
}

// The leading number of an attribute as strtod reads it, without the locale.
double leading_number(const std::string& text, double fallback) {
  // The fallback covers an empty or blank value as well as one that does not begin with a number;
  // text after the number is ignored, so "12px" gives 12.
  double value = 0;
  std::size_t used = 0;
  const std::string body = svgscene::trim(text);
  if (body.empty() || !svgscene::parse_leading_number(body, &value, &used)) return fallback;
  return value;
}

// The pointer looks into `options` and lives no longer than it. A key holding JSON null is found,
// and the typed readers below then report it as absent.
const nlohmann::json* member(const nlohmann::json& options, std::string_view key) {
  if (!options.is_object()) return nullptr;
  auto found = options.find(std::string(key));
  return found == options.end() ? nullptr : &*found;
}

}  // namespace

WexoTextTargets wexo_split_text_targets(const svgscene::Scene& scene, const std::vector<std::string>& nids) {
  WexoTextTargets targets;
  targets.all_ids = wexo_node_ids_for_nids(scene, nids);
  for (const std::uint64_t id : targets.all_ids) {
    // The cast is there only to call find; the node is just read.
    const Node* node = const_cast<svgscene::Scene&>(scene).find(id);
    if (node != nullptr && is_text_element(*node)) targets.text_ids.push_back(id);
  }
  return targets;
}

bool wexo_is_text_metric_attr(std::string_view name) {
  static constexpr std::string_view kMetric[] = {"font-family",    "font-weight",  "font-style",
                                                 "font-size",      "letter-spacing", "word-spacing",
                                                 "font-variation-settings", "font-stretch"};
  return std::find(std::begin(kMetric), std::end(kMetric), name) != std::end(kMetric);
}

// At most one key comes back. An empty list makes wexo_strip_text_charstyles return at once, so
// the result can be passed on unchecked.
std::vector<std::string> wexo_charstyle_keys_for_attr(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"font-family", "ff"},    {"font-weight", "fw"},     {"font-style", "fi"},
      {"font-size", "fs"},      {"letter-spacing", "ts"},  {"font-variation-settings", "vf"},
      {"text-decoration", "td"}, {"baseline-shift", "bs"}, {"text-transform", "tt"},
      {"font-variant", "fv"}};
  for (const auto& [attr, key] : kKeys) {
    if (attr == name) return {std::string(key)};
  }
  return {};
}

double wexo_anchor_fraction(std::string_view anchor) {
  if (anchor == "end") return 1;
  if (anchor == "middle") return 0.5;
  return 0;
}

svgscene::AreaFont wexo_text_own_font(const Node& text) {
  svgscene::AreaFont font;
  if (std::string family = text.attr("font-family"); !family.empty()) font.family = std::move(family);
  // An absent size means 16, but a size that is present and unreadable means 0.
  font.size = text.find_attr("font-size") ? leading_number(text.attr("font-size"), 0) : 16;
  font.weight = text.attr("font-weight");
  font.style = text.attr("font-style");
  font.letter_spacing = text.attr("letter-spacing");
  font.word_spacing = text.attr("word-spacing");
  font.variation_settings = text.attr("font-variation-settings");
  font.stretch = text.attr("font-stretch");
  const double hscale = leading_number(text.attr("data-wexo-hscale"), 0);
  // The attribute is a percentage: 150 gives 1.5. Absent, zero, negative or infinite values give
  // 1, so the text is never measured at no width.
  font.hscale = hscale > 0 && std::isfinite(hscale) ? hscale / 100 : 1;
  font.kerning = text.attr("data-wexo-kerning") != "off";
  const std::string direction = svgscene::trim_lower(text.attr("direction"));
  font.rtl = direction == "rtl";
  font.digits = svgscene::parse_digit_style(text.attr("data-wexo-digits"));
  // Both flags need their defaults before the parser receives them.
  font.common_ligatures = true;
  font.discretionary_ligatures = false;
  svgscene::parse_ligatures(text.attr("font-variant-ligatures"), font.common_ligatures,
                            font.discretionary_ligatures);
  return font;
}

std::string wexo_decoded_text_content(const Node& node) {
  return svgscene::decode_char_refs(svgscene::text_content(node));
}

void WexoInstallAreaWrapReflow() {
  static std::once_flag once;
  std::call_once(once, [] { svgscene::install_area_wrap_reflow(wexo_area_measure()); });
}

// The old anchor is read from the node, so call this before the new one is written; afterwards
// both fractions would be equal and x would stay put.
void wexo_keep_anchor_position(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id,
                               std::string_view anchor) {
  const Node* node = scene.find(id);
  if (node == nullptr || node->find_attr("data-wexo-area") != nullptr) return;
  const std::optional<std::string> old_anchor = node->attr_opt("text-anchor");
  const double old_fraction = wexo_anchor_fraction(old_anchor ? *old_anchor : std::string("start"));
  const double new_fraction = wexo_anchor_fraction(anchor);
  if (new_fraction == old_fraction) return;
  const svgscene::AreaFont font = wexo_text_own_font(*node);
  const svgscene::AreaMeasureFn measure = wexo_area_measure();
  double width = 0;
  // With this attribute each direct tspan child is measured as a line and the widest one counts;
  // without it the whole content is measured as a single line.
  if (node->find_attr("data-wexo-text") != nullptr) {
    for (const Node& child : node->children) {
      if (child.type != svgscene::NodeType::element || svgscene::local_name(child.tag) != "tspan") continue;
      width = std::max(width, measure(wexo_decoded_text_content(child), font));
    }
  } else {
    width = measure(wexo_decoded_text_content(*node), font);
  }
  // Written as a negation so that a NaN width also leaves x alone.
  if (!(width > 0)) return;
  const double x = leading_number(node->attr("x"), 0);
  // From start to middle with x 100 and width 80, x becomes 100 + 0.5 * 80 = 140, and the line
  // still covers 100 to 180.
  tx.set_attr(id, "x", svgscene::format_number(x + (new_fraction - old_fraction) * width));
}

void wexo_relayout_texts(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids) {
  for (const std::uint64_t id : ids) {
    svgscene::TextEditor editor(scene, id);
    if (!editor.editable) continue;
    // Area text needs the measure function before the step runs, since its lines are laid out by
    // measured widths.
    if (editor.is_area) editor.area_measure = wexo_area_measure();
    svgscene::text_runs_step(editor, tx);
  }
}

void wexo_strip_text_charstyles(svgscene::Scene& scene, svgscene::Transaction& tx,
                                const std::vector<std::uint64_t>& ids, const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  for (const std::uint64_t id : ids) {
    svgscene::TextEditor editor(scene, id);
    // A text without runs holds no overrides, so it is skipped and nothing is recorded for it.
    if (!editor.editable || !editor.has_runs()) continue;
    if (editor.is_area) editor.area_measure = wexo_area_measure();
    svgscene::strip_char_style_keys(editor, keys, tx);
  }
}

void wexo_clear_area_para_align(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  if (node == nullptr) return;
  const std::string para = node->attr("data-wexo-para");
  if (para.empty()) return;
  std::string rewritten;
  // A false result leaves the attribute as it is. When nothing remains after stripping, the
  // attribute is removed rather than left empty.
  if (!svgscene::strip_para_align(para, rewritten)) return;
  if (rewritten.empty()) {
    tx.set_attr(id, "data-wexo-para", std::nullopt);
  } else {
    tx.set_attr(id, "data-wexo-para", rewritten);
  }
}

void wexo_reset_area_anchor(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  if (node == nullptr) return;
  const std::optional<std::string> anchor = node->attr_opt("text-anchor");
  // An absent anchor already means "start", so it is not written out and the transaction gains no
  // needless edit.
  if (anchor && *anchor != "start") tx.set_attr(id, "text-anchor", "start");
}

const Node* wexo_area_partner(svgscene::Scene& scene, const Node& element) {
  const Node* partner = area_text_partner(scene, element);
  if (partner == nullptr) return nullptr;
  const bool is_text = svgscene::local_name(element.tag) == "text";
  // The attribute to read belongs to the partner: a text's partner is its frame, which names the
  // text, while a frame's partner is the text, which names the shape.
  std::string back = partner->attr(is_text ? "data-wexo-area-text" : "data-wexo-area-shape");
  if (!back.empty() && back.front() == '#') back.erase(0, 1);
  // The reference may be written with or without '#'. An empty one is refused first, or it would
  // match an element that has no id.
  return !back.empty() && back == element.attr("id") ? partner : nullptr;
}

// The two-letter codes "jc" and "jr" anchor like "c" and "r"; any other code, known or not, gives
// "start".
std::string_view wexo_anchor_for_paragraph_code(std::string_view code) {
  if (code == "c" || code == "jc") return "middle";
  if (code == "r" || code == "jr") return "end";
  return "start";
}

std::optional<bool> wexo_opt_bool(const nlohmann::json& options, std::string_view key) {
  const nlohmann::json* value = member(options, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    const std::string lowered = svgscene::ascii_lower(text);
    // Only "no" and "off" are compared in lower case: "OFF" is false, while "False" counts as
    // true.
    return !(text.empty() || text == "0" || text == "false" || lowered == "no" || lowered == "off");
  }
  return std::nullopt;
}

// Strings are not parsed, so "12" in quotes is absent.
std::optional<double> wexo_opt_number(const nlohmann::json& options, std::string_view key) {
  const nlohmann::json* value = member(options, key);
  if (value == nullptr) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  return std::nullopt;
}

std::optional<std::string> wexo_opt_text(const nlohmann::json& options, std::string_view key) {
  const nlohmann::json* value = member(options, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// `property` must not be empty, because the search advances by its length. The first matching
// declaration wins, even with an empty value, and the attribute is then not consulted.
std::string wexo_style_then_attr(const Node& element, std::string_view property) {
  const std::string style = element.attr("style");
  std::size_t at = 0;
  while ((at = style.find(property, at)) != std::string::npos) {
    // A hit counts only at the start of a name and with a colon after it. For "fill" in
    // "fill-opacity:.5; fill: red", the first hit fails at '-' and the second gives "red".
    const bool starts = at == 0 || style[at - 1] == ';' || style[at - 1] == ' ';
    std::size_t p = at + property.size();
    while (p < style.size() && style[p] == ' ') ++p;
    if (starts && p < style.size() && style[p] == ':') {
      const std::size_t end = style.find(';', p + 1);
      const std::string_view value =
          std::string_view(style).substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
      return std::string(svgscene::trim_blanks(value));
    }
    at += property.size();
  }
  return element.attr(property);
}

void wexo_toggle_token(std::vector<std::string>& tokens, const std::string& token, bool add) {
  auto found = std::find(tokens.begin(), tokens.end(), token);
  if (add) {
    if (found == tokens.end()) tokens.push_back(token);
  } else if (found != tokens.end()) {
    tokens.erase(found);
  }
}

bool wexo_is_settable_text_attr(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
    if (!ok) return false;
  }
  // The local name decides what a reader sees: "xlink:onload" is a handler too.
  const std::string local = svgscene::ascii_lower(svgscene::local_name(name));
  // The whole name is tested too, since "on:load" has the harmless local name "load".
  const std::string whole = svgscene::ascii_lower(name);
  return whole.rfind("on", 0) != 0 && local.rfind("on", 0) != 0;
}

}  // namespace skiabridge
