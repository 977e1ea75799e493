/*
 * Computes the reach of a node's stroke from its width, its alignment and a factor chosen by the
 * caller.
 */
#include "vector-engine/geometry/stroke_extent.h"

#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

double stroke_extent(const Node& node, double factor) {
  const Attr* stroke = node.find_attr("stroke");
  if (stroke == nullptr || stroke->value.empty() || stroke->value == "none") return 0;
  // With factor 1, centred alignment and width 4 the reach is 1 * 0.5 * 4 = 2.
  return factor * stroke_align_factor(node) * node.num_attr("stroke-width", 1);
}

double stroke_align_factor(const Node& node) {
  const std::string align = trim_lower(node.attr("data-wexo-stroke-align"));
  return align == "inside" ? 0.0 : align == "outside" ? 1.0 : 0.5;
}

}  // namespace svgscene
