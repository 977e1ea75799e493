/*
 * Swaps between plain paths and built brush stroke groups in the scene, one transaction per call.
 * `brush_stroke` builds the group before touching the scene, then inserts it and removes the node
 * it replaces; `remove_brushes` replaces groups with paths along their stored spines. Both set the
 * selection inside the step, before the commit.
 */
#include "vector-engine/commands/brush_strokes.h"

#include <utility>

namespace svgscene {

BrushStrokeResult brush_stroke(Scene& scene, const BrushStrokePlace& place, const ArcSampler& sampler,
                               const ArtBox& box, const BrushDef& def, const IdSource& next_id, bool select,
                               const std::string& label, const BrushStrokeInfo* info, const VelocityProfile* profile,
                               const BrushPaint* paint) {
  BrushStrokeResult result;
  BrushStrokeBuild build = build_brush_stroke(sampler, box, def, next_id, info, profile, paint);
  if (!build.ok) {
    result.error = std::move(build.error);
    return result;
  }
  // A missing parent leaves `error` empty, unlike a refused build.
  if (scene.find(place.parent) == nullptr) return result;
  result.label = label.empty() ? "Brush Stroke" : label;
  Transaction tx = scene.begin(result.label);
  result.node = tx.insert(place.parent, place.index, std::move(build.group));
  if (result.node == 0) return result;
  // Removal comes after insertion because `place.index` counts the replaced node: removing an
  // earlier sibling first would shift the target by one.
  if (place.replaced != 0) tx.remove(place.replaced);
  if (select) tx.set_selection({result.node});
  scene.commit(tx);
  result.ok = true;
  result.stamps = build.stamps;
  return result;
}

RemoveBrushResult remove_brushes(Scene& scene, const std::vector<RemoveBrushItem>& items, const StrokeStyle& paint,
                                 const IdSource& next_id, bool select, const std::string& label) {
  RemoveBrushResult result;
  result.label = label.empty() ? "Remove Brush" : label;
  const ResolvedStroke resolved = pencil_stroke_style(paint);
  Transaction tx = scene.begin(result.label);
  for (const RemoveBrushItem& item : items) {
    if (item.group == 0 || item.info.spine.empty()) continue;
    if (scene.find(item.group) == nullptr) continue;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    // Earlier items of the step may have shifted this group's index.
    if (!scene.find_parent_index(item.group, &parent, &index)) continue;
    // The id comes from the stored info, not from the group node; without one and without an id
    // source it stays empty.
    std::string id = !item.info.id.empty() ? item.info.id : (next_id ? next_id() : std::string());
    Node path = stroke_path_element(std::move(id), item.info.spine, resolved);
    apply_attr_pairs(path, item.extra);
    // The path takes the group's place without moving its siblings.
    const std::uint64_t node = tx.replace(item.group, std::move(path));
    if (node == 0) continue;
    // `nodes` and `spines` grow together, so they match by index, but skipped items mean they need
    // not match `items`.
    result.nodes.push_back(node);
    result.spines.push_back(item.info.spine);
  }
  // The transaction was opened before any item was checked, so it is rolled back when none gave a
  // path.
  if (result.nodes.empty()) {
    tx.rollback();
    return result;
  }
  if (select) tx.set_selection(result.nodes);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
