#pragma once

// Editing the anchors and control handles of a path on the vector canvas.
// One path is edited; further paths join as companions so that their
// anchors are selected and moved together. The session keeps the path's
// commands as written, its grips (anchors and the control points of
// cubics) and handle lines in the path's own coordinates, and the selected
// anchors as segment indices. It holds node ids, never pointers into the
// scene, and looks nodes up again at each use. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/path_tokens.h"
#include "vector-engine/effects/brush_def.h"
#include "vector-engine/effects/brush_stamp_layout.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {
class Scene;
class Transaction;
}  // namespace svgscene

namespace skiabridge {

// One segment's points in the path's coordinates, made absolute.
struct AbsSeg {
  double x = 0, y = 0;
  double c1x = 0, c1y = 0;
  double c2x = 0, c2y = 0;
  bool cubic = false;
};

// A draggable point: an anchor (num 0) or a cubic's first (1) or second (2)
// control point.
struct PEGrip {
  bool ctrl = false;
  std::int32_t seg = 0;
  std::int32_t num = 0;
  double x = 0, y = 0;
};

struct PELine {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PECompanion {
  std::uint64_t node = 0;
  std::vector<RawSeg> raw;
  std::vector<RawSeg> draft;
  std::vector<PEGrip> grips;
  std::vector<PELine> lines;
  svgscene::Mat3 abs;
  svgscene::Mat3 inv;
  std::vector<std::int32_t> selected;
};

// Where a view point lands for the hit tests: the camera maps world units
// to device pixels, a view point is `backing` device pixels.
struct PEView {
  svgscene::Mat3 camera;
  double backing = 1;
};

// Absolute points of every segment, walking current and subpath start.
std::vector<AbsSeg> pe_abs_segs(const std::vector<RawSeg>& raw);
// "M 10 20 L 30 40 Z": letters as written, numbers by the shared formatter,
// arc flags as 0 or 1.
std::string pe_print_path_data(const std::vector<RawSeg>& raw);
// Grips and handle lines of a command list.
void pe_build_grips(const std::vector<RawSeg>& raw, std::vector<PEGrip>& grips, std::vector<PELine>& lines);
// Moves anchor `seg` by (dx, dy) with its two handles; the start of a
// subpath closed on it moves too.
void pe_move_anchor(std::vector<RawSeg>& raw, std::int32_t seg, double dx, double dy);
// Every point of the absolute commands moved; relative ones after the first
// keep their numbers.
void pe_translate(std::vector<RawSeg>& raw, double dx, double dy);
// The inverse of an affine map; the identity when it is singular.
svgscene::Mat3 pe_inverse(const svgscene::Mat3& m);
// The commands in absolute form, one per command as written so that segment
// indices stay valid (H and V become L).
std::vector<RawSeg> pe_absolute_form(const std::vector<RawSeg>& raw);
// The selected anchors of an absolute command list mapped by `local`, each
// with the two handles touching it; the start of a subpath closed on one
// goes along. Indices out of range and closes are skipped.
std::vector<RawSeg> pe_transform_selected(const std::vector<RawSeg>& base, const std::vector<std::int32_t>& selected,
                                          const svgscene::Mat3& local);

// The brush-stroke group an element belongs to (itself or an ancestor, at
// most 64 up, of class "wexo-brush-stroke" with a spine), or 0.
std::uint64_t pe_brush_spine_group(const svgscene::Scene& scene, std::uint64_t id);

class PathEditSession {
 public:
  // ---- entering and leaving ----

  // Starts afresh on a path element: its commands, grips, first anchor
  // selected, companions dropped; on an element of a brush stroke, the
  // stroke's spine instead. False, untouched, for anything else.
  bool enterPathEditNode(const svgscene::Scene& scene, std::uint64_t id);
  // Edits the spine of a brush-stroke group (path_edit_spine.cpp); false
  // when its brush cannot be read.
  bool enterSpineEditGroup(const svgscene::Scene& scene, std::uint64_t group);
  // The element the session edits: the stroke group, else the path.
  std::uint64_t editedElement() const { return peSpineGroup ? peSpineGroup : pathEditNode; }
  // Ends the session; answers what the selection becomes: the edited path
  // and the surviving companions when reselecting, else nothing.
  std::vector<std::uint64_t> exitPathEditReselect(const svgscene::Scene& scene, bool reselect);
  bool active() const { return pathEdit; }
  // After an undo, a redo or an edit from elsewhere: the commands, grips and
  // companions read again where the scene holds others, the anchors still
  // there kept selected. False, untouched, when the edited element is gone
  // or no longer editable: the caller leaves path edit.
  bool followScene(const svgscene::Scene& scene);
  // Drops whatever drag, marquee or move the session had armed; the grips
  // show the committed commands again.
  void endGesture();

