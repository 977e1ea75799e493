/*
 * Carries out text commands on the selected nodes and reports on their text. A command resolves
 * the nids to node ids, sorts out which of them are texts, closes any open live preview and then
 * gathers its edits, mostly in a transaction of its own. Edits that can change glyph sizes or line
 * positions relay the texts out inside that same transaction, so one undo takes back both. The
 * live preview builds a transaction too, but hands it to the session's transforms instead of
 * committing it. That single preview slot is shared state, which is why commands close it before
 * they write.
 */
#include "SkiaBridge/vector-facade/text.h"

#include <cmath>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/values/facade_text.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/master/text_options.h"
#include "SkiaBridge/master/text_rules.h"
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

// Looks at what the transaction holds so far. The commands use it to skip a needless relayout, and
// several return it as their answer, so it has to be read before any commit.
bool recorded(const Transaction& tx) { return !tx.changes.changes.empty(); }

// Sets a metric on every node of `ids` that still exists, drops the
// character styles it overrides and relays the texts out, as one step;
// false when nothing changed.
bool set_text_metric(Scene& scene, const WexoTextTargets& targets, const std::vector<std::uint64_t>& ids,
                     std::string_view attr, std::optional<std::string_view> value) {
  // The step takes its undo label from the attribute, so a metric change is named after what was
  // set.
  Transaction tx = scene.begin(svgscene::attr_undo_label(attr));
  for (const std::uint64_t id : ids) {
    if (scene.find(id) != nullptr) svgscene::set_text_attr(tx, id, attr, value);
  }
  // Goes over the texts even when the ids also hold other nodes, since only texts have character
  // styles. It comes before the check for changes, so dropping an override counts as a change even
  // if the attribute already had the value.
  wexo_strip_text_charstyles(scene, tx, targets.text_ids, wexo_charstyle_keys_for_attr(attr));
  const bool changed = recorded(tx);
  // The relayout has to follow the new metric and the dropped overrides, as it measures with both,
  // and to precede the commit, so that the new positions belong to the same step.
  if (changed) wexo_relayout_texts(scene, tx, targets.text_ids);
  scene.commit(tx);
  return changed;
}

}  // namespace

Scene* VectorText::master() const { return session_.masterScene(); }

// The session picks the scene from the nids. Methods that call master() instead, such as
// resetTextTracking, setTextCase and the preview, work on the master scene alone.
Scene* VectorText::textScene(const std::vector<std::string>& nids) const { return session_.wexoTextSceneForNids(nids); }

// ---- attribute commands ----

Scene* VectorText::attrTargets(const std::vector<std::string>& nids, std::string_view attr, WexoTextTargets* targets) {
  // The shared start of the two single-attribute commands. A null answer means refused, and the
  // refusals come before the preview is closed, so a rejected call does not disturb it.
  Scene* scene = textScene(nids);
  if (scene == nullptr || attr.empty() || !wexo_is_settable_text_attr(attr)) return nullptr;
  *targets = wexo_split_text_targets(*scene, nids);
  // At least one text is required even when the caller wants the attribute on the other nodes as
  // well.
  if (!targets->any_text()) return nullptr;
  session_.transforms().closePreview();
  return scene;
}

// Takes one of three ways: "text-anchor" has to keep texts in place, a metric needs a relayout,
// and the rest goes to the engine's own attribute step. Without a value the attribute is still
// passed on, which is why the anchor branch tests for one.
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
      // Only the texts whose position was adjusted are laid out again.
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
    // Size and leading alter the line layout, so they take the way that drops overriding character
    // styles and relays the texts out; the other attributes use the engine's number step.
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
  // The whole list is checked before anything is written, so one attribute that may not be set
  // refuses all of them and no half-applied set can result.
  for (const auto& [attr, value] : values) {
    if (!wexo_is_settable_text_attr(attr)) return false;
  }
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  const std::vector<std::uint64_t>& ids = text_only ? targets.text_ids : targets.all_ids;
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("");
    // Gets both id lists: the nodes the values go to, and the texts among them for the work that
    // concerns text alone.
    wexo_apply_text_attrs(*scene, tx, ids, targets.text_ids, values);
    const bool changed = recorded(tx);
    scene->commit(tx);
    return changed;
  });
}

