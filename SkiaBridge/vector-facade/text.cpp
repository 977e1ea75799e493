#include "SkiaBridge/vector-facade/text.h"

#include <cmath>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/attribute_commands.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/render/computed_style.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/text_attributes.h"
#include "vector-engine/text/text_element_edits.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::Scene;
using svgscene::Transaction;

namespace {

bool recorded(const Transaction& tx) { return !tx.changes.changes.empty(); }

double number_attr(const Node& node, std::string_view name, double fallback) {
  const std::optional<std::string> text = node.attr_opt(name);
  if (!text) return fallback;
  double value = 0;
  const std::string body = svgscene::trim(*text);
  if (body.empty() || !svgscene::parse_leading_number(body, &value)) return 0;
  return value;
}

bool has_child_tag(const Node& node, std::string_view local) {
  for (const Node& child : node.children) {
    if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == local) return true;
  }
  return false;
}

// Weight and slant as the renderer reads them from the element's own
// attributes, style and "font" shorthand.
struct TextFace {
  bool bold = false;
  bool italic = false;
};

TextFace text_face(const Node& text) {
  const svgscene::ComputedStyle style = svgscene::resolve_style(svgscene::ComputedStyle{}, text);
  return {style.font_weight >= 600, style.font_style == 1};
}

// The size a text shows: "font-size" when positive and finite, else 24.
double shown_size(const Node& text) {
  const double size = number_attr(text, "font-size", 24);
  return size > 0 && std::isfinite(size) ? size : 24;
}

double hundredths(double value) { return std::round(value * 100) / 100; }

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
  const std::string_view unit = std::string_view(value).substr(used);
  if (unit == "em") return hundredths(number * size);
  return unit.empty() || unit == "px" ? hundredths(number) : 0;
}

// The text of the first `limit` bytes that ends on a character boundary.
std::string utf8_prefix(const std::string& text, std::size_t limit) {
  std::size_t n = std::min(text.size(), limit);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Sets a metric on every node of `ids` that still exists, drops the
// character styles it overrides and relays the texts out, as one step;
// false when nothing changed.
bool set_text_metric(Scene& scene, const WexoTextTargets& targets, const std::vector<std::uint64_t>& ids,
                     std::string_view attr, std::optional<std::string_view> value) {
  Transaction tx = scene.begin(svgscene::attr_undo_label(attr));
  for (const std::uint64_t id : ids) {
    if (scene.find(id) != nullptr) svgscene::set_text_attr(tx, id, attr, value);
  }
  wexo_strip_text_charstyles(scene, tx, targets.text_ids, wexo_charstyle_keys_for_attr(attr));
  const bool changed = recorded(tx);
  if (changed) wexo_relayout_texts(scene, tx, targets.text_ids);
  scene.commit(tx);
  return changed;
}

}  // namespace

Scene* VectorText::master() const { return session_.masterScene(); }

Scene* VectorText::textScene(const std::vector<std::string>& nids) const { return session_.wexoTextSceneForNids(nids); }

// ---- attribute commands ----

Scene* VectorText::attrTargets(const std::vector<std::string>& nids, std::string_view attr, WexoTextTargets* targets) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || attr.empty() || !wexo_is_settable_text_attr(attr)) return nullptr;
  *targets = wexo_split_text_targets(*scene, nids);
  if (!targets->any_text()) return nullptr;
  session_.transforms().closePreview();
  return scene;
}

bool VectorText::setTextAttr(const std::vector<std::string>& nids, std::string_view attr,
                             std::optional<std::string_view> value, bool text_only) {
  WexoTextTargets targets;
  Scene* scene = attrTargets(nids, attr, &targets);
  if (scene == nullptr) return false;
  const std::vector<std::uint64_t>& ids = text_only ? targets.text_ids : targets.all_ids;
  return wexo_guarded(false, [&] {
    if (attr == "text-anchor") {
      Transaction tx = scene->begin(svgscene::attr_undo_label(attr));
      std::vector<std::uint64_t> moved;
      for (const std::uint64_t id : ids) {
        const Node* node = scene->find(id);
        if (node == nullptr) continue;
        if (node->find_attr("data-wexo-area") == nullptr && value) {
          wexo_keep_anchor_position(tx, *scene, id, *value);
          moved.push_back(id);
        }
        svgscene::set_text_attr(tx, id, attr, value);
      }
      const bool changed = recorded(tx);
      if (changed && !moved.empty()) wexo_relayout_texts(*scene, tx, moved);
      scene->commit(tx);
      return changed;
    }
    if (wexo_is_text_metric_attr(attr)) {
      return set_text_metric(*scene, targets, ids, attr, value);
    }
    return svgscene::set_text_attr_step(*scene, ids, attr, value).changed;
  });
}

