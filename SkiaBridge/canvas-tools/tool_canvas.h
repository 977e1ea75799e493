#pragma once

// What a canvas tool sees of its canvas: the camera as far as tools use it,
// the pointer and frame requests. The canvas (WexoSkiaView) implements it;
// tests give tools a fake. Main thread only.

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/move_snap.h"
#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "SkiaBridge/values/WexoCanvasViewOptions.h"

#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/effects/gradient_tool.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class LiveInfoBox;

}  // namespace skiabridge

namespace svgscene {
class Scene;
class TextEngine;
}  // namespace svgscene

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

// Where a scissors click would cut: the element, the segment of its
// outline, the parameter on it and the world point.
// A command for the text being edited that the window applies through its
// engine: "metric" (`name` "size", "tracking" or "leading" changed by
// `delta`), "resetTracking", "align" (`name` a paragraph alignment code)
// or "style" (`name` "bold" or "italic" toggled). `nid` names the text.
struct TextEditCommand {
  std::string kind;
  std::string nid;
  std::string name;
  double delta = 0;
};

// What the window hears of an edit in place: it began (with the caret),
// the content changed (with the whole text and the caret; only where no
// master takes the edit itself) or it ended. The caret counts UTF-16 units.
struct TextEditNotice {
  enum class Kind { began, changed, ended };
  Kind kind = Kind::began;
  std::string nid;
  std::string text;
  std::int64_t caret = 0;
};

// The selection of the text being edited, in characters (grapheme
// clusters): whether a range is selected, the text's length and the
// selection's ends, start not after end.
struct TextSelectionReport {
  bool hasRange = false;
  std::uint64_t length = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const TextSelectionReport&) const = default;
};

// A bracket drag's result for a text on a path, one undo step `label`:
// the start offset (set when `setStart`), the end offset (-1 for none, set
// when `setEnd`) and the side (set when `setFlip`).
struct TextPathPlacement {
  bool setStart = false;
  double startOffset = 0;
  bool setEnd = false;
  double endOffset = -1;
  bool setFlip = false;
  bool flip = false;
  std::string label;
};

struct ScissorTarget {
  bool found = false;
  std::uint64_t node = 0;
  int index = 0;
  double t = 0;
  WexoPoint cut;
};

class ToolCanvas {
 public:
  virtual ~ToolCanvas() = default;

  // The grid point nearest `world` while snapping is on, else `world`.
  virtual WexoPoint gridSnap(WexoPoint world) const = 0;
  virtual const WexoSnapConfig& snapConfig() const = 0;
  // View points per world unit at the current camera; 0 without a page.
  virtual double viewPointsPerUnit() const = 0;
  // Device pixels per view point.
  virtual double backingScale() const = 0;

  // The scene a path edit works on (the master's), null without one, and
  // the camera from world units to device pixels.
  virtual svgscene::Scene* editScene() { return nullptr; }
  virtual svgscene::Mat3 worldToDevice() const { return {}; }

  // The left button is down on the canvas.
  virtual bool leftButtonDown() const = 0;
  // A host shows the canvas; a detached canvas takes no gesture further.
  virtual bool attachedToHost() const = 0;

  // An editable scene is shown.
  virtual bool sceneShown() const = 0;
  // Every selected element is a picture.
  virtual bool selectionIsAllImages() const = 0;
  // The selection is a lone area text that a resize reflows.
  virtual bool selectionReflowsOnResize() const { return false; }
  // The union of the selected elements' visual bounds, world units; empty
  // without a selection.
  virtual svgscene::Rect selectionInkBox() const = 0;

  // A coalesced frame request, a frame now, and a frame over the document
  // raster as it is cached.
  virtual void setNeedsRender() = 0;
  virtual void renderNow() = 0;
  virtual void presentFromCache() = 0;
  // The next frame is drawn whole, not only where something changed.
  virtual void markFullRedraw() = 0;
  // The current tool's overlay started or stopped animating.
  virtual void overlayAnimationChanged() = 0;
  // Where marching dashes of a `cycle` view points long pattern stand now,
  // in device pixels.
  virtual float antsPhaseForCycle(double cycle) const = 0;
  // Drops the pictures a live move drew of the selection and the rest.
  virtual void clearMovePreviewPictures() = 0;