// Answers true once the command was accepted, even when the texts already had this alignment. The
// attribute commands above answer whether something changed.
bool VectorText::setTextParaAlign(const std::vector<std::string>& nids, std::string_view code) {
  Scene* scene = textScene(nids);
  if (scene == nullptr || code.empty()) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Alignment");
    wexo_apply_text_align(*scene, tx, targets.text_ids, code);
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
      // The stored tracking and the letter spacing that is drawn are two attributes and must
      // agree, so both are written. They are set to an explicit zero and not removed.
      tx.set_attr(id, "data-wexo-tracking", "0");
      tx.set_attr(id, "letter-spacing", "0px");
    }
    if (recorded(tx)) wexo_relayout_texts(*scene, tx, targets.text_ids);
    scene->commit(tx);
    return true;
  });
}

// Passes on the plain node ids without sorting out the texts first. Whether anything could be
// changed is left to the engine, whose answer is returned.
bool VectorText::setTextCase(const std::vector<std::string>& nids, std::string_view mode) {
  Scene* scene = master();
  if (scene == nullptr || mode.empty()) return false;
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*scene, nids);
  if (ids.empty()) return false;
  session_.transforms().closePreview();
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Change Case");
    // Filled by the engine with the nodes it altered. Capitals and small letters differ in width,
    // so exactly these need a relayout.
    std::vector<std::uint64_t> changed;
    const bool done = svgscene::set_text_case(*scene, ids, std::string(mode), tx, &changed);
    if (done) wexo_relayout_texts(*scene, tx, changed);
    scene->commit(tx);
    return done;
  });
}

// Reads only the first text of the selection and only the attribute on the text node itself. The
// answer 0 stands for no usable size, whether there is no text, no attribute, or a value that is
// negative or not finite.
double VectorText::firstTextFontSize(const std::vector<std::string>& nids) const {
  Scene* scene = textScene(nids);
  if (scene == nullptr) return 0;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return 0;
  const Node* node = scene->find(targets.text_ids.front());
  if (node == nullptr) return 0;
  const double size = wexo_text_number_attr(*node, "font-size", 0);
  return size > 0 && std::isfinite(size) ? size : 0;
}

bool VectorText::selectionIsAreaText(const std::vector<std::string>& nids) const {
  Scene* scene = master();
  if (scene == nullptr) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  // Both counts are needed: a text selected with a rectangle has one text but two nodes, and must
  // answer false. Two area texts fail as well.
  if (targets.all_ids.size() != 1 || targets.text_ids.size() != 1) return false;
  const Node* node = scene->find(targets.text_ids.front());
  // The presence of the attribute decides, whatever its value.
  return node != nullptr && node->find_attr("data-wexo-area") != nullptr;
}

bool VectorText::selectionIsTextOnPath(const std::vector<std::string>& nids) const {
  Scene* scene = master();
  if (scene == nullptr) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (targets.all_ids.size() != 1 || targets.text_ids.size() != 1) return false;
  const Node* node = scene->find(targets.text_ids.front());
  return node != nullptr && wexo_text_has_child(*node, "textPath");
}

// ---- option sets ----