  void rebuildPEGripsFrom(const std::vector<RawSeg>& raw);
  std::size_t peSelectedPointTotal() const;
  std::size_t pathEditSelectedCount() const { return pathEdit ? peSelectedPointTotal() : 0; }
  bool peHandlesVisible() const { return peSelectedPointTotal() < 2; }
  // Records a new "d" for the edited path in the transaction; a spine is
  // stamped anew instead, and left alone by a preview.
  bool peSetEditedD(const std::string& d, svgscene::Transaction& tx);
  // Replaces the stroke group by one stamped along the new spine.
  bool peRestampSpineD(const std::string& d, svgscene::Transaction& tx);

  // ---- companions ----

  bool peAddCompanionNode(const svgscene::Scene& scene, std::uint64_t id);
  bool pePromoteCompanionNode(std::uint64_t id);

  // ---- selecting anchors ----

  void peAnchorPressSelect(std::int32_t seg, bool shift);
  bool peSelectAllAnchorsOfNode(std::uint64_t id, bool exclusive);
  void peSelectAnchorsInWorldRect(const svgscene::Rect& world, bool additive);
  std::int32_t peAnchorOrdinalOfSeg(std::int32_t seg) const;
  void peSelectAnchorOrdinal(std::int32_t ordinal);

  // ---- hit tests (view points) ----

  bool peGripHitAtView(const PEView& view, svgscene::Point at, std::int32_t* seg, bool* ctrl,
                       std::int32_t* num) const;
  bool peCompanionAnchorHitAtView(const PEView& view, svgscene::Point at, std::uint64_t* node,
                                  std::int32_t* seg) const;
  // The anchor within 10 view points of a world point, or -1.
  std::int32_t peNearestAnchorSeg(const PEView& view, svgscene::Point world) const;
  bool peMoveGripLocal(const svgscene::Scene& scene, svgscene::Point* local) const;
  bool peMoveGripHitAtView(const svgscene::Scene& scene, const PEView& view, svgscene::Point at) const;

  // ---- arming a drag from a press ----

  void peSeedAnchorDragSeg(std::int32_t seg, svgscene::Point world);
  // The whole-path drag's offset: both ends on the grid (Ctrl: 10 units;
  // `step` 0: none), Shift keeping it to 45 degree steps.
  svgscene::Point peMoveAllSnappedDeltaTo(svgscene::Point world, bool shift, bool ctrl, double step,
                                          double origin) const;

  // ---- dragging and committing (path_edit_drag.cpp) ----

  // The drafts of a grip drag: (dx, dy) is the pointer's local offset from
  // peDownLocal. Ctrl snaps both ends to 10 units, else a positive `step`
  // to the grid through `origin`; Shift keeps an anchor to 45 degree steps
  // from the press and a handle to 45 degrees about its anchor; Alt unlinks
  // a symmetric handle's opposite.
  void applyPathEditDraftDx(double dx, double dy, bool shift, bool alt, bool cmd, double step, double origin);
  // Writes the drafts into an open (preview) transaction.
  void pePreviewInto(svgscene::Transaction& tx);
  // The anchor marquee from peMarqStart to peMarqCur over the bases.
  void updatePathEditMarquee();
  // Commits a grip drag as one undo step ("Move path point", "Reshape path
  // handle", or a retract when the handle was dropped on its anchor).
  // False when nothing was committed.
  bool commitPathEdit(svgscene::Scene& scene, const PEView& view, const std::vector<std::uint64_t>& selectionAfter);
  // New path data of the edited path as one undo step.
  bool commitMasterPathD(svgscene::Scene& scene, const std::string& d, const std::string& label,
                         const std::vector<std::uint64_t>& selectionAfter);
  // A handle within 8 view points of its anchor.
  bool peCtrlHandleRetracts(const PEView& view, std::int32_t seg, std::int32_t num) const;
  // The release of a move-grip drag: the path moved by a world offset, "Move path".
  bool peCommitMoveAll(svgscene::Scene& scene, svgscene::Point worldDelta,
                       const std::vector<std::uint64_t>& selectionAfter);