bool VectorText::setTextAttrNum(const std::vector<std::string>& nids, std::string_view attr, double number,
                                bool text_only) {
  WexoTextTargets targets;
  Scene* scene = attrTargets(nids, attr, &targets);
  if (scene == nullptr) return false;
  const std::vector<std::uint64_t>& ids = text_only ? targets.text_ids : targets.all_ids;
  const std::string value = svgscene::format_number(number);
  return wexo_guarded(false, [&] {
    if (attr == "data-wexo-leading" || attr == "font-size") {
      return set_text_metric(*scene, targets, ids, attr, value);
    }
    return svgscene::change_attribute_number(*scene, ids, attr, value).changed;
  });
}

bool VectorText::setTextAttrs(const std::vector<std::string>& nids,
                              const std::vector<std::pair<std::string, std::optional<std::string>>>& values,
                              bool text_only) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || values.empty()) return false;
  for (const auto& [attr, value] : values) {
    if (!wexo_is_settable_text_attr(attr)) return false;
  }
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  const std::vector<std::uint64_t>& ids = text_only ? targets.text_ids : targets.all_ids;
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("");
    std::string label;
    bool metric = false;
    std::vector<std::string> keys;
    for (const auto& [attr, value] : values) {
      const std::size_t before = tx.changes.changes.size();
      for (const std::uint64_t id : ids) {
        if (scene->find(id) != nullptr) svgscene::set_text_attr(tx, id, attr, value);
      }
      for (std::string& key : wexo_charstyle_keys_for_attr(attr)) keys.push_back(std::move(key));
      metric = metric || wexo_is_text_metric_attr(attr);
      if (tx.changes.changes.size() != before) {
        label += (label.empty() ? "" : " and ") + svgscene::attr_undo_label(attr);
      }
    }
    wexo_strip_text_charstyles(*scene, tx, targets.text_ids, keys);
    const bool changed = recorded(tx);
    if (changed && metric) wexo_relayout_texts(*scene, tx, targets.text_ids);
    tx.changes.label = label.empty() ? svgscene::attr_undo_label(values.front().first) : label;
    scene->commit(tx);
    return changed;
  });
}

bool VectorText::setTextParaAlign(const std::vector<std::string>& nids, std::string_view code) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || code.empty()) return false;
  const std::string_view anchor = wexo_anchor_for_paragraph_code(code);
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Alignment");
    for (const std::uint64_t id : targets.text_ids) {
      tx.set_attr(id, "data-wexo-align", code);
      const Node* node = scene->find(id);
      if (node != nullptr && node->find_attr("data-wexo-area") != nullptr) {
        wexo_clear_area_para_align(tx, *scene, id);
        wexo_reset_area_anchor(tx, *scene, id);
        continue;
      }
      wexo_keep_anchor_position(tx, *scene, id, anchor);
      tx.set_attr(id, "text-anchor", anchor);
    }
    if (recorded(tx)) wexo_relayout_texts(*scene, tx, targets.text_ids);
    scene->commit(tx);
    return true;
  });
}

bool VectorText::resetTextTracking(const std::vector<std::string>& nids) {
  Scene* scene = master();
  if (scene == nullptr) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Reset tracking");
    for (const std::uint64_t id : targets.text_ids) {
      tx.set_attr(id, "data-wexo-tracking", "0");
      tx.set_attr(id, "letter-spacing", "0px");
    }
    if (recorded(tx)) wexo_relayout_texts(*scene, tx, targets.text_ids);
    scene->commit(tx);
    return true;
  });
}

