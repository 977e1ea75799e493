/*
 * Remembers one layer's flag on both sides of an edit and writes the wanted value straight in, so
 * repeating a call in the same direction changes nothing further.
 */
#pragma once

// Undo of the Background flag of one pixel layer.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class BackgroundFlagChange : public RasterChange {
 public:
  BackgroundFlagChange(std::uint64_t layer_id, bool before, bool after)
      : layer_id_(layer_id), before_(before), after_(after) {}
  void apply(DivuzDocument& document) override { set(document, after_); }
  void unapply(DivuzDocument& document) override { set(document, before_); }
  std::uint64_t payload_bytes() const override { return 24; }
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id_, IRect{}}); }
  const char* kind() const override { return "BackgroundFlag"; }

 private:
  void set(DivuzDocument& document, bool value) const {
    // The layer is looked up by id on each call because the record keeps no pointer to it. An id
    // that finds no layer, or one that is not a pixel layer, leaves the document as it is.
    Layer* layer = document.layers.find(layer_id_);
    if (layer != nullptr && layer->is_pixel()) static_cast<PixelLayer*>(layer)->background = value;
  }
  std::uint64_t layer_id_;
  bool before_;
  bool after_;
};

}  // namespace photodoc
