#pragma once

// What the tools that edit the master scene in place ask: the scene a path
// edit works on, the master to read, the scissors' cut and its hover, a
// shape turned into a path, and the gradient tool's preview and steps.
// Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/tool_picking.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/effects/gradient_tool.h"

namespace svgscene {
class Scene;
}  // namespace svgscene

namespace skiabridge {

class ToolPathHost {
 public:
  virtual ~ToolPathHost() = default;

  // The scene a path edit works on (the master's), null without one.
  virtual svgscene::Scene* editScene() { return nullptr; }
  // The master scene the canvas shows, to read; none without a master.
  virtual const svgscene::Scene* masterScene() const { return nullptr; }
  // The master's history moved under the tool: the window hears of it.
  virtual void masterCommitted() {}

  // Cuts as one step and selects the pieces (their ids in `pieces`, the new
  // second piece in `second`, 0 when none); false when refused.
  virtual bool scissorCut(const ScissorTarget& /*at*/, std::vector<std::uint64_t>* /*pieces*/,
                          std::uint64_t* /*second*/) {
    return false;
  }
  // The outline under the scissors with its anchors and the cut point.
  virtual void drawScissorHover(cairo_t* /*cr*/, const cairo_matrix_t& /*camera*/, const ScissorTarget& /*at*/) {}
  // A shape (or anything with an outline) turned in place into a path that
  // keeps its id, transform and styling, one "Convert to Path" step, the
  // path selected; its node id, or 0 when it cannot be.
  virtual std::uint64_t convertLeafToPath(std::uint64_t /*id*/) { return 0; }

  // The one scene preview: a gradient's coordinates as they would be
  // committed, or none.
  virtual void gradientPreview(std::uint64_t /*gradient*/, const svgscene::GradientCoords& /*coords*/) {}
  virtual void dropGradientPreview() {}
  // Each one "Gradient Tool" step; false when nothing changed.
  virtual bool commitGradientCoords(std::uint64_t /*gradient*/, const svgscene::GradientCoords& /*coords*/,
                                    std::uint64_t /*element*/, bool /*stroke*/) {
    return false;
  }
  // A new linear gradient from `from` to `to`: in the element's box for
  // one, in user space across several.
  virtual bool createGradient(const std::vector<std::uint64_t>& /*elements*/, const std::string& /*startColour*/,
                              WexoPoint /*from*/, WexoPoint /*to*/) {
    return false;
  }
};

}  // namespace skiabridge
