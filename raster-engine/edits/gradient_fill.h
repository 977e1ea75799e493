#pragma once

// The Gradient tool's commands: a ramp between two dragged points, linear
// or radial, from two colours or a list of stops, into a pixel layer (grown
// to the canvas first) or one targeted 8-bit channel, as one step
// "Gradient". 8-bit results may be dithered with the 8 × 8 Bayer matrix;
// 16-bit layers are painted through their twins and never dithered.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// A stop of a layer gradient: colour plane k takes value[min(k, 3)].
struct GradientStop {
  double offset = 0;  // clamped to 0…1 before use
  std::uint8_t value[4] = {0, 0, 0, 0};
  std::uint8_t alpha = 255;
};

struct GreyStop {
  double offset = 0;
  std::uint8_t grey = 0;
  std::uint8_t alpha = 255;
};

// A rect-sized plane of ⌊255·t + 0.5⌋ for the document pixels of `rect`
// (radial when `radial` is 1; midpoint clamped to 13…87).
bool gradient_ramp_plane(const IRect& rect, int x0, int y0, int x1, int y1, int radial, int midpoint, Plane8& out,
                         std::string* error);

// Foreground `from` to background `to` (four plane bytes each).
bool gradient_tool(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1,
                   int radial, const std::uint8_t* from, const std::uint8_t* to, std::uint8_t opacity,
                   std::uint8_t mode, bool dither, bool reverse, int midpoint, std::string* error);

// Two grey values into the targeted plane, resolved by the caller.
bool channel_gradient(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target,
                      const Plane8* plane, const IRect* plane_rect, int x0, int y0, int x1, int y1, int radial,
                      std::uint8_t from, std::uint8_t to, std::uint8_t opacity, bool dither, bool reverse,
                      int midpoint, std::string* error);

// A list of at least two stops; with `transparency` their alpha becomes
// the coverage of the paint.
bool gradient_fill(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1,
                   int radial, const GradientStop* stops, int count, std::uint8_t opacity, std::uint8_t mode,
                   bool dither, bool reverse, int midpoint, bool transparency, std::string* error);

bool channel_gradient_stops(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target,
                            const Plane8* plane, const IRect* plane_rect, int x0, int y0, int x1, int y1, int radial,
                            const GreyStop* stops, int count, std::uint8_t opacity, bool dither, bool reverse,
                            int midpoint, bool transparency, std::string* error);

}  // namespace photodoc
