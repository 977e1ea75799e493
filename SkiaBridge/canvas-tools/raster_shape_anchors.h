#pragma once

// Editing the anchors of a raster document's shape-layer path with the
// arrows: the grips of the edited path are hit in view points, a press on
// an anchor selects it (Shift adds or removes it) and a drag moves the
// selected anchors together, a press on a handle reshapes its curve and
// one on the move grip drags the whole path; the white arrow on the path
// itself starts editing it. A drag shows its draft over the canvas and
// touches the paths scene only at the release, as one History step that
// draws the shape layer anew. The anchor marquee selects the anchors of the
// active shape layer's path inside a document rectangle. The session
// follows the scene when an undo or redo rewrites the path. Main thread
// only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"

namespace skiabridge {

// Strokes the current path as a shape-layer path's outline: a light halo
// under a dark line, `scale` device pixels to a point. Uses up the path.
void stroke_shape_path_outline(cairo_t* cr, double scale);

class RasterShapeAnchors {
 public:
  explicit RasterShapeAnchors(RasterToolCanvas& canvas) : canvas_(canvas) {}

  // A grip of the edited path under the view point: its move grip, an
  // anchor or a shown handle, or an anchor of a companion path.
  bool gripHitAtView(WexoPoint view);
  // A press the raster tools left to path editing: on a grip of the edited
  // path, or with the white arrow on the active shape layer's path (which
  // path editing then takes up). False when it is neither.
  bool pointerDown(const RasterPointer& event);
  // While a press of path editing is held, its drags and its release.
  bool pressed() const { return pressed_; }
  void pointerDragged(const RasterPointer& event);
  void pointerUp(const RasterPointer& event);

  // The anchors of the active shape layer's path inside a rectangle of
  // document pixels. Additive, with path editing on, keeps the anchors
  // selected and makes that path a companion when another one is edited;
  // otherwise path editing starts on it afresh and, when nothing is inside,
  // ends. The number of points selected.
  std::size_t selectInDocRect(const svgscene::Rect& rect, bool additive);

  // Moves the selected anchors, with their handles, by a step of document
  // pixels as one History step; false when none is selected or a press is
  // under way.
  bool nudge(double dx, double dy);

  // Ends path editing (the anchors are deselected); true when it was on.
  bool leave();
  // Drops a press under way; nothing is written.
  void cancel();
  bool active() const { return session_.active(); }
  std::size_t selectedCount() const { return session_.pathEditSelectedCount(); }
  // The path whose draft a drag shows instead of its outline, 0 when none.
  std::uint64_t draftNode() const {
    return pressed_ && (session_.peDragging || session_.peMoveAll) ? session_.pathEditNode : 0;
  }

  // The draft outline of a drag and the grips; device pixels, `camera`
  // maps document pixels to them.
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera, double backingScale);

  const PathEditSession& session() const { return session_; }

 private:
  PEView view() const;
  // Re-reads the edited paths when the scene no longer holds what the
  // session does (undo, redo, a deleted layer).
  void sync();
  // The data of the edited path and of each companion, as last read.
  void remember(const svgscene::Scene& scene);
  bool inStep(const svgscene::Scene& scene) const;
  void pressAnchor(std::int32_t seg, const RasterPointer& event);
  void pressHandle(std::int32_t seg, std::int32_t num, const RasterPointer& event);
  void armMoveAll(const RasterPointer& event);

  RasterToolCanvas& canvas_;
  PathEditSession session_;
  std::vector<std::pair<std::uint64_t, std::string>> synced_;
  bool pressed_ = false;
  WexoPoint downView_;
};

}  // namespace skiabridge