bool VectorText::setTextCase(const std::vector<std::string>& nids, std::string_view mode) {
  Scene* scene = master();
  if (scene == nullptr || mode.empty()) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*scene, nids);
  if (ids.empty()) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Change Case");
    std::vector<std::uint64_t> changed;
    const bool done = svgscene::set_text_case(*scene, ids, std::string(mode), tx, &changed);
    if (done) wexo_relayout_texts(*scene, tx, changed);
    scene->commit(tx);
    return done;
  });
}

double VectorText::firstTextFontSize(const std::vector<std::string>& nids) const {
  Scene* scene = textScene(nids);
  if (scene == nullptr) return 0;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return 0;
  const Node* node = scene->find(targets.text_ids.front());
  if (node == nullptr) return 0;
  const double size = number_attr(*node, "font-size", 0);
  return size > 0 && std::isfinite(size) ? size : 0;
}

bool VectorText::selectionIsAreaText(const std::vector<std::string>& nids) const {
  Scene* scene = master();
  if (scene == nullptr) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (targets.all_ids.size() != 1 || targets.text_ids.size() != 1) return false;
  const Node* node = scene->find(targets.text_ids.front());
  return node != nullptr && node->find_attr("data-wexo-area") != nullptr;
}

bool VectorText::selectionIsTextOnPath(const std::vector<std::string>& nids) const {
  Scene* scene = master();
  if (scene == nullptr) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (targets.all_ids.size() != 1 || targets.text_ids.size() != 1) return false;
  const Node* node = scene->find(targets.text_ids.front());
  return node != nullptr && has_child_tag(*node, "textPath");
}

// ---- option sets ----

