/*
 * Redoes or undoes a group's pass-through flag by finding the group through its id each time, so
 * no pointer to a layer is kept between calls.
 */
#include "raster-engine/layers/pass_through_change.h"

#include "raster-engine/history/layer_lookup.h"

namespace photodoc::layer_ops {

namespace {

void set_flag(DivuzDocument& document, std::uint64_t id, bool value) {
  if (auto* group = find_layer_of_kind<GroupLayer>(document, id, kGroupLayer)) group->passThrough = value;
}

}  // namespace

void PassThroughChange::apply(DivuzDocument& document) { set_flag(document, group_id, after); }

void PassThroughChange::unapply(DivuzDocument& document) { set_flag(document, group_id, before); }

}  // namespace photodoc::layer_ops
