/*
 * Keeps two tile damages in step: composited() moves the composite damage on to the display damage
 * when its stage has yet to run, and take_display() empties that.
 */
#include "raster-engine/compositor/damage_tracker.h"

#include <utility>

namespace photodoc {

void DamageTracker::resize(std::int32_t width, std::int32_t height) {
  width_ = width;
  height_ = height;
  whole_layers_.clear();
  composite_.clear();
  display_.clear();
  add_all();
}

void DamageTracker::add_all_and_forget_display() {
  display_.clear();
  add_all();
}

std::vector<std::uint64_t> DamageTracker::take_whole_layers() { return std::exchange(whole_layers_, {}); }

void DamageTracker::add_plan_changes(const std::vector<IRect>& changes) {
  for (const IRect& r : changes) add(r);
  plan_check_ = false;
}

void DamageTracker::composited(bool display_stage_ran) {
  // Must come before the clear below, which drops the damage being handed on.
  if (!display_stage_ran) display_.add(composite_);
  composite_.clear();
}

TileDamage DamageTracker::take_display() { return std::exchange(display_, {}); }

}  // namespace photodoc
