#pragma once

// What one filter would do to one rect of a pixel layer, without touching
// the document: the same checks, per-plane calls, premultiplication,
// pass-through planes, backgrounds and coverage as the destructive road, on
// a copy of the layer cropped around the rect. Past the layer's edge the
// crop repeats its edge colour (alpha 0), where the destructive road would
// grow the layer. 16-bit documents compute on their 16-bit twins when the
// filter has a 16-bit kernel; results are always 8-bit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"

namespace photodoc::filters {

// `planes` receives one plane per colour plane and `alpha` one for a layer
// with alpha, all covering `out_rect` (the rect cut to where the layer's
// result can reach). On false both are empty and `error` says why.
bool preview_into(const DivuzDocument& doc, std::uint64_t layer_id, const std::string& filter_id,
                  const FilterArgs& args, const IRect& rect, std::vector<Plane8>& planes,
                  std::optional<Plane8>& alpha, std::string* error, IRect* out_rect);

// `rect` of a plane lying at `plane_bounds` (document coordinates) into a
// fresh rect-sized plane; outside the plane the samples are 0, or with
// !zero_outside repeat the nearest copied sample. False when memory runs out.
bool crop_to_rect(const Plane8& plane, const IRect& plane_bounds, const IRect& rect, bool zero_outside, Plane8& out);
bool crop_to_rect_deep(const Plane16& plane, const IRect& plane_bounds, const IRect& rect, bool zero_outside,
                       Plane16& out);

}  // namespace photodoc::filters
