// Paint of the vector facade: colours, gradients, stop colours, Switch fill
// and stroke, the eyedropper and the paint previews.

#include "SkiaBridge/vector-facade/paint.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/master/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/attribute_commands.h"
#include "vector-engine/commands/paint_application.h"
#include "vector-engine/effects/gradient_stop_edits.h"
#include "vector-engine/effects/paint_target.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::NodeType;
using svgscene::PaintTarget;

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Anything but exactly "stroke" means fill, an unknown or empty word included, so callers that
// must tell a missing target apart test for it first.
PaintTarget paint_target(std::string_view target) {
  return target == "stroke" ? PaintTarget::stroke : PaintTarget::fill;
}

const char* paint_name(PaintTarget target) { return target == PaintTarget::stroke ? "stroke" : "fill"; }

// Elements that the fill preview and the eyedropper leave without a fill. A polygon or a path is
// not among them, even when it is drawn as an open line.
bool is_line(const Node& node) {
  const std::string_view tag = svgscene::local_name(node.tag);
  return tag == "line" || tag == "polyline";
}

// The element descendants of a group or link that are neither themselves,
// depth first; any other element stands for itself.
void collect_leaves(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  // An explicit stack in place of recursion, so deeply nested groups do not use up the call stack.
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    // Text content, comments and other nodes that are not elements carry no paint.
    if (n->type != NodeType::element) continue;
    const std::string_view tag = svgscene::local_name(n->tag);
    if (tag != "g" && tag != "a") {
      out.push_back(n->id);
      continue;
    }
    // Pushed in reverse so that the first child is popped first and the leaves come out in
    // document order.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

// The fill preview passes lines by; a group stands for its element children,
// groups among them expanded in turn.
void preview_paint_targets(const Node& node, bool fill, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type != NodeType::element) continue;
    // Only g is opened here. A link is taken as one target and gets the paint itself, unlike in
    // collect_leaves.
    if (svgscene::local_name(n->tag) == "g") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
      continue;
    }
    // Lines are skipped for the fill only; a stroke preview includes them.
    if (fill && is_line(*n)) continue;
    out.push_back(n->id);
  }
}

// The id a "url(#id)" paint names, trailing blanks and quotes dropped.
std::string url_reference(std::string_view paint) {
  if (paint.substr(0, 4) != "url(") return {};
  const std::size_t hash = paint.find('#');
  if (hash == std::string_view::npos) return {};
  const std::size_t close = paint.find(')', hash);
  // For url("#g1") the hash is at 5 and the bracket at 9, so three characters are taken, g1 and
  // the closing quote, and the loop below drops the quote. Without a closing bracket the rest of
  // the text is taken.
  std::string_view id = paint.substr(hash + 1, close == std::string_view::npos ? std::string_view::npos : close - hash - 1);
  while (!id.empty() && (id.back() == ' ' || id.back() == '"' || id.back() == '\'')) id.remove_suffix(1);
  return std::string(id);
}

std::optional<std::string> present(const Node& node, std::string_view name) {
  // An empty value counts as not set, so callers can put a default in its place with value_or or
  // skip the property.
  std::string value = style_value(node, name);
  if (value.empty()) return std::nullopt;
  return value;
}

std::vector<std::uint64_t> leaves_of(const svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> leaves;
  for (const std::uint64_t id : ids) {
    // An id that no longer leads to a node is passed over and adds no leaves.
    if (const Node* node = scene.find(id)) collect_leaves(*node, leaves);
  }
  return leaves;
}

bool commit_with_selection(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids) {
  // Tested before the selection is set, so a command that changed nothing leaves no undo step
  // behind. The transaction is rolled back and not just dropped, which ends it properly; callers
  // must not use it after this call.
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  tx.set_selection(ids);
  scene.commit(tx);
  return true;
}

}  // namespace

std::string wexo_preview_color(std::string_view value) {
  // Two spellings give the paint "none"; both are caught before the hex test.
  if (value == "none" || value == "one") return "none";
  // Adds the hash to bare hex digits: "ff0000" becomes "#ff0000", while "#ff0000" and "red" pass
  // unchanged because the hash and the letter r are not hex digits. The empty test is needed
  // because all_of is true for an empty range and would turn an empty value into a lone hash.
  if (!value.empty() && std::all_of(value.begin(), value.end(), is_hex_digit)) return "#" + std::string(value);
  return std::string(value);
}

