#pragma once

// Layer ▸ Matting ▸ Defringe: every partly or fully opaque pixel near the
// edge of a layer with transparency takes the colour of the nearest pixel of
// the layer's solid interior; the transparency is kept.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// `width` 1-64 pixels; one step "Defringe" on the layer inside the canvas.
bool defringe(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t width,
              std::string* err);

}  // namespace photodoc
