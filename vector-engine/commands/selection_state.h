#pragma once

// The state of the selection as the palettes read it: one compact JSON
// record with whether and how much is selected, the common opacity, blur,
// blend, knockout and stroke settings and which differ, the paint servers
// behind fill and stroke, a description of each element and the visual
// frame in document coordinates. Only reads the scene.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// Ids that name no element are skipped; none left gives
// {"has_selection":false,"multiselected":0}. `path_edit` is set while the
// path tool edits the one selected path.
std::string selected_panel_json(Scene& scene, const std::vector<std::uint64_t>& ids, bool path_edit);

// What `write_element_json` writes of one element, unwritten: its local tag,
// the shown attributes as (key, raw text) in the record's order and its
// local shape box, when not empty. The views are the scene's.
struct ElementDescription {
  std::string_view tag;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  bool has_box = false;
  Rect box;
};

// Takes a multiple selection's elements as the record describes them,
// instead of their being written as "svgMultiElements": a caller that reads
// them as records has no 10,000 descriptions to parse back. `start` is
// called first, on the calling thread, with their count; `element` then once
// for each, with its place in the list, on any thread and in any order. The
// description lives only for the call; its views are the scene's.
struct ElementReader {
  std::function<void(std::size_t count)> start;
  std::function<void(std::size_t index, const ElementDescription& element)> element;
};

// The same record with a multiple selection's elements handed to `reader`.
std::string selected_panel_json(Scene& scene, const std::vector<std::uint64_t>& ids, bool path_edit,
                                const ElementReader& reader);

ElementDescription describe_element(const Node& element);
// The same into `d`, with the element's local shape box already worked out;
// `d`'s entries keep their storage.
void describe_element(const Node& element, const Rect& box, ElementDescription& d);

// The element's frame in document coordinates: the text's ink box, an area
// text's box, or its shape's box widened by the stroke.
Rect element_frame(Scene& scene, const Node& element);
// The same from the element's local shape box and world transform.
Rect element_frame(Scene& scene, const Node& element, const Rect& local, const Mat3& world);

// {"x":x0,"y":y0,"width":...,"height":...}; an empty box has size 0.
void write_rect_json(std::string& out, const Rect& rect);

// {"tag":...,"attributes":{...}} with the raw texts of the attributes the
// palettes show and the local shape box; a text, which has no shape box,
// gets its laid-out box. `root` is the element's document root.
void write_element_json(std::string& out, const Node& root, const Node& element);

// The text of every text node below the node, in document order.
std::string text_content(const Node& node);

}  // namespace svgscene