bool VectorText::setTextChar(const std::vector<std::string>& nids, const nlohmann::json& options) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || !options.is_object() || options.empty()) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();

  auto finite_or_zero = [](std::optional<double> v) -> std::optional<double> {
    if (v && !std::isfinite(*v)) return 0.0;
    return v;
  };
  const std::optional<std::string> family = wexo_opt_text(options, "family");
  std::optional<std::string> leading;
  if (std::optional<std::string> text = wexo_opt_text(options, "leading"); text && *text == "auto") {
    leading = "auto";
  } else if (std::optional<double> number = finite_or_zero(wexo_opt_number(options, "leading"))) {
    leading = svgscene::format_number(*number);
  }
  const std::optional<double> tracking = finite_or_zero(wexo_opt_number(options, "tracking"));
  std::optional<std::string> kerning;
  if (std::optional<std::string> text = wexo_opt_text(options, "kerning")) kerning = *text == "off" ? "off" : "auto";
  const std::optional<double> baseline = finite_or_zero(wexo_opt_number(options, "baseline"));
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
    if (lowered == "rtl" || lowered == "ltr") direction = lowered;
  }
  std::optional<std::optional<std::string>> digits;
  if (std::optional<std::string> text = wexo_opt_text(options, "digits")) {
    const std::int32_t style = svgscene::parse_digit_style(*text);
    digits = style == 1 ? std::optional<std::string>("hindi")
                        : style == 2 ? std::optional<std::string>("farsi") : std::optional<std::string>();
  }
  const std::optional<bool> liga = wexo_opt_bool(options, "liga");
  const std::optional<bool> dlig = wexo_opt_bool(options, "dlig");
  const bool styled = underline || strike || super || sub || caps || direction || digits || liga || dlig;

  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Text character");
    for (const std::uint64_t id : targets.text_ids) {
      if (family) tx.set_attr(id, "font-family", *family);
      if (leading) tx.set_attr(id, "data-wexo-leading", *leading);
      if (tracking) {
        tx.set_attr(id, "data-wexo-tracking", svgscene::format_number(*tracking));
        tx.set_attr(id, "letter-spacing", svgscene::format_number(*tracking / 1000) + "em");
      }
      if (kerning) tx.set_attr(id, "data-wexo-kerning", *kerning);
      if (baseline) tx.set_attr(id, "data-wexo-baseline", svgscene::format_number(*baseline));
      if (hscale) tx.set_attr(id, "data-wexo-hscale", *hscale);
      if (vscale) tx.set_attr(id, "data-wexo-vscale", *vscale);
      if (digits) tx.set_attr(id, "data-wexo-digits", *digits);
      const Node* node = scene->find(id);
      if (!styled || node == nullptr) continue;
      if (direction) {
        const bool rtl = *direction == "rtl";
        svgscene::set_text_attr(tx, id, "direction", rtl ? std::optional<std::string_view>("rtl") : std::nullopt);
        svgscene::set_text_attr(tx, id, "unicode-bidi", rtl ? std::optional<std::string_view>("embed") : std::nullopt);
      }
      if (liga || dlig) {
        bool common = true;
        bool discretionary = false;
        svgscene::parse_ligatures(wexo_style_then_attr(*scene->find(id), "font-variant-ligatures"), common,
                                  discretionary);
        if (liga) common = *liga;
        if (dlig) discretionary = *dlig;
        std::optional<std::string> value;
        if (!common && !discretionary) {
          value = "none";
        } else if (!(common && !discretionary)) {
          value = std::string(common ? "common-ligatures" : "no-common-ligatures") + " " +
                  (discretionary ? "discretionary-ligatures" : "no-discretionary-ligatures");
        }
        svgscene::set_text_attr(tx, id, "font-variant-ligatures", value);
      }
      if (underline || strike) {
        std::vector<std::string> tokens;
        const std::string old = wexo_style_then_attr(*scene->find(id), "text-decoration");
        std::size_t i = 0;
        while (i < old.size()) {
          while (i < old.size() && (old[i] == ' ' || old[i] == '\t')) ++i;
          std::size_t end = i;
          while (end < old.size() && old[end] != ' ' && old[end] != '\t') ++end;
          std::string token = old.substr(i, end - i);
          i = end;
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
        if (super && *super) {
          shift = "super";
        } else if (sub && *sub) {
          shift = "sub";
        }
        const std::string current = wexo_style_then_attr(*scene->find(id), "baseline-shift");
        if (shift || current == "super" || current == "sub") {
          std::vector<std::uint64_t> lines{id};
          for (const Node& child : scene->find(id)->children) {
            if (child.type == svgscene::NodeType::element && svgscene::local_name(child.tag) == "tspan" &&
                (child.find_attr("x") != nullptr || child.find_attr("y") != nullptr)) {
              lines.push_back(child.id);
            }
          }
          for (const std::uint64_t line : lines) svgscene::set_text_attr(tx, line, "baseline-shift", shift);
        }
      }
      if (caps) {
        auto remove_when_set = [&](std::string_view property) {
          if (!wexo_style_then_attr(*scene->find(id), property).empty()) {
            svgscene::set_text_attr(tx, id, property, std::nullopt);
          }
        };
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
    std::vector<std::string> keys;
    if (family) keys.push_back("ff");
    if (tracking) keys.push_back("ts");
    if (underline || strike) keys.push_back("td");
    if (super || sub) keys.push_back("bs");
    if (caps) {
      keys.push_back("tt");
      keys.push_back("fv");
    }
    wexo_strip_text_charstyles(*scene, tx, targets.text_ids, keys);
    const bool relayout = family || leading || tracking || kerning || baseline || hscale || direction || digits ||
                          liga || dlig;
    if (recorded(tx) && relayout) wexo_relayout_texts(*scene, tx, targets.text_ids);
    scene->commit(tx);
    return true;
  });
}

