#pragma once

// What an AI answer may put into a raster document's paths overlay: only
// plain paths and artwork. A path kind that would make the document's
// clipping path or a layer's vector mask becomes a saved path (those are the
// document's own to set), and element ids that clash with the overlay's or
// with each other are given fresh ones so references stay unambiguous.
// Scripts and event-handler attributes are dropped, and so is markup the
// reader kept unread; elements left open are closed, so the overlay stays
// well-formed.
// Answers longer than `kMaxAISVGBytes` are refused before they are parsed.

#include <cstddef>
#include <vector>

namespace svgscene {
struct Node;
class Scene;
}  // namespace svgscene

namespace skiabridge {

inline constexpr std::size_t kMaxAISVGBytes = 4u << 20;

// Rewrites the elements in place against the scene they will join.
void sanitise_ai_elements(std::vector<svgscene::Node>& elements, const svgscene::Scene& scene);

}  // namespace skiabridge