bool VectorText::setTextChar(const std::vector<std::string>& nids, const nlohmann::json& options) {
  // Something other than an object, or an object without entries, is refused before the preview is
  // closed. An accepted call answers true even if the options change nothing.
  Scene* scene = textScene(nids);
  if (scene == nullptr || !options.is_object() || options.empty()) return false;
  const WexoTextTargets targets = wexo_split_text_targets(*scene, nids);
  if (!targets.any_text()) return false;
  session_.transforms().closePreview();

  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Text character");
    wexo_apply_text_char(*scene, tx, targets.text_ids, options);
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
  // Maps the option names of the caller to the attributes stored on the text.
  static constexpr std::pair<std::string_view, std::string_view> kNumbers[] = {
      {"indentLeft", "data-wexo-indent-left"},
      {"indentRight", "data-wexo-indent-right"},
      {"indentFirst", "data-wexo-indent-first"},
      {"spaceBefore", "data-wexo-space-before"},
      {"spaceAfter", "data-wexo-space-after"}};
  std::vector<std::pair<std::string_view, std::string>> numbers;
  for (const auto& [key, attr] : kNumbers) {
    // An option that is missing adds no entry, so its attribute stays as it is. A number that is
    // not finite is stored as 0. The options {"indentLeft": 12} give a single pair,
    // data-wexo-indent-left with "12".
    if (std::optional<double> v = wexo_opt_number(options, key)) {
      numbers.emplace_back(attr, svgscene::format_number(std::isfinite(*v) ? *v : 0));
    }
  }
  std::optional<std::string> hyphenate;
  // Read as a number: 0 switches hyphenation off, any other value on, and a missing option leaves
  // the stored setting alone.
  if (std::optional<double> v = wexo_opt_number(options, "hyphenate")) hyphenate = *v != 0 ? "1" : "0";
  const bool known = align || !numbers.empty() || hyphenate;
  return wexo_guarded(false, [&] {
    Transaction tx = scene->begin("Text paragraph");
    for (const std::uint64_t id : targets.text_ids) {
      if (align) {
        tx.set_attr(id, "data-wexo-align", *align);
        const Node* node = scene->find(id);
        if (node != nullptr && node->find_attr("data-wexo-area") != nullptr) {
          // In area text the alignments of single paragraphs would win over the new one, so they
          // are cleared, and the anchor is reset because the alignment is held by data-wexo-align.
          wexo_clear_area_para_align(tx, *scene, id);
          wexo_reset_area_anchor(tx, *scene, id);
        } else {
          const std::string_view anchor = wexo_anchor_for_paragraph_code(*align);
          // Point text has no area to align in, so the alignment becomes an anchor. As in
          // setTextAttr, the position is corrected before the new anchor is written.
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
  // Without a scene the report is still asked for, with a null scene and no ids, so the form of an
  // empty answer is decided in one place.
  const Scene* scene = textScene(nids);
  return wexo_text_attrs(scene, scene ? wexo_split_text_targets(*scene, nids).text_ids : std::vector<std::uint64_t>{});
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
    // The first text found supplies the keys and starting values; the later ones can only confirm
    // a value or turn it into the mixed mark.
    if (first) {
      merged = std::map<std::string, std::string>(report.begin(), report.end());
      first = false;
      continue;
    }
    for (auto& [key, value] : merged) {
      auto found = report.find(key);
      const std::string other = found == report.end() ? std::string() : found->second;
      // A key missing from a later text counts as an empty value and so differs from any set one.
      // Once mixed, a value stays mixed: sizes 12, 14 and 12 give the mixed mark, although the
      // last equals the first.
      if (value != svgscene::kMixedValue && value != other) value = std::string(svgscene::kMixedValue);
    }
  }
  // Entries whose key or value is not valid UTF-8 are left out of the report. The erase returns
  // the next position, so the loop steps forward itself only for entries it keeps.
  for (auto it = merged.begin(); it != merged.end();) {
    it = is_valid_utf8(it->first) && is_valid_utf8(it->second) ? std::next(it) : merged.erase(it);
  }
  return merged;
}

// Resolves the nids and leaves the choice to the overload below. Without a scene or nids the input
// comes back as it is.
std::vector<std::string> VectorText::paintTargetNids(const std::vector<std::string>& nids,
                                                     std::string_view family) const {
  Scene* scene = master();
  if (scene == nullptr || nids.empty()) return nids;
  return paintTargetNids(nids, wexo_resolve_nids(*scene, nids), family);
}

// Answers one nid for each given, in the same order, so callers can match them by index. For the
// family "text" the frame of an area text is replaced by its text; for any other family the text
// is replaced by its frame. Nodes without a partner, and nids that resolve to nothing, stay as
// given.
std::vector<std::string> VectorText::paintTargetNids(const std::vector<std::string>& nids,
                                                     const std::vector<std::uint64_t>& ids,
                                                     std::string_view family) const {
  Scene* scene = master();
  if (scene == nullptr || nids.empty()) return nids;
  // Ids that do not line up with the nids are resolved afresh. This relies on wexo_resolve_nids
  // giving one id per nid; otherwise the two overloads would call each other without end.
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
          // A partner that has no nid cannot be named to the caller, so the original stays.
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
  // Closed before the targets are read, so the new preview starts from the stored values and not
  // from the last preview's. This also means that a call which then finds no text has already
  // ended the old preview.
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
    // The relayout is part of the preview's transaction, so closing the preview takes back the
    // moved lines together with the attribute.
    if (recorded(tx) && relayout) wexo_relayout_texts(*scene, tx, targets.text_ids);
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

// Ends whatever preview is open, including one begun by another tool, because they all share the
// same slot.
void VectorText::clearTextPreview() { session_.transforms().closePreview(); }

}  // namespace skiabridge