  // ---- commands on the selected anchors (path_edit_commands.cpp) ----
  // Each commits one undo step on the scene or nothing; false when it
  // cannot act (not in path edit, wrong selection, nothing changed).

  bool filletSelectedCornersRadius(svgscene::Scene& scene, double radius, const std::vector<std::uint64_t>& after);
  bool smoothSelectedAnchors(svgscene::Scene& scene, const std::vector<std::uint64_t>& after);
  // 0 toggles, 4 lines, 6 cubics.
  bool pathEditSetSegType(svgscene::Scene& scene, int code, const std::vector<std::uint64_t>& after);
  bool pathEditCloneSelectedNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& after);
  // `removed` is set when no anchor was left and the element went: the
  // session has ended then.
  bool pathEditDeleteSelectedNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& after, bool* removed,
                                   bool breakClosed = true);
  // The anchor tools: a new anchor in the middle of the segment whose
  // midpoint is nearest the point, "Clone path node(s)"; the anchor at the
  // point (10 view points) made a corner, "Convert Anchor Point".
  bool addNodeAtWorld(svgscene::Scene& scene, const PEView& view, svgscene::Point world,
                      const std::vector<std::uint64_t>& after);
  bool cornerAnchorAtWorld(svgscene::Scene& scene, const PEView& view, svgscene::Point world,
                           const std::vector<std::uint64_t>& after);
  bool pathEditMoveSelectedPointsDx(svgscene::Scene& scene, double dx, double dy,
                                    const std::vector<std::uint64_t>& after);
  bool pathEditSetSelectedAnchorX(svgscene::Scene& scene, double x, double y, const std::vector<std::uint64_t>& after);
  // "x", "y", anything else both.
  bool pathEditAverageSelectedPoints(svgscene::Scene& scene, const std::string& axis,
                                     const std::vector<std::uint64_t>& after);
  bool pathEditOpenCloseSubpath(svgscene::Scene& scene, const std::vector<std::uint64_t>& after);
  std::int32_t pathEditReorientTargetSeg() const;
  bool pathEditReorientSubpath(svgscene::Scene& scene, const std::vector<std::uint64_t>& after);
  bool pathEditJoinSelectedAnchors(svgscene::Scene& scene, const std::vector<std::uint64_t>& after);
  struct AnchorInfo {
    std::size_t count = 0;
    double x = 0, y = 0;
  };
  AnchorInfo pathEditSelectedAnchorInfo() const;
  // The arrow keys: every selected anchor, of the edited path and of the
  // companions, moves the same world distance, "Move path point".
  bool nudgeSelectedNodesDx(svgscene::Scene& scene, double dx, double dy, const std::vector<std::uint64_t>& after);

  // ---- the convert-anchor gesture (path_edit_convert.cpp) ----

  // The anchor under a view point: of the edited path (not when a handle
  // is nearer), of a companion, or of `picked`, the path the scissors'
  // pick found there (12 view points).
  bool penConvertTargetAtView(const svgscene::Scene& scene, const PEView& view, svgscene::Point at,
                              std::uint64_t picked, std::uint64_t* node, std::int32_t* seg) const;
  // Arms the gesture on that anchor, entering path edit on its path (or
  // promoting the companion) first; false when path edit does not run.
  bool penConvertArm(const svgscene::Scene& scene, std::uint64_t node, std::int32_t seg);
  // The drag: once 3 view points from the anchor (`zoom` view points per
  // unit), handles towards the pointer and opposite it, Shift keeping them
  // to 45 degree steps. True when the draft changed.
  bool updatePenConvertDrag(svgscene::Point world, bool shift, double zoom);
  // The release: smooth handles after a drag, a corner after a click, one
  // "Convert Anchor Point" step; false when nothing changed.
  bool finishPenConvertDrag(svgscene::Scene& scene, const std::vector<std::uint64_t>& selectionAfter);