bool VectorText::setTextPara(const std::vector<std::string>& nids, const nlohmann::json& options) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || !options.is_object() || options.empty()) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  const std::optional<std::string> align = wexo_opt_text(options, "align");
  static constexpr std::pair<std::string_view, std::string_view> kNumbers[] = {
      {"indentLeft", "data-wexo-indent-left"},
      {"indentRight", "data-wexo-indent-right"},
      {"indentFirst", "data-wexo-indent-first"},
      {"spaceBefore", "data-wexo-space-before"},
      {"spaceAfter", "data-wexo-space-after"}};
  std::vector<std::pair<std::string_view, std::string>> numbers;
  for (const auto& [key, attr] : kNumbers) {
    if (std::optional<double> v = wexo_opt_number(options, key)) {
      numbers.emplace_back(attr, svgscene::format_number(std::isfinite(*v) ? *v : 0));
    }
  }
  std::optional<std::string> hyphenate;
  if (std::optional<double> v = wexo_opt_number(options, "hyphenate")) hyphenate = *v != 0 ? "1" : "0";
  const bool known = align || !numbers.empty() || hyphenate;
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Text paragraph");
    for (const std::uint64_t id : targets.text_ids) {
      if (align) {
        tx.set_attr(id, "data-wexo-align", *align);
        const Node* node = scene->find(id);
        if (node != nullptr && node->find_attr("data-wexo-area") != nullptr) {
          wexo_clear_area_para_align(tx, *scene, id);
          wexo_reset_area_anchor(tx, *scene, id);
        } else {
          const std::string_view anchor = wexo_anchor_for_paragraph_code(*align);
          wexo_keep_anchor_position(tx, *scene, id, anchor);
          tx.set_attr(id, "text-anchor", anchor);
        }
      }
      for (const auto& [attr, value] : numbers) tx.set_attr(id, attr, value);
      if (hyphenate) tx.set_attr(id, "data-wexo-hyphenate", *hyphenate);
    }
    if (recorded(tx) && known) wexo_relayout_texts(*scene, tx, targets.text_ids);
    scene->commit(tx);
    return true;
  });
}

// ---- reports ----

