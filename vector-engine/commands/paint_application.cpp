#include "vector-engine/commands/paint_application.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/effects/pattern_fills.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/attribute_labels.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/style_declarations.h"

namespace svgscene {

namespace {

std::string_view link_name(PaintTarget target) {
  return target == PaintTarget::stroke ? "se:stroke-swatch" : "se:fill-swatch";
}

// The selected element, or for a group every non-group element at any depth
// below it, but not the children of those.
void clear_links(Transaction& tx, const Node& node, std::string_view link) {
  if (ascii_lower(local_name(node.tag)) != "g") {
    tx.set_attr(node.id, link, std::nullopt);
    return;
  }
  for (const Node& child : node.children) {
    if (child.type == NodeType::element) clear_links(tx, child, link);
  }
}

// Whether the targets are the kept elements themselves, none a group whose
// links would be dropped below it: the usual selection of shapes.
bool paints_itself_only(const Scene& scene, const std::vector<std::uint64_t>& kept,
                        const std::vector<std::uint64_t>& targets) {
  if (kept != targets) return false;
  for (std::uint64_t id : kept) {
    const Node* node = scene.find(id);
    if (node == nullptr || ascii_lower(local_name(node->tag)) == "g") return false;
  }
  return true;
}

// Paints the targets and drops the kept elements' links: the common start
// of both commands.
void paint_and_unlink(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                      const std::vector<std::uint64_t>& targets, PaintTarget target, std::string_view paint) {
  const std::string_view attribute = paint_target_name(target);
  if (paints_itself_only(scene, kept, targets)) {
    // Each element painted and unlinked in one visit: per element the
    // changes are those of the two passes below, and no change touches
    // another element. The styles are read first, on the pool: painting
    // does not change them.
    std::vector<std::optional<std::optional<std::string>>> styles(kept.size());
    scene.find(kept.front());  // the look-up built here, only read in the bands
    const Scene& reader = scene;
    platform::parallel_bands(static_cast<int>(kept.size()), 1024, 0, [&](int first, int last) {
      for (int i = first; i < last; ++i) {
        if (const Node* node = reader.find(kept[static_cast<std::size_t>(i)])) {
          styles[static_cast<std::size_t>(i)] = style_without_property(*node, attribute);
        }
      }
    });
    std::vector<Transaction::AttrSet> sets;
    sets.reserve(kept.size() * 2);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // As set_paint_attr, then the link.
      sets.push_back({kept[i], attribute, paint});
      if (styles[i]) sets.push_back({kept[i], "style", *styles[i]});
      sets.push_back({kept[i], link_name(target), std::nullopt});
    }
    tx.set_attr_each(sets);
    return;
  }
  for (std::uint64_t id : targets) set_paint_attr(tx, scene, id, attribute, paint);
  for (std::uint64_t id : kept) {
    if (const Node* node = scene.find(id)) clear_links(tx, *node, link_name(target));
  }
}

}  // namespace

std::string normalize_paint_value(std::string_view text) {
  if (text == "none" || text == "one") return "none";
  if (text.starts_with("#")) return std::string(text);
  return "#" + std::string(text);
}

ColorResult set_colors(Scene& scene, const std::vector<std::uint64_t>& ids,
                       const std::vector<std::pair<PaintTarget, std::string>>& paints, std::string label,
                       SwatchContext& context, const std::function<void(Transaction&)>& hook) {
  ColorResult result;
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty()) {
    result.error = "empty selection";
    return result;
  }
  Transaction tx = scene.begin(std::move(label));
  for (const auto& [target, colour] : paints) {
    paint_and_unlink(scene, tx, kept, paint_targets(scene, kept, target), target, normalize_paint_value(colour));
  }
  if (hook) hook(tx);
  sync_swatch_links(scene, tx, context, result.created, result.linked);
  tx.set_selection(kept);
  result.ok = true;
  result.changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return result;
}

ColorResult set_color(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                      std::string_view colour, SwatchContext& context, const std::function<void(Transaction&)>& hook) {
  return set_colors(scene, ids, {{target, std::string(colour)}}, attr_undo_label(paint_target_name(target)), context,
                    hook);
}

bool swatch_apply(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target, std::string_view swatch_id,
                  std::string_view hex) {
  const std::vector<std::uint64_t> kept = element_ids(scene, ids);
  if (kept.empty() || swatch_id.empty()) return false;
  const std::string paint = normalize_paint_value(hex);
  const std::string key = normalize_hex_color(hex);
  const std::string_view attribute = paint_target_name(target);
  const std::vector<std::uint64_t> targets = paint_targets(scene, kept, target);
  Transaction tx = scene.begin(attr_undo_label(attribute));
  paint_and_unlink(scene, tx, kept, targets, target, paint);
  for (std::uint64_t id : targets) {
    const Node* node = scene.find(id);
    if (node == nullptr || node->type != NodeType::element) continue;
    const std::string shown = node->attr(attribute);
    bool match = false;
    if (hex == "none" || hex == "one") {
      match = shown == "none";
    } else if (!key.empty()) {
      match = normalize_hex_color(shown) == key;
    } else {
      match = shown == paint;
    }
    if (match) tx.set_attr(id, link_name(target), swatch_id);
  }
  tx.set_selection(kept);
  const bool changed = !tx.changes.changes.empty();
  scene.commit(tx);
  return changed;
}

}  // namespace svgscene
