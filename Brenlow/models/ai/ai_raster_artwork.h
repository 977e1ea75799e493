#pragma once

// AI artwork in a raster document: the reply's SVG becomes a smart-object
// layer named after the request, or, when the document takes no placed
// layer, goes into the paths overlay. Main thread only.

#include <string>
#include <string_view>

namespace skiabridge {
class RasterSession;
}

namespace brenlow::ai {

// "AI: " and the request on one line, at most 40 characters and "…";
// "AI Generation" for a request with nothing left.
std::string ai_layer_name_for_request(std::string_view request);

// Places `svg` as a smart-object layer (one step "Place") and answers its
// name; otherwise adds it to the overlay (one step "AI: Insert") and
// answers "". Throws `WexoAIError::api` with the placement's sentence when
// the overlay refuses too.
std::string place_ai_svg_in(skiabridge::RasterSession& model, const std::string& svg, const std::string& layerName);

// The transcript note of a placed layer; "" for no layer.
std::string added_layer_note(std::string_view layerName);

}  // namespace brenlow::ai