nlohmann::json VectorText::textAttrs(const std::vector<std::string>& nids) const {
  nlohmann::json report = text_attrs_defaults();
  Scene* scene = textScene(nids);
  if (scene == nullptr) return report;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return report;
  const Node* text = scene->find(targets.text_ids.front());
  if (text == nullptr) return report;
  report["isText"] = 1;
  if (std::string sample = utf8_prefix(wexo_decoded_text_content(*text), 512); !sample.empty()) {
    report["sampleText"] = std::move(sample);
  }
  if (std::string family = text->attr("font-family"); !family.empty()) report["family"] = family;
  const double size = shown_size(*text);
  report["size"] = size;
  if (std::string fill = style_value(*text, "fill"); !fill.empty()) report["fill"] = fill;
  report["isArea"] = text->find_attr("data-wexo-area") != nullptr ? 1 : 0;
  if (has_child_tag(*text, "textPath")) report["isTextPath"] = 1;
  const std::string leading_text = text->attr("data-wexo-leading");
  double leading = 0;
  const bool explicit_leading = !leading_text.empty() && leading_text != "auto" &&
                                svgscene::parse_leading_number(svgscene::trim(leading_text), &leading) &&
                                leading != 0;
  if (explicit_leading) {
    report["leading"] = leading;
  } else {
    report["leading"] = "auto";
  }
  report["tracking"] = number_attr(*text, "data-wexo-tracking", 0);
  report["letterSpacing"] = spacing_px(*text, "letter-spacing", size);
  report["wordSpacing"] = spacing_px(*text, "word-spacing", size);
  report["baseline"] = number_attr(*text, "data-wexo-baseline", 0);
  if (std::string kerning = text->attr("data-wexo-kerning"); !kerning.empty()) report["kerning"] = kerning;
  for (const auto& [key, attr] : {std::pair{"hscale", "data-wexo-hscale"}, std::pair{"vscale", "data-wexo-vscale"}}) {
    const double v = number_attr(*text, attr, 100);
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
    report[key] = number_attr(*text, attr, 0);
  }
  const double hyphenate = number_attr(*text, "data-wexo-hyphenate", 0);
  report["hyphenate"] = std::isfinite(hyphenate) ? static_cast<std::int64_t>(hyphenate) : 0;
  const TextFace face = text_face(*text);
  report["bold"] = face.bold ? 1 : 0;
  report["italic"] = face.italic ? 1 : 0;
  if (std::string variations = style_value(*text, "font-variation-settings"); !variations.empty()) {
    report["variations"] = variations;
  }
  report["leadingComputed"] = explicit_leading ? leading : hundredths(size * 1.2);

  if (targets.text_ids.size() > 1) {
    const Node* reference = nullptr;
    for (const std::uint64_t id : targets.text_ids) {
      const Node* node = scene->find(id);
      if (node == nullptr) continue;
      if (reference == nullptr) {
        reference = node;
        continue;
      }
      const TextFace a = text_face(*reference);
      const TextFace b = text_face(*node);
      if (node->attr("font-family") != reference->attr("font-family")) report["familyMixed"] = 1;
      if (shown_size(*node) != shown_size(*reference)) report["sizeMixed"] = 1;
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

std::map<std::string, std::string> VectorText::textCharReport(const std::vector<std::string>& nids) const {
  std::map<std::string, std::string> merged;
  Scene* scene = master();
  if (scene == nullptr) return merged;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  bool first = true;
  for (const std::uint64_t id : targets.text_ids) {
    const Node* node = scene->find(id);
    if (node == nullptr) continue;
    const svgscene::StyleMap report = svgscene::text_char_report(*node);
    if (first) {
      merged = std::map<std::string, std::string>(report.begin(), report.end());
      first = false;
      continue;
    }
    for (auto& [key, value] : merged) {
      auto found = report.find(key);
      const std::string other = found == report.end() ? std::string() : found->second;
      if (value != svgscene::kMixedValue && value != other) value = std::string(svgscene::kMixedValue);
    }
  }
  for (auto it = merged.begin(); it != merged.end();) {
    it = is_valid_utf8(it->first) && is_valid_utf8(it->second) ? std::next(it) : merged.erase(it);
  }
  return merged;
}

std::vector<std::string> VectorText::paintTargetNids(const std::vector<std::string>& nids,
                                                     std::string_view family) const {
  Scene* scene = master();
  if (scene == nullptr || nids.empty()) return nids;
  return paintTargetNids(nids, wexo_resolve_nids(*scene, nids), family);
}

std::vector<std::string> VectorText::paintTargetNids(const std::vector<std::string>& nids,
                                                     const std::vector<std::uint64_t>& ids,
                                                     std::string_view family) const {
  Scene* scene = master();
  if (scene == nullptr || nids.empty()) return nids;
  if (ids.size() != nids.size()) return paintTargetNids(nids, family);
  const bool text_paint = family == "text";
  std::vector<std::string> out;
  out.reserve(nids.size());
  for (std::size_t i = 0; i < nids.size(); ++i) {
    std::string result = nids[i];
    const std::uint64_t id = ids[i];
    const Node* node = id != 0 ? scene->find(id) : nullptr;
    if (node != nullptr && node->type == svgscene::NodeType::element) {
      const bool is_text = svgscene::local_name(node->tag) == "text";
      if (is_text != text_paint) {
        const Node* partner = wexo_area_partner(*scene, *node);
        if (partner != nullptr) {
          if (std::string partner_nid = partner->attr(kNidAttr); !partner_nid.empty()) result = partner_nid;
        }
      }
    }
    out.push_back(std::move(result));
  }
  return out;
}

// ---- the live preview ----

bool VectorText::setTextAttrPreview(const std::vector<std::string>& nids, std::string_view attr,
                                    std::string_view value, bool text_only) {
  Scene* scene = master();
  if (scene == nullptr || attr.empty() || !wexo_is_settable_text_attr(attr)) return false;
  session_.transforms().closePreview();
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("font-preview", true);
    for (const std::uint64_t id : text_only ? targets.text_ids : targets.all_ids) {
      if (scene->find(id) != nullptr) svgscene::set_text_attr(tx, id, attr, value);
    }
    // Leading moves the lines as a metric does the glyphs.
    const bool relayout = wexo_is_text_metric_attr(attr) || attr == "data-wexo-leading";
    if (recorded(tx) && relayout) wexo_relayout_texts(*scene, tx, targets.text_ids);
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

void VectorText::clearTextPreview() { session_.transforms().closePreview(); }

}  // namespace skiabridge