// Only children are tested for being elements; the given node is taken as one, so the caller has
// to pass an element. Groups and links are opened and give no entry themselves, and an empty group
// adds nothing.
void wexo_leaf_elements(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->tag == "g" || n->tag == "a") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
        if (it->type == NodeType::element) stack.push_back(&*it);
      }
      continue;
    }
    out.push_back(n->id);
  }
}

bool wexo_gradient_spec_from_args(std::optional<std::string_view> kind, std::optional<std::string_view> spread,
                                  const std::vector<WexoGradientStopArgs>& stops,
                                  const std::optional<WexoGradientParams>& params, double angle,
                                  svgscene::GradientSpec* out) {
  svgscene::GradientSpec spec;
  // A missing kind compares unequal to each of the words, so it ends as linear, just like an
  // unknown one.
  spec.kind = kind == "radial"    ? svgscene::GradientKind::radial
              : kind == "sweep"   ? svgscene::GradientKind::sweep
              : kind == "conical" ? svgscene::GradientKind::conical
                                  : svgscene::GradientKind::linear;
  spec.angle = angle;
  if (params) {
    spec.start_radius = params->start_radius;
    spec.end_radius = params->end_radius;
    spec.focus_offset = params->focus_offset;
  }
  // Other words, and a missing one, leave the spread method that GradientSpec starts with.
  if (spread == "reflect" || spread == "repeat") spec.spread_method = std::string(*spread);
  for (const WexoGradientStopArgs& stop : stops) {
    // A stop may come without any of its values: it then sits at offset 0, is black and fully
    // opaque.
    spec.stops.push_back({stop.offset.value_or(0), stop.color.value_or("#000000"), stop.opacity.value_or(1)});
  }
  // One stop makes no gradient. The record is built in a local and moved out only after this test,
  // so on failure the caller's spec keeps its contents.
  if (spec.stops.size() < 2) return false;
  *out = std::move(spec);
  return true;
}

