/*
 * Rounds each selected shape in the way its kind allows, inside one transaction. A rect only gets
 * an attribute, a path gets new data under the same id, and the remaining shapes are written out
 * as path data, rounded and replaced by a path element with a new id. The ids gathered along the
 * way become the selection, so they must follow such replacements.
 */
#include "vector-engine/commands/round_corners.h"

#include <cmath>
#include <string>

#include "vector-engine/effects/path_effects.h"
#include "vector-engine/geometry/corner_rounding.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

// Straight-line polygons by the polygon rounding, anything else (curves,
// arcs, open polylines) by rounding the joins between lines.
std::string rounded_path_data(const std::string& d, double radius) {
  // An empty answer means the polygon rounding does not apply, and only then is the text parsed
  // for the general one.
  std::string rounded = round_polygon_corners(d, radius);
  if (!rounded.empty()) return rounded;
  const PathData path = parse_path_data(d);
  if (path.segments.empty()) return {};
  const PathData corners = round_path_corners(path, radius);
  return corners.segments.empty() ? std::string() : write_path_data_coords(corners);
}

}  // namespace

PathEditResult round_corners(Scene& scene, const std::vector<std::uint64_t>& ids, double radius) {
  PathEditResult result;
  // The negated comparison refuses NaN along with zero and negative radii.
  if (!(radius > 0) || !std::isfinite(radius)) return result;
  const std::vector<std::uint64_t> targets = geometry_targets(scene, ids);
  if (targets.empty()) return result;
  Transaction tx = scene.begin("Round Corners");
  for (std::uint64_t id : targets) {
    const Node* element = scene.find(id);
    if (element == nullptr || element->type != NodeType::element) continue;
    const std::string_view local = local_name(element->tag);
    if (local == "circle" || local == "ellipse") {
      result.ids.push_back(id);
      ++result.skipped;
    } else if (local == "rect") {
      // In SVG a rect without an "ry" uses "rx" for both axes.
      tx.set_attr(id, "rx", format_number(radius));
      result.ids.push_back(id);
      ++result.changed;
    } else if (local == "path") {
      const std::string rounded = rounded_path_data(element->attr("d"), radius);
      result.ids.push_back(id);
      if (rounded.empty()) {
        ++result.skipped;
      } else {
        tx.set_attr(id, "d", rounded);
        ++result.changed;
      }
    } else {
      const std::string text = write_path_data_coords(element_geometry(scene, *element));
      const std::string rounded = text.empty() ? std::string() : rounded_path_data(text, radius);
      if (rounded.empty()) {
        result.ids.push_back(id);
        ++result.skipped;
        continue;
      }
      // element and local refer to the node being replaced, so they must not be read after this
      // call.
      const std::uint64_t replaced = replace_with_path(scene, tx, *element, rounded);
      result.ids.push_back(replaced != 0 ? replaced : id);
      if (replaced != 0) ++result.changed;
    }
  }
  // With nothing rewritten the caller gets no ids to select, though skipped still tells how many
  // shapes were passed over.
  if (result.changed == 0) result.ids.clear();
  result.ok = scene.commit_selecting(tx, result.changed > 0, result.ids);
  return result;
}

}  // namespace svgscene
