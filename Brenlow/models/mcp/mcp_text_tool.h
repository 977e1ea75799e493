#pragma once

// The raster tool "bq_text": creates a type layer from a text, a baseline
// point and a few text attributes, or edits the text and attributes of one,
// each one History step of the facade's. Main thread.

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

nlohmann::json mcp_bq_text(skiabridge::RasterSession& model, const nlohmann::json& args);

// A layer (id, default the active one) read in bq_text's own words:
// {"ok", "type_layer"}; for another layer "empty" (a pixel layer without
// a pixel that shows); for a type layer "text", "x", "y" (where its
// first baseline starts, document px), "area" and the attributes it sets
// ("font_family", "size" in document px, "color", "bold", "italic",
// "anchor", "letter_spacing"). Scripts' text items read through it.
nlohmann::json mcp_type_layer_text(const skiabridge::RasterSession& model, const nlohmann::json& args);

}  // namespace brenlow
