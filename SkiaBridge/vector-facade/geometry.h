#pragma once

// Geometry of the vector document for the rulers and palettes: the box of
// the named elements, how far their strokes reach beyond their outlines, the
// boxes of every element with an "id" (JSON texts), and Set Page to
// Selection. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// The outline (or text ink) box through the world transform, without the
// stroke; empty for a group.
svgscene::Rect wexo_geometric_bounds(svgscene::Scene& scene, const svgscene::Node& element);

class VectorGeometry {
 public:
  explicit VectorGeometry(VectorSession& session) : session_(session) {}
  VectorGeometry(const VectorGeometry&) = delete;
  VectorGeometry& operator=(const VectorGeometry&) = delete;

  // {"x","y","w","h"} of the union of the visual bounds.
  std::optional<std::string> selectionPageBox(const std::vector<std::string>& nids) const;
  // {"l","t","r","b"}: the reach of the visual union beyond the geometric
  // one, never negative.
  std::optional<std::string> selectionInkHalo(const std::vector<std::string>& nids) const;
  // {id: [x, y, w, h]} to two decimals for every element with an "id" and
  // an area; the guides are left out.
  std::optional<std::string> layerBoxesJSON() const;
  // The page becomes the selection's box (whole units, 1 at least) and the
  // selectable objects of the visible layers move so that the box starts at
  // the origin: "Set Page to Selection". Answers "W,H".
  std::optional<std::string> pageToSelection(const std::vector<std::string>& nids);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