std::string WexoGradientDescription::json() const {
  nlohmann::ordered_json out;
  out["target"] = target;
  out["type"] = type;
  out["spreadMethod"] = spread_method;
  out["stops"] = nlohmann::ordered_json::array();
  for (const svgscene::ColorStop& stop : stops) {
    out["stops"].push_back({{"offset", stop.offset}, {"color", stop.color}, {"opacity", stop.opacity}});
  }
  // The optional keys appear only when they have a value, so a reader can tell a missing angle
  // from an angle of 0.
  if (angle) out["angle"] = *angle;
  if (start_radius) out["startRadius"] = *start_radius;
  if (end_radius) out["endRadius"] = *end_radius;
  if (focus_offset) out["focusOffset"] = *focus_offset;
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

svgscene::Scene* VectorPaint::master() const { return session_.masterScene(); }

std::vector<std::uint64_t> VectorPaint::resolve(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return {};
  // The answer can be shorter than nids, or empty, so callers test it before they begin a
  // transaction. A missing master gives the same empty answer.
  return wexo_node_ids_for_nids(*master(), nids);
}

std::vector<std::uint64_t> VectorPaint::resolveClosingPreview(const std::vector<std::string>& nids) {
  // The preview has to end before the names are resolved: the ids must belong to the tree the
  // command is about to change, not to the one with the preview's edits.
  session_.transforms().closePreview();
  return resolve(nids);
}

bool VectorPaint::setColor(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                           std::optional<std::string_view> value) {
  if (!value || !target) return false;
  const std::string side(*target);
  // The undo label is built from the normalised target, while the pair keeps the word as given;
  // setColors normalises it again.
  return setColors(nids, {{side, std::string(*value)}},
                   svgscene::attr_undo_label(svgscene::paint_target_name(paint_target(side))));
}

// Takes ids the caller has already resolved in the master and so saves a second lookup. setColors
// decides whether it can use them.
bool VectorPaint::setColor(const std::vector<std::string>& nids, const std::vector<std::uint64_t>& master_ids,
                           std::optional<std::string_view> target, std::optional<std::string_view> value) {
  if (!value || !target) return false;
  const std::string side(*target);
  return setColors(nids, {{side, std::string(*value)}},
                   svgscene::attr_undo_label(svgscene::paint_target_name(paint_target(side))), &master_ids);
}

bool VectorPaint::setColors(const std::vector<std::string>& nids,
                            const std::vector<std::pair<std::string, std::string>>& paints, std::string label) {
  return setColors(nids, paints, std::move(label), nullptr);
}

bool VectorPaint::setColors(const std::vector<std::string>& nids,
                            const std::vector<std::pair<std::string, std::string>>& paints, std::string label,
                            const std::vector<std::uint64_t>* master_ids) {
  if (paints.empty() || master() == nullptr) return false;
  // The master's own resolution also says whether the master holds any of
  // them; while no preview is open it is the one the change uses.
  std::vector<std::uint64_t> ids;
  // Equal lengths are taken to mean that the ids pair up with the names; otherwise they are
  // ignored and the names resolved here. A 0 stands for a name without a node: {12, 0, 15} becomes
  // {12, 15}.
  if (master_ids != nullptr && master_ids->size() == nids.size()) {
    ids = *master_ids;
    std::erase(ids, 0);
  } else {
    ids = wexo_node_ids_for_nids(*master(), nids);
  }
  // When the master holds none of the elements, they may belong to a text scene of the session.
  // The choice is for the whole call: as soon as one is found in the master, only the master is
  // changed.
  svgscene::Scene* scene = ids.empty() ? session_.wexoTextSceneForNids(nids) : master();
  if (scene == nullptr) return false;
  return wexo_guarded(false, [&] {
    // The ids so far were taken while the preview was open, those handed in by the caller
    // included, so they are resolved again once it is closed. For a text scene ids is still empty
    // here and is filled for the first time.
    if (scene == master() && session_.transforms().hasPreview()) {
      session_.transforms().closePreview();
      ids = wexo_node_ids_for_nids(*scene, nids);
    } else if (scene != master()) {
      ids = wexo_node_ids_for_nids(*scene, nids);
    }
    // Tested again because resolving anew after the choice of scene can leave nothing.
    if (ids.empty()) return false;
    std::vector<std::pair<PaintTarget, std::string>> sides;
    bool fill = false;
    for (const auto& [target, value] : paints) {
      sides.emplace_back(paint_target(target), value);
      fill = fill || sides.back().first == PaintTarget::fill;
    }
    std::vector<std::uint64_t> texts;
    // Only a fill touches the character styles. A change of the stroke alone leaves texts empty,
    // and the hook then stays empty too.
    if (fill) {
      for (const std::uint64_t id : ids) {
        const Node* node = scene->find(id);
        if (node && svgscene::local_name(node->tag) == "text") texts.push_back(id);
      }
    }
    std::function<void(svgscene::Transaction&)> hook;
    if (!texts.empty()) {
      // Characters with a fill of their own would keep it over the new fill of the whole text, so
      // those styles are removed. It happens inside the transaction of set_colors, so one undo
      // brings back both. The hook holds references to locals and must not outlive this call.
      hook = [&](svgscene::Transaction& tx) { wexo_strip_text_charstyles(*scene, tx, texts, {"fill", "fsw"}); };
    }
    svgscene::SwatchContext context;
    const svgscene::ColorResult result = svgscene::set_colors(*scene, ids, sides, std::move(label), context, hook);
    // A colour equal to the present one can succeed without a change, and that answers false as
    // well.
    return result.ok && result.changed;
  });
}

bool VectorPaint::setGradientStopColor(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                       std::int64_t stop_index, std::optional<std::string_view> value) {
  if (!value || !target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolveClosingPreview(nids);
    if (ids.empty()) return false;
    // Clamped before the cast because the engine takes an int: 5000000000 becomes 1073741824 and
    // does not wrap to some other stop, and anything below -1 becomes -1.
    const int index = static_cast<int>(std::clamp<std::int64_t>(stop_index, -1, 1 << 30));
    return svgscene::set_gradient_stop_color(*master(), ids, paint_target(*target), index, *value);
  });
}

