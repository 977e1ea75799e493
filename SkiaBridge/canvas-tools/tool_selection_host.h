#pragma once

// What the selection and transform tools ask of the canvas's selection:
// its ids and boxes, a move or transform committed as one undo step, the
// live previews of both, and what a move or a pivot snaps to. Node ids of
// the shown scene. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/move_snap.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// A transform gesture's commit: the selection (or copies of it) transformed
// by a world matrix as one undo step. A scale names its factors and fixed
// point so geometry can be rewritten instead of stacking a matrix.
struct TransformCommit {
  svgscene::Mat3 world;
  bool scale = false;
  double sx = 1;
  double sy = 1;
  WexoPoint anchor;
  // A turn of `angle` degrees about `anchor`.
  bool rotate = false;
  double angle = 0;
  bool copy = false;
  std::string label;
  // What Transform Again repeats: "scale", "rotate", "shear" or "reflect"
  // (whose `angle` is the mirror line's, degrees).
  std::string kind;
};

class ToolSelectionHost {
 public:
  virtual ~ToolSelectionHost() = default;

  // Every selected element is a picture.
  virtual bool selectionIsAllImages() const = 0;
  // The selection is a lone area text that a resize reflows.
  virtual bool selectionReflowsOnResize() const { return false; }
  // The union of the selected elements' visual bounds, world units; empty
  // without a selection.
  virtual svgscene::Rect selectionInkBox() const = 0;
  virtual const std::vector<std::uint64_t>& selectedIds() const {
    static const std::vector<std::uint64_t> none;
    return none;
  }
  // Sets the canvas selection (and the scene's); `report` tells the window.
  virtual void setSelectedIds(std::vector<std::uint64_t> /*ids*/, bool /*report*/) {}
  // The selection's geometry box, world units; empty without one.
  virtual svgscene::Rect selectionBox() const { return {}; }
  // The direct-selection tool is the current one: presses pick leaves.
  virtual bool directSelection() const { return false; }
  // Commits the selection moved by a world offset as one undo step, or
  // copies of it moved so (which become the selection).
  virtual void commitMove(WexoPoint /*delta*/, bool /*copy*/) {}
  // What a move drag from `downWorld` snaps to, gathered at its start;
  // empty lists where smart guides or point snapping are off.
  virtual MoveSnapCandidates moveSnapCandidates(WexoPoint /*downWorld*/) const { return {}; }

  // ---- What the transform gestures ask ----
  // The part of the selection's cage under a view point: 1 a resize grip,
  // 2 the rotate zone outside a corner (its name in `dir`), 3 the centre
  // grip that moves the selection ("move"), 0 none.
  virtual int cageGripAt(WexoPoint /*view*/, std::string* /*dir*/) const { return 0; }
  // Some selected element is turned or skewed in the world.
  virtual bool selectionRotated() const { return false; }
  // Scaling also scales stroke widths.
  virtual bool scaleStrokes() const { return false; }
  // The selected outlines drawn through a world matrix (the ghost), in the
  // ghost's paint; device pixels. `outline` keeps the flattened outlines
  // from frame to frame of one gesture.
  virtual void drawSelectionGhost(cairo_t* /*cr*/, const cairo_matrix_t& /*camera*/, const svgscene::Mat3& /*world*/,
                                  GhostOutline& /*outline*/) {}
  virtual void commitTransform(const TransformCommit& /*commit*/) {}
  // The selection shown in the scene itself as the gesture's commit would
  // leave it (a live drag), and that preview dropped.
  virtual void previewTransform(const TransformCommit& /*gesture*/) {}
  virtual void dropTransformPreview() {}
  // An anchor of the selection, or a reference point of its box, near a
  // world point; false when none is within 8 view points.
  virtual bool pivotSnap(WexoPoint /*world*/, WexoPoint* /*snapped*/) const { return false; }

  // ---- What a double click of the selection tools opens ----
  // A double click of the selection tools on text opens it with the Type
  // tool; false when no editable text is under the world point.
  virtual bool beginTextEditAt(WexoPoint /*world*/) { return false; }
  // A selection tool's Alt-double-click: Area Type Options for the area
  // text under the world point, or the original of the linked image there;
  // false when neither is there.
  virtual bool areaTypeOptionsAt(WexoPoint /*world*/) { return false; }
  virtual bool editOriginalAt(WexoPoint /*world*/) { return false; }
};

}  // namespace skiabridge
