#pragma once

// Ruler guides: "line" elements marked with "data-wexo-guide" ("v" for a
// vertical line at an x, "h" for a horizontal one at a y), kept in the
// guides layer, a locked layer named Guides on top of the root svg element
// that the first guide creates. Guides are ordinary content: saved, undone
// and redone with the document. Positions are in the root's user units; a
// guide reaches 100000 units beyond the page on both ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

inline constexpr std::string_view kGuidesLayerId = "wexo_guides_layer";

// A "g" whose "id" is "wexo_guides_layer" or that has a non-empty
// "data-wexo-guides-layer".
bool is_guides_layer(const Node& node);
// SVG text without its guides: every guides layer, at any depth, with what it
// holds, and every guide element outside one. The text comes back byte for
// byte when it has none. For printing and exports, which never show guides.
std::string strip_guides_layer(std::string_view svg);
// The first such child of the root svg element, or null.
const Node* find_guides_layer(const Scene& scene);

Node make_guides_layer();
// `orientation` "v" or "h"; coordinates by format_number, the page size W × H.
Node make_guide_element(std::string_view orientation, std::string id, double position, double width, double height);

// A guide on top of the guides layer; its node id, or 0 for an orientation
// other than exactly "v" or "h" or a document without root svg element.
std::uint64_t create_guide(Scene& scene, std::string_view orientation, const IdSource& make_id, double position,
                           double width, double height);
// The guide's constant coordinate to the position rounded to a whole number
// (halves away from zero). False when it is not a guide or already there.
bool move_guide(Scene& scene, std::uint64_t guide, double position);
// Replaces each usable element by guides: a vertical or horizontal line by
// one, a rect by its four edges, anything else with a shape by the edges of
// its world box (its stroke included). The number of elements replaced.
std::size_t make_guides_from_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const IdSource& make_id,
                                       double width, double height);
// Removes every guide wherever it sits; the guides layer stays.
bool guide_clear(Scene& scene);

struct GuideInfo {
  std::string orientation;
  double position = 0;
};
std::optional<GuideInfo> guide_info(Scene& scene, std::uint64_t node);

}  // namespace svgscene