bool VectorPaint::setGradientStopColorPreview(const std::vector<std::string>& nids,
                                              std::optional<std::string_view> target, std::int64_t stop_index,
                                              std::optional<std::string_view> value) {
  if (!value || !target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolveClosingPreview(nids);
    if (ids.empty()) return false;
    // Unlike wexo_preview_color this puts a hash before anything that lacks one, so the value has
    // to be hex digits, with or without the hash.
    const std::string colour = value->substr(0, 1) == "#" ? std::string(*value) : "#" + std::string(*value);
    const PaintTarget side = paint_target(*target);
    // The elements whose paint may name a gradient. Groups are replaced by the elements inside
    // them at any depth, in document order; a line named directly is left out for the fill.
    std::vector<std::uint64_t> carriers;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      if (node == nullptr || node->type != NodeType::element) continue;
      if (svgscene::local_name(node->tag) == "g") {
        std::vector<const Node*> stack;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
        while (!stack.empty()) {
          const Node* n = stack.back();
          stack.pop_back();
          if (n->type != NodeType::element) continue;
          carriers.push_back(n->id);
          if (svgscene::local_name(n->tag) == "g") {
            // The entry was added before the tag was tested, so a nested group takes itself out
            // again and puts its children on the stack instead.
            carriers.pop_back();
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
          }
        }
        continue;
      }
      if (side == PaintTarget::fill && is_line(*node)) continue;
      carriers.push_back(id);
    }
    if (carriers.empty()) return false;
    svgscene::Transaction tx = master()->begin(std::string(kStopPreview), true);
    // Shapes can share one gradient. Its id is noted here so that the gradient is recoloured once,
    // however many of the carriers refer to it.
    std::unordered_set<std::uint64_t> done;
    bool set = false;
    for (const std::uint64_t id : carriers) {
      const Node* node = master()->find(id);
      if (node == nullptr) continue;
      const std::string ref = url_reference(node->attr(paint_name(side)));
      // A plain colour or a missing paint names no gradient, and the element is passed over; the
      // others still get their preview.
      if (ref.empty()) continue;
      const Node* gradient = svgscene::find_element_by_id(master()->root, ref);
      if (gradient == nullptr || !done.insert(gradient->id).second) continue;
      std::vector<std::uint64_t> stops;
      // Only direct stop children count. A gradient without stops of its own is skipped by the
      // test that follows, which also keeps the clamp below valid, since its upper bound would be
      // -1.
      for (const Node& child : gradient->children) {
        if (child.type == NodeType::element && svgscene::local_name(child.tag) == "stop") stops.push_back(child.id);
      }
      if (stops.empty()) continue;
      // An index outside the range falls on the nearest end: with three stops 7 becomes 2 and -1
      // becomes 0.
      const std::size_t at = static_cast<std::size_t>(
          std::clamp<std::int64_t>(stop_index, 0, static_cast<std::int64_t>(stops.size()) - 1));
      tx.set_attr(stops[at], "stop-color", colour);
      set = true;
    }
    // No carrier led to a gradient with stops, so the transaction is undone and no empty preview
    // is kept.
    if (!set) {
      tx.rollback();
      return false;
    }
    // The transaction is handed over still open. It lives on with the transforms until
    // closePreview ends it or commitPreview makes it an undo step.
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

bool VectorPaint::switchPaint(const std::vector<std::string>& nids) {
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // Also covers a missing master, for which resolve answers an empty list, so the master can be
    // dereferenced below.
    if (ids.empty()) return false;
    svgscene::Transaction tx = master()->begin("Switch fill and stroke");
    bool switched = false;
    for (const std::uint64_t leaf : leaves_of(*master(), ids)) {
      const Node* node = master()->find(leaf);
      if (node == nullptr) continue;
      // All four values are copied out before the first write; otherwise the second half of the
      // swap would read what the first half had just written.
      const auto fill = present(*node, "fill");
      const auto stroke = present(*node, "stroke");
      // An element with neither paint of its own is left alone and does not get both defaults
      // written into it.
      if (!fill && !stroke) continue;
      const auto fill_opacity = present(*node, "fill-opacity");
      const auto stroke_opacity = present(*node, "stroke-opacity");
      // A missing paint counts as what SVG draws for it: no stroke, and a black fill. A shape with
      // only a red fill ends with fill none and a red stroke; one with only a blue stroke ends
      // with a blue fill and a black stroke.
      svgscene::set_text_attr(tx, leaf, "fill", stroke.value_or("none"));
      svgscene::set_text_attr(tx, leaf, "stroke", fill.value_or("#000000"));
      // Each opacity travels with its paint. A missing one is passed on as missing, so no opacity
      // of the earlier paint stays behind on the other side.
      svgscene::set_text_attr(tx, leaf, "fill-opacity", stroke_opacity);
      svgscene::set_text_attr(tx, leaf, "stroke-opacity", fill_opacity);
      // The swatch attributes belonged to the paints before the swap, so both are cleared and
      // neither side keeps the link of the other.
      tx.set_attr(leaf, "se:fill-swatch", std::nullopt);
      tx.set_attr(leaf, "se:stroke-swatch", std::nullopt);
      switched = true;
    }
    if (!switched) {
      tx.rollback();
      return false;
    }
    return commit_with_selection(*master(), tx, ids);
  });
}

