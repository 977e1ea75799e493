#pragma once

// The nine layer style effects (drop shadow … gradient overlay) as small
// filter graphs over the layer's masked content. Every effect reads only the
// content's alpha, so the graphs run on 8-bit coverage planes and each result
// is a coverage plane with the colour (or the overlay's gradient) it is
// painted with. Effects draw with normal compositing (source-atop for a
// clipped layer) at the layer's opacity, whatever the layer's blend mode.

#include <cstdint>
#include <memory>
#include <vector>

#include "raster-engine/compositor/argb32.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer.h"

namespace photodoc {

// Effect ids of the stacking order.
enum LayerStyleId : std::int32_t {
  kDropShadowId = 0,
  kOuterGlowId = 1,
  kStrokeId = 2,
  kInnerShadowId = 3,
  kInnerGlowId = 4,
  kBevelId = 5,
  kSatinId = 6,
  kColorOverlayId = 7,
  kGradientOverlayId = 8,
};

// A coverage plane over `rect` (rect-sized, rows back to back).
struct AlphaImage {
  IRect rect;
  std::vector<std::uint8_t> a;
  std::uint8_t* row(std::int32_t y) { return a.data() + static_cast<std::size_t>(y) * rect.width(); }
  const std::uint8_t* row(std::int32_t y) const {
    return a.data() + static_cast<std::size_t>(y) * rect.width();
  }
};

// One drawing pass of an effect: coverage times a premultiplied colour, or
// times the linear gradient from (x1, y1) in colour1 to (x2, y2) in colour2
// (clamped, document pixels).
struct EffectPass {
  std::int32_t id = 0;
  AlphaImage coverage;
  Argb32 colour = 0;
  bool gradient = false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Argb32 colour1 = 0, colour2 = 0;

  // The premultiplied colour painted at document pixel (x, y) before coverage.
  Argb32 colour_at(std::int32_t x, std::int32_t y) const;
};

// The passes of a layer, in drawing order: `below` before the content (drop
// shadow and outer glow), `above` after it.
struct LayerStyleRender {
  std::vector<EffectPass> below;
  std::vector<EffectPass> above;
  std::int32_t margin = 0;
};

// True when any of the nine effects is on.
bool has_style_effects(const Layer& layer);
// True when any of the nine effects or the corner radius is on, or an
// enabled filter effect has an id.
bool has_layer_styles(const Layer& layer);

// How far the effects reach beyond the drawn bounds, in pixels.
std::int32_t layer_style_margin(const Layer& layer);

// How far a change of the content can change the passes, in pixels, both
// outwards and inwards (inner glows and bevels reach into the layer).
std::int32_t layer_style_reach(const Layer& layer);

// The passes of one effect over `source` (the masked content's alpha, placed
// with room for the margin); `content_rect` is the layer's pixel bounds, which
// the gradient overlay spans. Nothing when the effect is off, has nothing to
// draw or cannot be made. The bevel gives two passes, shadow side first.
std::vector<EffectPass> build_effect_passes(std::int32_t id, const Layer& layer, const AlphaImage& source,
                                            const IRect& content_rect);

// Every enabled effect of the layer in its normalised stacking order.
LayerStyleRender render_layer_styles(const Layer& layer, const AlphaImage& source, const IRect& content_rect);

}  // namespace photodoc
