#pragma once

// A destructive filter on one plane: a colour channel or the alpha of a
// pixel layer, a layer mask or a document alpha channel, as one History
// step labelled with the filter's label. No premultiplication, no growth, no
// pass-through and a background of 0; a selection that misses the plane is
// an error. The caller refuses Bitmap and Indexed documents first.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::filters {

// `plane` is the target itself, `plane_bounds` where it lies on the canvas,
// `ref` how the History names it under layer `layer_id`. True when applied,
// or for an Offset by 0, 0 (no step then).
bool apply_to_plane(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget ref, Plane8& plane,
                    const IRect& plane_bounds, const std::string& filter_id, const FilterArgs& args,
                    std::string* error);

}  // namespace photodoc::filters
