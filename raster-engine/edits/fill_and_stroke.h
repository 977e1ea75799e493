#pragma once

// Edit ▸ Fill and Edit ▸ Stroke on a pixel layer, each one History step
// painted through paint_mask_impl. A channel target is filled elsewhere
// (channel_edits, content_aware_fill).

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/pattern.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

enum FillSource : std::uint8_t {
  kFillForeground = 0,
  kFillBackground = 1,
  kFillPattern = 2,
  kFillBlack = 3,
  kFillWhite = 4,
  kFillGray50 = 5,
  kFillContentAware = 6,
};

struct FillOptions {
  std::uint8_t source = kFillForeground;
  std::uint8_t opacity = 255;
  std::uint8_t mode = 0;  // PaintMode
  std::uint8_t preserve_transparency = 0;
  std::uint8_t color_a[4] = {0, 0, 0, 0};  // foreground in the document's planes
  std::uint8_t color_b[4] = {0, 0, 0, 0};  // background
  const Pattern* pattern = nullptr;        // borrowed; source 2 only
};

// Fills the selection (or, without one, the layer and the canvas, growing a
// layer that is not the Background to cover it) as one step "Fill".
bool fill_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, const FillOptions& options,
                    std::string* err);

// Paints a band `width` pixels wide (1-250) along the selection outline:
// location 0 inside, 1 centred (the odd pixel outward), 2 outside, any other
// value nothing. `color` holds four plane bytes; one step "Stroke". The
// layer is never grown.
bool stroke_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t width,
                      std::int32_t location, const std::uint8_t* color, std::int32_t opacity, std::int32_t mode,
                      std::string* err);

// What a fill of the whole layer covers: the Background's bounds; any other
// layer's bounds united with the canvas (the layer grows to it).
IRect fill_rect_for(const DivuzDocument& document, const PixelLayer& layer);

// Inside the open step: makes a non-Background layer cover the canvas.
bool grow_layer_to_canvas(DivuzDocument& document, PixelTx& tx, PixelLayer& layer);

}  // namespace photodoc
