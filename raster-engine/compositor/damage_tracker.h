#pragma once

// What of a compositor's document-sized composite must be made again before
// a frame shows it. Change notifications add to it between frames; a frame
// resolves the layers changed whole (their area is read from the document),
// compares its plan of the layer tree when properties changed, composites
// the damage, then runs the display stage over what was composited.
// Rectangles are in document pixels and clipped to the composite.

#include <cstdint>
#include <vector>

#include "raster-engine/compositor/tile_damage.h"
#include "raster-engine/document/irect.h"

namespace photodoc {

class DamageTracker {
 public:
  // A composite of a new size: damage measured at the old size would reach
  // past the new one, so it is dropped and everything is damaged.
  void resize(std::int32_t width, std::int32_t height);
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  void add(const IRect& rect) { composite_.add(rect, width_, height_); }
  void add_all() { composite_.add_all(width_, height_); }
  void add(const TileDamage& damage) { composite_.add(damage); }
  // Nothing composited is kept any more (memory pressure): everything is
  // damaged and nothing waits for the display stage.
  void add_all_and_forget_display();

  // A layer changed without a rectangle: where it draws is known only at
  // the next frame, which takes the list.
  void add_whole_layer(std::uint64_t layer_id) { whole_layers_.push_back(layer_id); }
  std::vector<std::uint64_t> take_whole_layers();

  // Layer properties changed without saying which: the next frame compares
  // its plan of the layer tree with the last one, and hands the places where
  // they draw differently to `add_plan_changes`, which ends the check.
  void check_plan() { plan_check_ = true; }
  bool plan_check_pending() const { return plan_check_; }
  void add_plan_changes(const std::vector<IRect>& changes);

  // Nothing needs compositing: a frame shows the composite it has.
  bool clean() const { return composite_.empty() && !plan_check_ && whole_layers_.empty(); }
  const TileDamage& composite() const { return composite_; }
  // The damage was composited; it goes on to the display stage unless the
  // stage ran as the bands were made.
  void composited(bool display_stage_ran);

  // What the display stage has still to convert; empty afterwards.
  TileDamage take_display();

 private:
  std::int32_t width_ = 0, height_ = 0;
  TileDamage composite_;
  TileDamage display_;
  std::vector<std::uint64_t> whole_layers_;
  bool plan_check_ = false;
};

}  // namespace photodoc