  // What tools make goes to the window's model; world units.
  virtual void createLine(WexoPoint from, WexoPoint to) = 0;
  // Path data of absolute M, L and Z; `select` selects the new path.
  virtual void createPath(const std::string& d, bool select) = 0;
  // The points a spray or eraser drag swept, in drawing order.
  virtual void brushStroke(const std::vector<WexoPoint>& /*points*/) {}
  // A Free Hand stroke: its world points, the time of each (seconds on a
  // monotonic clock) and the view points per world unit it was drawn at.
  virtual void pencilStroke(const std::vector<WexoPoint>& /*points*/, const std::vector<double>& /*times*/,
                            double /*zoom*/) {}
  // The Eyedropper picked the object with that nid, or empty canvas (none).
  virtual void eyedropperPicked(const std::optional<std::string>& /*nid*/) {}
  // The Text Pencil's settings the window gave this canvas; null without.
  virtual TextPencilSettings* textPencilSettings() { return nullptr; }
  // The Text Pencil was made the current tool.
  virtual void textPencilChosen() {}
  // A Text Pencil stroke to write into the document.
  virtual void textPencilStroke(const TextPencilCommit& /*commit*/) {}
  // The current tool's name ("spray", "eraser", …).
  virtual std::string_view currentTool() const { return {}; }
  // The stored width of the spray's or the eraser's brush, world units, as
  // the window gave it (not checked).
  virtual double brushWidth(bool /*spray*/) const { return 0; }
  // Seconds on a monotonic clock, for the times of stroke points.
  virtual double strokeSeconds() const;

  // The window's box of live measurements, one per canvas.
  virtual LiveInfoBox& liveInfo() = 0;

  // Shapes a drag drew: a box (kind "rect", "roundedrect" or "ellipse"),
  // or a polygon or star about a centre, rotation in radians. A click
  // without a drag asks for the shape dialog at the point.
  virtual void createShape(std::string_view /*kind*/, const svgscene::Rect& /*box*/) {}
  virtual void createPolygon(std::string_view /*kind*/, WexoPoint /*centre*/, double /*radius*/,
                             double /*rotation*/) {}
  virtual void shapeDialog(std::string_view /*kind*/, WexoPoint /*at*/) {}
  // A measurement from one world point to another; the angle in degrees,
  // counter-clockwise on screen.
  virtual void measured(WexoPoint /*from*/, WexoPoint /*to*/, double /*distance*/, double /*angle*/) {}
  // A tool hands the choice back to another ("select" after a zoom drag).
  virtual void selectTool(std::string_view /*tool*/) {}

  // ---- What the selection tools ask of the scene (node ids) ----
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
  // The anchor of a drawn element near a world point (the measure's ends);
  // false when none is near enough.
  virtual bool measureSnap(WexoPoint /*world*/, WexoPoint* /*snapped*/) const { return false; }
  // The page, world units; empty without one.
  virtual svgscene::Rect pageBox() const { return {}; }
  // The guide under a view point; false without one.
  virtual bool guideAt(WexoPoint /*view*/, std::string* /*id*/, std::string* /*kind*/, double* /*coord*/) const {
    return false;
  }
  // A dragged guide shows at a coordinate (or, with an empty id, as it is).
  virtual void showGuideAt(const std::string& /*id*/, const std::string& /*kind*/, double /*coord*/) {}
  // Moves a guide as one undo step; false when nothing moved.
  virtual bool moveGuide(const std::string& /*id*/, double /*coord*/) { return false; }
  // The camera zooms to a world box, or by a factor about a view point.
  virtual void zoomToBox(const svgscene::Rect& /*box*/) {}
  virtual void zoomClick(bool /*out*/, WexoPoint /*view*/) {}
  // Pans the camera by a view offset.
  virtual void panBy(WexoPoint /*viewDelta*/) {}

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
  // The selection shown transformed in the scene itself (a live drag), and
  // that preview dropped.
  virtual void previewTransform(const svgscene::Mat3& /*world*/) {}
  virtual void dropTransformPreview() {}
  // An anchor of the selection, or a reference point of its box, near a
  // world point; false when none is within 8 view points.
  virtual bool pivotSnap(WexoPoint /*world*/, WexoPoint* /*snapped*/) const { return false; }

  // ---- What the Type on a Path tool asks ----
  // The outline point nearest a world point within 10 view points over the
  // whole scene (nothing inside definitions); `outline` counts lines as
  // open paths. The later of equals.
  virtual ScissorTarget scissorPickAt(WexoPoint /*world*/, bool /*outline*/) const { return {}; }
  // The first text in document order whose text path names the element
  // with that "id"; 0 for none or an empty id.
  virtual std::uint64_t textOnPathFor(const std::string& /*host*/) const { return 0; }