bool VectorPaint::eyedropperApply(std::optional<std::string_view> source_nid, const std::vector<std::string>& nids) {
  if (!source_nid || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::uint64_t source_id = wexo_node_id_for_nid(master()->root, *source_nid);
    const Node* source = source_id ? master()->find(source_id) : nullptr;
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (source == nullptr || ids.empty()) return false;
    // One row for each copied property: its name, whether the options ask for it, and the source's
    // value.
    struct Property {
      const char* name;
      bool on;
      std::optional<std::string> value;
    };
    const EyedropperOptions& o = eyedropper_;
    // The values are read once, before the transaction, so a source that is also among the targets
    // is not read after it has been changed. Fill and stroke fall back to the SVG defaults and are
    // thus copied even when the source does not set them; the other rows stay empty then and leave
    // the target's value as it is. The stroke width has an option of its own.
    std::vector<Property> properties = {
        {"fill", o.fill, present(*source, "fill").value_or("#000000")},
        {"fill-opacity", o.fill, present(*source, "fill-opacity")},
        {"stroke", o.stroke, present(*source, "stroke").value_or("none")},
        {"stroke-opacity", o.stroke, present(*source, "stroke-opacity")},
        {"stroke-width", o.stroke_weight, present(*source, "stroke-width")},
        {"stroke-dasharray", o.stroke, present(*source, "stroke-dasharray")},
        {"stroke-linecap", o.stroke, present(*source, "stroke-linecap")},
        {"stroke-linejoin", o.stroke, present(*source, "stroke-linejoin")},
    };
    const std::optional<std::string> opacity = present(*source, "opacity");
    svgscene::Transaction tx = master()->begin("Eyedropper");
    for (const std::uint64_t id : ids) {
      const Node* target = master()->find(id);
      if (target == nullptr) continue;
      std::vector<std::uint64_t> leaves;
      collect_leaves(*target, leaves);
      for (const std::uint64_t leaf : leaves) {
        const Node* node = master()->find(leaf);
        if (node == nullptr) continue;
        const bool line = is_line(*node);
        for (const Property& p : properties) {
          // Skips rows switched off, rows the source has no value for, and the fill of a line.
          if (!p.on || !p.value || (line && std::string_view(p.name) == "fill")) continue;
          svgscene::set_text_attr(tx, leaf, p.name, *p.value);
        }
      }
      // Opacity goes on the named element and not on its leaves. On a group it then acts on the
      // whole; 0.5 on each of two overlapping shapes would let one show through the other.
      if (o.opacity && opacity) svgscene::set_text_attr(tx, id, "opacity", *opacity);
    }
    return commit_with_selection(*master(), tx, ids);
  });
}

