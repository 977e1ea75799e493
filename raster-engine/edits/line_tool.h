#pragma once

// The Line tool's command: a straight line of a given width, with optional
// arrowheads, painted into a pixel layer in one colour as one step "Line
// Tool". The line is clipped to the layer's bounds (never grown) and to
// the selection; it always paints through the 8-bit planes.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// Arrowheads in pixels (length 7…99, width 5…99) and percent (0…50).
struct ArrowSpec {
  std::int32_t length = 7;
  std::int32_t width = 5;
  std::int32_t concavity = 0;
};

// The line's coverage over its bounds ∩ `target` (width clamped to 1…99).
// False with "Line: the line does not touch the target" or "Line: mask
// allocation failed".
bool line_mask(int x0, int y0, int x1, int y1, int width, bool arrow_start, bool arrow_end, const ArrowSpec* arrows,
               bool anti_alias, const IRect* target, IRect* out_rect, Plane8* out_mask, std::string* error);

// `color` holds four plane bytes (colour plane k takes byte min(k, 3)).
bool line_tool(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1, int width,
               bool arrow_start, bool arrow_end, const ArrowSpec* arrows, const std::uint8_t* color,
               std::uint8_t opacity, bool anti_alias, std::string* error);

}  // namespace photodoc