  // ---- the transform tools on the selected anchors (path_edit_xform.cpp) ----

  // The transform tools act on points: a session with selected anchors.
  bool xformPointsAvailable() const { return pathEdit && peSelectedPointTotal() > 0; }
  // The world box of the selected anchors, of the edited path and the
  // companions; empty when none is selected.
  svgscene::Rect peSelectedPointsWorldBBox() const;
  // The press: the commands of every path as they are now, absolute.
  void beginXformPoints();
  // A drag update: the drafts made anew from the press by the world matrix
  // and written into the (preview) transaction.
  void applyXformPointsPreview(const svgscene::Mat3& world, svgscene::Transaction& tx);
  // The release: the transformed paths as one undo step labelled by `kind`
  // ("scale", "rotate", "reflect", else shear); the anchors stay selected.
  // False when nothing was written.
  bool commitXformPoints(svgscene::Scene& scene, const svgscene::Mat3& world, const std::string& kind,
                         const std::vector<std::uint64_t>& selectionAfter);
  // Drafts and grips back to the committed commands.
  void cancelXformPointsPreview();

  // The chrome: grips, handle lines and the move grip, one device pixel
  // wide; `camera` maps world units to device pixels.
  void drawPathEdit(cairo_t* cr, const svgscene::Scene& scene, const PEView& view, bool edgesHidden) const;

  // ---- state ----

  bool pathEdit = false;
  std::uint64_t pathEditNode = 0;
  std::uint64_t peSpineGroup = 0;
  svgscene::BrushDef peSpineBrush;
  svgscene::ArtBox peSpineArt;
  svgscene::BrushStrokeInfo peSpineInfo;
  std::vector<RawSeg> peRaw;
  std::vector<RawSeg> peDraft;
  std::vector<PEGrip> peGrips;
  std::vector<PELine> peLines;
  svgscene::Mat3 peAbs;
  svgscene::Mat3 peInv;
  std::vector<std::int32_t> peSelected;
  std::vector<PECompanion> peCo;

  bool peDragging = false;
  std::int32_t peDragSeg = -1;
  bool peDragCtrl = false;
  std::int32_t peDragCtrlNum = 0;
  bool peSymmetric = false;
  bool peLinked = false;
  svgscene::Point peDownLocal;
  double peDragDx = 0, peDragDy = 0;
  bool peMarquee = false;
  svgscene::Point peMarqStart, peMarqCur;
  std::vector<std::int32_t> peMarqBase;
  std::vector<std::vector<std::int32_t>> peMarqCoBase;
  bool peDownAlt = false;
  std::int32_t peDownAnchorSeg = -1;
  bool peDownPlainAnchor = false;
  bool peMoveAll = false;
  svgscene::Point peMoveAllStart;
  svgscene::Point peMoveAllDelta;
  bool penConvert = false;
  std::int32_t penConvertSeg = -1;
  bool penConvertMoved = false;
  svgscene::Point penConvertAnchor;
  double penConvertHx = 0, penConvertHy = 0;
  bool xformPts = false;
  std::vector<RawSeg> xfPtsBase;
  std::vector<std::vector<RawSeg>> xfCoBase;

 private:
  void resetGesture();
  // The Delete keys with anchors of companions selected: every touched path
  // loses its anchors in one "Delete node" step; a path left with nothing
  // goes, and a surviving companion takes over when the edited one went.
  bool deleteAcrossPaths(svgscene::Scene& scene, bool breakClosed, bool* removed);
  // One step over the edited path (empty `d`: untouched) and companions.
  struct CompanionEdit {
    std::size_t index = 0;
    std::string d;
    std::vector<int> marks;
  };
  bool commitPaths(svgscene::Scene& scene, const std::string& label, const std::string& d,
                   const std::vector<int>* marks, const std::vector<CompanionEdit>& companions,
                   const std::vector<std::uint64_t>& after);
};

}  // namespace skiabridge
