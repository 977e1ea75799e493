#pragma once

// What the geometry tests read back from a raster document's paths: the
// anchors of a path's data and the ruler guides of the paths scene.

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/paths/path_geometry.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// Every knot's anchor, subpath by subpath.
inline std::vector<svgscene::Point> path_anchors(const std::string& data) {
  std::vector<svgscene::Point> out;
  for (const photodoc::Subpath& subpath : photodoc::parse_path_geometry(data))
    for (const photodoc::PathKnot& knot : subpath.knots) out.push_back({knot.anchor_x, knot.anchor_y});
  return out;
}

// The guides of the scene's guides layer, in order.
inline std::vector<photodoc::Guide> scene_guides(WexoDivuzModel& model) {
  std::vector<photodoc::Guide> out;
  const svgscene::Node* layer = svgscene::find_guides_layer(*model.pathsJob().scene());
  if (layer == nullptr) return out;
  for (const svgscene::Node& guide : layer->children) {
    const std::string orientation = guide.attr("data-wexo-guide");
    if (orientation.empty()) continue;
    const bool vertical = orientation == "v";
    out.push_back({vertical, guide.num_attr(vertical ? "x1" : "y1", 0)});
  }
  return out;
}

}  // namespace skiabridge
