/*
 * Copies an engine layer row into the interface's record, renumbering the kind, resolving the
 * blend key and turning edge bounds into origin and size.
 */
#include "SkiaBridge/values/WexoDivuzLayerInfo.h"

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/layer.h"

namespace skiabridge {

WexoDivuzLayerInfo WexoDivuzLayerInfo::fromInfo(const photodoc::LayerInfo& info) {
  WexoDivuzLayerInfo out;
  out.layerId = info.id;
  out.parentId = info.parent_id;
  out.index = info.index;
  out.name = info.name;
  // Shifted by one to free 0 for unknown kinds: engine kind 0 becomes 1, 3 becomes 4, and 7
  // becomes 0.
  out.kind = info.kind >= 0 && info.kind <= 3 ? info.kind + 1 : 0;
  out.visible = info.visible;
  out.effectivelyVisible = info.effectively_visible;
  out.locked = info.locked;
  out.opacity = info.opacity;
  // The flag counts for groups alone; other layers keep their own blend key even when pass_through
  // is set.
  bool groupPassesThrough = info.kind == photodoc::kGroupLayer && info.pass_through;
  out.blendKey = std::string(photodoc::layer_blend_entry(groupPassesThrough ? 27 : info.blend).key);
  out.clipToBelow = info.clip_to_below;
  out.hasMask = info.has_mask;
  out.maskEnabled = info.mask_enabled;
  out.maskLinked = info.mask_linked;
  out.hasVectorMask = info.has_vector_mask;
  out.vectorMaskEnabled = info.vector_mask_enabled;
  out.vectorMaskPathId = info.vector_mask_path_id;
  out.isBackground = info.is_background;
  out.groupOpen = info.group_open;
  out.passThrough = info.pass_through;
  out.depth = info.depth;
  out.isActive = info.is_active;
  out.x = info.bounds.left;
  out.y = info.bounds.top;
  // Converting before subtracting makes this a double difference, so edges far apart cannot
  // overflow an integer.
  out.width = static_cast<double>(info.bounds.right) - info.bounds.left;
  out.height = static_cast<double>(info.bounds.bottom) - info.bounds.top;
  out.sourceName = info.source_name;
  out.smartKind = info.smart_kind;
  out.linkedTempPath = info.linked_temp_path;
  out.sourcePath = info.source_path;
  // Derived from the source path alone, whatever smartKind says.
  out.isLinked = !info.source_path.empty();
  return out;
}

}  // namespace skiabridge
