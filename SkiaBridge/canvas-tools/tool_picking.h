#pragma once

// What tools pick in the shown scene: the objects under a point or in a
// marquee, a node's ancestry, the anchor a measure snaps to, the outline
// point the scissors or Type on a Path would take, and the text running
// along a path. Node ids of the shown scene. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// Where a scissors click would cut: the element, the segment of its
// outline, the parameter on it and the world point.
struct ScissorTarget {
  bool found = false;
  std::uint64_t node = 0;
  int index = 0;
  double t = 0;
  WexoPoint cut;
};

class ToolPicking {
 public:
  virtual ~ToolPicking() = default;

  // The object (`top`: the outermost object below a layer, else the leaf)
  // under a world point, or 0. `interior` lets the inside of an unfilled
  // outline count.
  virtual std::uint64_t hitAt(WexoPoint /*world*/, bool /*top*/, bool /*interior*/) const { return 0; }
  // Every object under the point, topmost first, each once.
  virtual std::vector<std::uint64_t> hitsAt(WexoPoint /*world*/) const { return {}; }
  // The objects a marquee between two world points touches, in order found.
  virtual std::vector<std::uint64_t> objectsInRect(const svgscene::Rect& /*rect*/) const { return {}; }
  // The node and its ancestors below the layer, innermost first.
  virtual std::vector<std::uint64_t> objectPath(std::uint64_t /*id*/) const { return {}; }
  virtual bool nodeExists(std::uint64_t /*id*/) const { return false; }
  // The anchor of a drawn element near a world point (the measure's ends);
  // false when none is near enough.
  virtual bool measureSnap(WexoPoint /*world*/, WexoPoint* /*snapped*/) const { return false; }
  // The outline point nearest a world point within 10 view points over the
  // whole scene (nothing inside definitions); `outline` counts lines as
  // open paths. The later of equals.
  virtual ScissorTarget scissorPickAt(WexoPoint /*world*/, bool /*outline*/) const { return {}; }
  // The outline point nearest a world point within 10 view points, of the
  // `only` elements when that is not empty; the later of equals.
  virtual ScissorTarget scissorTarget(WexoPoint /*world*/, const std::vector<std::uint64_t>& /*only*/) const {
    return {};
  }
  // The first text in document order whose text path names the element
  // with that "id"; 0 for none or an empty id.
  virtual std::uint64_t textOnPathFor(const std::string& /*host*/) const { return 0; }
};

}  // namespace skiabridge