bool VectorPaint::eyedropperApplyBackgroundFill(std::optional<std::string_view> colour,
                                                const std::vector<std::string>& nids) {
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // Without a colour the background counts as white.
    const std::string fill = colour ? std::string(*colour) : std::string("#ffffff");
    svgscene::Transaction tx = master()->begin("Eyedropper");
    for (const std::uint64_t leaf : leaves_of(*master(), ids)) {
      const Node* node = master()->find(leaf);
      if (node == nullptr) continue;
      // The background is taken as a filled area without an outline: its colour becomes the fill,
      // and the stroke is removed. With both options off nothing is written, and the commit helper
      // rolls back and answers false.
      if (eyedropper_.fill && !is_line(*node)) svgscene::set_text_attr(tx, leaf, "fill", fill);
      if (eyedropper_.stroke) svgscene::set_text_attr(tx, leaf, "stroke", "none");
    }
    return commit_with_selection(*master(), tx, ids);
  });
}

bool VectorPaint::setNonScalingStroke(const std::vector<std::string>& nids, bool on) {
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // Switching off needs at least one element that has the attribute. Without this test "none"
    // would be written to elements that never had it, and an undo step recorded for no visible
    // change.
    if (!on && std::none_of(ids.begin(), ids.end(), [&](std::uint64_t id) {
          const Node* node = master()->find(id);
          return node != nullptr && !node->attr("vector-effect").empty();
        })) {
      return false;
    }
    svgscene::Transaction tx = master()->begin(svgscene::attr_undo_label("vector-effect"));
    // Switching off writes an explicit "none" and does not remove the attribute. It goes to each
    // named element, including those that had no such attribute before.
    for (const std::uint64_t id : ids) tx.set_attr(id, "vector-effect", on ? "non-scaling-stroke" : "none");
    return commit_with_selection(*master(), tx, ids);
  });
}

bool VectorPaint::setGradient(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                              std::optional<std::string_view> kind, double angle,
                              std::optional<std::string_view> spread, const std::vector<WexoGradientStopArgs>& stops,
                              const std::optional<WexoGradientParams>& params) {
  if (!target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    svgscene::GradientSpec spec;
    // The stops are checked before an id is drawn or the tree touched, so a gradient with fewer
    // than two stops changes nothing.
    if (!wexo_gradient_spec_from_args(kind, spread, stops, params, angle, &spec)) return false;
    // The id under which the new gradient is stored, drawn from the master's allocator so that it
    // does not meet one in use.
    const std::string id = svgscene::IdAllocator(*master()).next();
    return svgscene::set_gradient(*master(), ids, paint_target(*target), spec, id).ok;
  });
}

