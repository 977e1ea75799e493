/*
 * Copies a smart object layer's source and placement into value snapshots and writes one back,
 * `after` on apply and `before` on unapply. Both snapshots stay in the record unchanged, so either
 * direction can be repeated. The layer is looked up by id on each call, so no pointer to it is
 * held between calls.
 */
#include "raster-engine/history/smart_object_source_change.h"

#include "raster-engine/history/layer_lookup.h"

namespace photodoc {

namespace {

// On a null result apply and unapply leave the document as it is.
SmartObjectLayer* find_smart_object(DivuzDocument& document, std::uint64_t layer_id) {
  return find_layer_of_kind<SmartObjectLayer>(document, layer_id, kSmartObjectLayer);
}

}  // namespace

// The initialisers are positional and must follow the member order of SmartObjectSource, where
// source_path_from_file comes last.
SmartObjectSource smart_object_source_of(const SmartObjectLayer& layer) {
  return {layer.source_bytes,      layer.source_name,      layer.source_path,
          layer.source_kind,       layer.placement_matrix, layer.placement_bounds,
          layer.source_path_from_file};
}

void apply_smart_object_source(const SmartObjectSource& source, SmartObjectLayer& layer) {
  layer.source_bytes = source.source_bytes;
  layer.source_name = source.source_name;
  layer.source_path = source.source_path;
  layer.source_path_from_file = source.source_path_from_file;
  layer.source_kind = source.source_kind;
  layer.placement_matrix = source.placement_matrix;
  layer.placement_bounds = source.placement_bounds;
}

void SmartObjectSourceChange::apply(DivuzDocument& document) {
  if (SmartObjectLayer* layer = find_smart_object(document, layer_id)) apply_smart_object_source(after, *layer);
}

void SmartObjectSourceChange::unapply(DivuzDocument& document) {
  if (SmartObjectLayer* layer = find_smart_object(document, layer_id)) apply_smart_object_source(before, *layer);
}

std::uint64_t SmartObjectSourceChange::payload_bytes() const {
  return sizeof(SmartObjectSourceChange) + before.source_bytes.size() + after.source_bytes.size();
}

void SmartObjectSourceChange::dirty_rects(DirtyList& out) const {
  out.push_back({layer_id, unite(before.placement_bounds, after.placement_bounds)});
}

}  // namespace photodoc
