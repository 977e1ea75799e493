#pragma once

// Arrowheads and dots on line shapes: Set Marker gives the selected paths,
// lines, polylines and polygons a marker at their start, inner vertices or
// end (or takes it off), Marker Scale resizes the markers they use. A marker
// is a "marker" element in the defs named after its kind, position and
// element; it draws in the element's stroke colour. One undo step per
// command. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct MarkerSpec {
  std::int32_t kind = 0;  // 0 arrow, 1 circle
  std::string colour;     // empty: the element's stroke
  double scale = -1;      // percent; negative: the element's stored percentage
};

struct MarkerResult {
  bool ok = false;
  std::string error;
  std::int32_t set = 0;      // elements that got a marker, or markers resized
  std::int32_t removed = 0;  // elements whose marker reference went
  std::vector<std::uint64_t> markers;  // marker elements made or resized
  std::string label;
};

// Position 0 start, 1 mid, anything else end. Without a spec the marker at
// that position comes off; its definition stays. A marker id already taken
// by a marker that only this element uses is replaced; one taken otherwise
// gives the new marker a fresh id.
MarkerResult set_marker(Scene& scene, const std::vector<std::uint64_t>& ids, std::int32_t position,
                        const std::optional<MarkerSpec>& spec);

// The percentage is held to 10..1000.
MarkerResult set_marker_scale(Scene& scene, const std::vector<std::uint64_t>& ids, double percent);

// The ids whose node is a path, line, polyline or polygon element.
std::vector<std::uint64_t> marker_targets(const Scene& scene, const std::vector<std::uint64_t>& ids);

// Three decimals at most: 4 gives "4", 4.2 "4.2", 0.0004 "0".
std::string format_marker_number(double value);

// An element of `tag` with no attributes.
Node make_bare_element(const std::string& tag);

}  // namespace svgscene