bool VectorPaint::setGradientPreview(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                     std::optional<std::string_view> kind, double angle,
                                     std::optional<std::string_view> spread,
                                     const std::vector<WexoGradientStopArgs>& stops,
                                     const std::optional<WexoGradientParams>& params) {
  if (!target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    // Each step of a drag in the gradient panel comes through here: the preview of the step before
    // is closed first, so steps do not pile up on one another.
    const std::vector<std::uint64_t> ids = resolveClosingPreview(nids);
    if (ids.empty()) return false;
    svgscene::GradientSpec spec;
    if (!wexo_gradient_spec_from_args(kind, spread, stops, params, angle, &spec)) return false;
    const std::string id = svgscene::IdAllocator(*master()).next();
    svgscene::Transaction tx = master()->begin(std::string(kGradientPreview), true);
    if (!svgscene::set_gradient_preview(*master(), tx, ids, paint_target(*target), spec, id).ok) {
      // A failed preview has to end its transaction here, as nobody else would hold it.
      tx.rollback();
      return false;
    }
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

int VectorPaint::commitGradientPreview(std::optional<std::string_view> target) {
  // Another kind of preview committed under a fill label would record a
  // change the user never confirmed.
  if (master() == nullptr || session_.transforms().previewLabel() != kGradientPreview) return 0;
  // The side only chooses the undo label; what is committed is the preview as it stands. A missing
  // target counts as fill.
  const PaintTarget side = paint_target(target.value_or("fill"));
  return wexo_guarded(0,
                      [&] { return session_.transforms().commitPreview(svgscene::attr_undo_label(paint_name(side))); });
}

std::optional<WexoGradientDescription> VectorPaint::gradient(const std::vector<std::string>& nids,
                                                             std::optional<std::string_view> target) const {
  if (!target || master() == nullptr) return std::nullopt;
  const std::vector<std::uint64_t> ids = resolve(nids);
  if (ids.empty()) return std::nullopt;
  // Only the first resolved element is described, even when the others have different gradients.
  // Nothing is closed beforehand, so an open preview is read as part of the tree.
  const svgscene::GradientInfo info = svgscene::gradient_info(*master(), ids.front(), paint_target(*target));
  if (!info.found) return std::nullopt;
  WexoGradientDescription d;
  // The caller's word is given back as it came, while the lookup used its normalised form.
  d.target = std::string(*target);
  switch (info.kind) {
    case svgscene::GradientKind::radial: d.type = "radial"; break;
    case svgscene::GradientKind::sweep: d.type = "sweep"; break;
    case svgscene::GradientKind::conical: d.type = "conical"; break;
    default: d.type = "linear"; break;
  }
  d.spread_method = info.spread_method;
  d.stops = info.stops;
  // A radial gradient has no direction, so its angle stays unset and json() leaves the key out;
  // the radii and the focus offset are likewise given for conical gradients only.
  if (info.kind != svgscene::GradientKind::radial) d.angle = info.angle;
  if (info.kind == svgscene::GradientKind::conical) {
    d.start_radius = info.start_radius;
    d.end_radius = info.end_radius;
    d.focus_offset = info.focus_offset;
  }
  return d;
}

bool VectorPaint::setColorPreview(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                  std::optional<std::string_view> value) {
  if (!value || !target || master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolveClosingPreview(nids);
    if (ids.empty()) return false;
    const PaintTarget side = paint_target(*target);
    const std::string colour = wexo_preview_color(*value);
    std::vector<std::uint64_t> painted;
    for (const std::uint64_t id : ids) {
      // Groups are resolved to their parts before the transaction begins, so the walk is over when
      // the first attribute is written.
      if (const Node* node = master()->find(id)) preview_paint_targets(*node, side == PaintTarget::fill, painted);
    }
    svgscene::Transaction tx = master()->begin(std::string(kPaintPreview), true);
    for (const std::uint64_t id : painted) tx.set_attr(id, paint_name(side), colour);
    // Kept even when no element took the paint, as with a fill preview on a single line; the
    // answer is true then too.
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

bool VectorPaint::setTextAttrPreview(const std::vector<std::string>& nids, std::optional<std::string_view> attr,
                                     std::optional<std::string_view> value, bool text_only) {
  if (master() == nullptr || !attr || attr->empty() || !value) return false;
  return wexo_guarded(false, [&] {
    session_.transforms().closePreview();
    const WexoTextTargets targets = wexo_split_text_targets(*master(), nids);
    // At least one of the names has to be a text, even when text_only is false and the attribute
    // goes to all of them.
    if (!targets.any_text()) return false;
    svgscene::Transaction tx = master()->begin(std::string(kFontPreview), true);
    // text_only leaves out the elements that are not texts. Both lists are members of targets, so
    // the loop runs over the chosen one without a copy.
    for (const std::uint64_t id : text_only ? targets.text_ids : targets.all_ids) {
      if (master()->find(id)) svgscene::set_text_attr(tx, id, *attr, *value);
    }
    // An attribute that alters the size of letters moves the lines, so the texts are laid out
    // again. This is done in the same transaction, so that closing the preview takes back the
    // layout along with the attribute. Without any change the layout still fits.
    if (!tx.changes.changes.empty() && wexo_is_text_metric_attr(*attr)) {
      wexo_relayout_texts(*master(), tx, targets.text_ids);
    }
    session_.transforms().keepPreview(std::move(tx));
    return true;
  });
}

// Closes whichever preview is open, not just one of paint, since all of them are kept in the same
// place. Without a call to this or to another command that closes it, the preview stays in the
// tree.
void VectorPaint::clearPreview() { session_.transforms().closePreview(); }

}  // namespace skiabridge
