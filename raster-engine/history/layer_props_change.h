#pragma once

// Undo of a change to a layer's properties: name, flags, opacity, blending,
// Blend If, effects, filter effects and the mask and vector-mask settings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/layer.h"
#include "raster-engine/document/layer_style.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// A value snapshot of the properties every layer kind carries. Not part of
// it: the id, the kind, the mask plane and bounds, the mask's default value,
// shapeFill, frameDelay and everything of the layer's subclass.
struct LayerProps {
  std::string name;
  bool visible = true;
  bool locked = false;
  bool clipToBelow = false;
  std::uint8_t opacity = 255;
  std::uint8_t fill = 255;
  LayerBlend blend = kBlendNormal;
  BlendIf blend_if;
  LayerEffects effects;
  std::vector<std::int32_t> order;
  std::vector<FilterEffect> filters;
  bool mask_enabled = true;  // both true for a layer without a mask
  bool mask_linked = true;
  bool has_vector_mask = false;
  std::string vectorMaskPathId;  // empty when there is none
  bool vectorMaskEnabled = true;
};

LayerProps layer_props_of(const Layer& layer);
// Writes the snapshot back; the mask settings only when the layer has a mask.
void apply_layer_props(const LayerProps& props, Layer& layer);
// Equal for every field but `order` and `filters`; commands use it to skip
// recording a step that changes nothing.
bool layer_props_equal(const LayerProps& a, const LayerProps& b);

class LayerPropsChange : public RasterChange {
 public:
  LayerPropsChange(std::uint64_t layer_id, LayerProps before, LayerProps after)
      : layer_id(layer_id), before(std::move(before)), after(std::move(after)) {}

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override;
  void dirty_rects(DirtyList& out) const override { out.push_back({layer_id, IRect{}}); }
  const char* kind() const override { return "LayerProps"; }
  bool properties_only() const override { return true; }

  std::uint64_t layer_id = 0;
  LayerProps before;
  LayerProps after;
};

}  // namespace photodoc
