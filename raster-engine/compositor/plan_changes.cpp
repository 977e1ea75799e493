// What a change of layer properties did to the composite: two frames' plans
// of the layer tree side by side. Every layer only ever changes pixels inside
// its plan bounds (a clipped layer inside its base's), so a layer drawn
// differently damages its old and its new bounds and nothing else.

#include <algorithm>
#include <set>

#include "raster-engine/compositor/compositor_records.h"

namespace photodoc {

namespace {

// Everything about a node that its drawing reads, except its children and
// its planes preview.
bool draws_alike(const PlanNode& a, const PlanNode& b) {
  return a.layer_id == b.layer_id && a.drawable_serial == b.drawable_serial && a.kind == b.kind &&
         a.mode == b.mode && a.opacity == b.opacity && a.fill_opacity == b.fill_opacity && a.clipped == b.clipped &&
         a.blend_if_on == b.blend_if_on && (!a.blend_if_on || a.blend_if == b.blend_if) &&
         a.bounds == b.bounds && a.pixels == b.pixels && a.pixel_stride == b.pixel_stride &&
         a.planes == b.planes &&
         a.image_rect == b.image_rect && a.fill == b.fill && a.fill_color == b.fill_color &&
         a.mask == b.mask && a.mask_bounds == b.mask_bounds && a.mask_default == b.mask_default &&
         a.mask_plane == b.mask_plane && a.vector_mask == b.vector_mask && a.corner == b.corner &&
         a.corner_rect == b.corner_rect && a.filter == b.filter && a.planes_filter == b.planes_filter &&
         a.backdrop_ids == b.backdrop_ids && a.planes_format.channel_mask == b.planes_format.channel_mask &&
         a.children_direct == b.children_direct && a.preview_serial == b.preview_serial &&
         a.styles_serial == b.styles_serial;
}

// The planes preview draws each pixel of its rectangle from its image alone,
// and nothing else reads it.
bool previews_alike(const PlanNode& a, const PlanNode& b) {
  return a.preview_image == b.preview_image && a.preview_rect == b.preview_rect &&
         a.preview_nearest == b.preview_nearest;
}

class PlanDiff {
 public:
  explicit PlanDiff(std::vector<IRect>* damage) : damage_(damage) {}

  void lists(const std::vector<PlanItem>& before, const std::vector<PlanItem>& after) {
    std::set<std::uint64_t> ids_before, ids_after;
    for (const PlanItem& item : before) ids_before.insert(item.base.layer_id);
    for (const PlanItem& item : after) ids_after.insert(item.base.layer_id);
    // Layers in both lists must keep their order (hiding and showing only
    // take items out or put them in); anything else redoes the whole list.
    std::vector<std::uint64_t> kept_before, kept_after;
    for (const PlanItem& item : before) {
      if (ids_after.count(item.base.layer_id)) kept_before.push_back(item.base.layer_id);
    }
    for (const PlanItem& item : after) {
      if (ids_before.count(item.base.layer_id)) kept_after.push_back(item.base.layer_id);
    }
    if (kept_before != kept_after || ids_before.size() != before.size() ||
        ids_after.size() != after.size()) {
      for (const PlanItem& item : before) add(item.base.bounds);
      for (const PlanItem& item : after) add(item.base.bounds);
      return;
    }
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
      if (i < before.size() && j < after.size() &&
          before[i].base.layer_id == after[j].base.layer_id) {
        items(before[i++], after[j++]);
      } else if (i < before.size() && !ids_after.count(before[i].base.layer_id)) {
        add(before[i++].base.bounds);
      } else if (j < after.size()) {
        add(after[j++].base.bounds);
      } else {
        add(before[i++].base.bounds);
      }
    }
  }

 private:
  void items(const PlanItem& a, const PlanItem& b) {
    bool same_clipping = a.base_picture == b.base_picture && a.clipped.size() == b.clipped.size();
    for (std::size_t k = 0; same_clipping && k < a.clipped.size(); ++k) {
      same_clipping = a.clipped[k].layer_id == b.clipped[k].layer_id;
    }
    if (!same_clipping) {
      // Clipped layers draw only inside their base.
      add(unite(a.base.bounds, b.base.bounds));
      return;
    }
    nodes(a.base, b.base);
    for (std::size_t k = 0; k < a.clipped.size(); ++k) nodes(a.clipped[k], b.clipped[k]);
  }

  void nodes(const PlanNode& a, const PlanNode& b) {
    if (!draws_alike(a, b)) {
      add(unite(a.bounds, b.bounds));
      return;
    }
    if (!previews_alike(a, b)) add(unite(a.preview_rect, b.preview_rect));
    if (!a.children.empty()) lists(a.children, b.children);
  }

  void add(const IRect& r) {
    if (!r.empty()) damage_->push_back(r);
  }

  std::vector<IRect>* damage_;
};

}  // namespace

void add_plan_changes(const std::vector<PlanItem>& before, const std::vector<PlanItem>& after,
                      std::vector<IRect>* damage) {
  PlanDiff(damage).lists(before, after);
}

}  // namespace photodoc