  // ---- What the scissors ask ----
  virtual bool nodeExists(std::uint64_t /*id*/) const { return false; }
  // The outline point nearest a world point within 10 view points, of the
  // `only` elements when that is not empty; the later of equals.
  virtual ScissorTarget scissorTarget(WexoPoint /*world*/, const std::vector<std::uint64_t>& /*only*/) const {
    return {};
  }
  // Cuts as one step and selects the pieces (their ids in `pieces`, the new
  // second piece in `second`, 0 when none); false when refused.
  virtual bool scissorCut(const ScissorTarget& /*at*/, std::vector<std::uint64_t>* /*pieces*/,
                          std::uint64_t* /*second*/) {
    return false;
  }
  // A shape (or anything with an outline) turned in place into a path that
  // keeps its id, transform and styling, one "Convert to Path" step, the
  // path selected; its node id, or 0 when it cannot be.
  virtual std::uint64_t convertLeafToPath(std::uint64_t /*id*/) { return 0; }

  // ---- What the gradient tool asks ----
  // The master scene the canvas shows, to read; none without a master.
  virtual const svgscene::Scene* masterScene() const { return nullptr; }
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
  // A tool's refusal, said to the user.
  virtual void reportToolFailure(const std::string& /*operation*/, const std::string& /*sentence*/) {}
  // ---- What the text tools ask ----
  // New text made on the master as one undo step and selected: point text
  // at a world point, area text in a world box (with the paragraph engine
  // when asked), text along the path with that nid. The new text's node id,
  // or 0 when refused.
  virtual std::uint64_t createTextAt(WexoPoint /*world*/) { return 0; }
  virtual std::uint64_t createAreaText(const svgscene::Rect& /*box*/, bool /*paragraphEngine*/) { return 0; }
  virtual std::uint64_t createTextOnPath(const std::string& /*pathNid*/) { return 0; }
  // The area text with nid `from` threads into the one with nid `to`, or
  // into a new empty frame at a world box; each one step, false when refused.
  virtual bool threadLink(const std::string& /*from*/, const std::string& /*to*/) { return false; }
  virtual bool threadNewAreaBox(const std::string& /*from*/, double /*x*/, double /*y*/, double /*w*/, double /*h*/) {
    return false;
  }
  // The master's history moved under the tool: the window hears of it.
  virtual void masterCommitted() {}
  // The shown scene changed inside an open transaction: drawn again now.
  virtual void sceneEdited() { markFullRedraw(); renderNow(); }
  // The canvas's engine for measuring text; null without fonts.
  virtual svgscene::TextEngine* textEngine() { return nullptr; }
  virtual void textEditCommand(const TextEditCommand& /*command*/) {}
  // Applies a bracket drag to the text on a path with that nid; false when
  // refused.
  virtual bool placeTextOnPath(const std::string& /*nid*/, const TextPathPlacement& /*placement*/) { return false; }
  // A double click of the selection tools on text opens it with the Type
  // tool; false when no editable text is under the world point.
  virtual bool beginTextEditAt(WexoPoint /*world*/) { return false; }
  // A raster image's type layer under the world point goes back into the
  // edited scene as live text: its node id, 0 when there is none.
  virtual std::uint64_t reopenTypeLayerAt(WexoPoint /*world*/) { return 0; }
  // The edit of a kept text ended; a raster image freezes it into a type
  // layer.
  virtual void textEditEnded(std::uint64_t /*node*/) {}
  virtual void textEditNotice(const TextEditNotice& /*notice*/) {}
  // The edited text's selection or length changed since the last report.
  virtual void textSelectionChanged(const TextSelectionReport& /*report*/) {}
  // An edit ended by Escape or Ctrl+Return asks for the selection tool.
  virtual void requestSelectTool() { selectTool("select"); }
  // Untyped sample text is kept when its edit ends (a raster image's Type
  // click makes a type layer of it).
  virtual bool keepsUntypedSample() const { return false; }
  // A selection tool's Alt-double-click: Area Type Options for the area
  // text under the world point, or the original of the linked image there;
  // false when neither is there.
  virtual bool areaTypeOptionsAt(WexoPoint /*world*/) { return false; }
  virtual bool editOriginalAt(WexoPoint /*world*/) { return false; }
  // The outline under the scissors with its anchors and the cut point.
  virtual void drawScissorHover(cairo_t* /*cr*/, const cairo_matrix_t& /*camera*/, const ScissorTarget& /*at*/) {}
};

}  // namespace skiabridge
