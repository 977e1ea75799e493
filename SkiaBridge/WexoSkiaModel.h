#pragma once

// The facade of one vector document, made of the document session
// (vector-facade/vector_session.h), which owns the master scene and hands out
// the jobs. It turns each editor command, given in plain values with elements
// named by their nids ("data-wexo-nid"), into at most one labelled undo step
// of that scene, or into a query answer. It keeps the paint defaults of new
// objects, the current layer by name and the one live preview, each in the
// job type that uses it (vector-facade/). Commands report no error text:
// failure is the command's empty answer (false, nullopt, an empty list or
// text), and a failing command leaves neither changes nor an undo step.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

class WexoSkiaModel : public VectorSession {
 public:
  struct VariationAxis {
    std::string tag;  // four characters
    double min = 0;
    double def = 0;
    double max = 0;
    bool hidden = false;
  };

  WexoSkiaModel() = default;
  WexoSkiaModel(const WexoSkiaModel&) = delete;
  WexoSkiaModel& operator=(const WexoSkiaModel&) = delete;

  // ---- paint defaults of new objects (no master needed) ----
  // Each side is trimmed; an absent or blank side keeps the old value.
  void setCurrentShapePaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke);
  void setCurrentTextPaint(std::optional<std::string_view> fill, std::optional<std::string_view> stroke);
  // 0 or a positive finite width; anything else is ignored.
  void setCurrentShapeStrokeWidth(double width);
  std::optional<double> currentShapeStrokeWidth() const;
  // Kept unless empty.
  void setCurrentTextFontFamily(std::string_view family);
  const std::string& currentTextFontFamily() const;
  // Positive finite sizes only.
  void setCurrentTextFontSize(double size);
  std::optional<double> currentTextFontSize() const;
  // Family exactly "text" gives the text paint, anything else the shape paint.
  Paint currentPaintForFamily(std::optional<std::string_view> family) const;

  // ---- documents ----
  // The text parsed and written back; the model is not touched.
  static std::optional<std::string> roundTripSVG(std::optional<std::string_view> svg);
  // Replaces the side document that layersJSONWithCurrentLayer reads.
  bool ingestSVG(std::optional<std::string_view> svg);
  // Replaces the master with the parsed text: layers identified, history
  // empty, clean. Malformed text is read as far as it goes.
  bool loadMasterSVG(std::optional<std::string_view> svg);
  bool hasMaster() const { return master_ != nullptr; }
  void discardMaster();
  // The master as it stands, nids included.
  std::optional<std::string> serializeMaster() const;
  // The text to save: no open preview, no nids, path data in relative form.
  std::optional<std::string> serializeMasterForSave();

  // ---- undo and dirty state ----
  bool undo();
  bool redo();
  bool canUndo() const;
  bool canRedo() const;
  std::string undoLabel() const;
  std::string redoLabel() const;
  std::int64_t undoCursor() const;
  std::vector<std::string> undoStackLabels() const;
  bool isDirty() const;
  void markClean();
  void resetUndo();

  // ---- previews ----
  bool hasPreview() const;
  // Rolls back whatever preview is open; harmless when none is.
  void masterTransformClearPreview();
  // kind "scale" (sx, sy in percent), "rotate" (angle in degrees,
  // counter-clockwise on screen), "reflect" (axis "horizontal", "free" or
  // else vertical) or "shear" (axis "vertical" or else horizontal), about the
  // anchor point (0..8 of the selection box row by row, else its centre).
  bool masterTransformPreview(const std::vector<std::string>& nids, std::optional<std::string_view> kind, double sx,
                              double sy, double angle, std::optional<std::string_view> axis, std::int64_t anchor);
  bool masterMovePreview(const std::vector<std::string>& nids, double dx, double dy);

  // ---- layers (addressed by name; the bottom-most of equal names) ----
  std::optional<std::string> masterLayersJSONWithCurrentLayer(std::string_view current) const;
  std::optional<std::string> layersJSONWithCurrentLayer(std::string_view current) const;
  std::optional<std::string> masterCurrentLayerName() const;
  const std::string& currentLayer() const;
  bool masterSetCurrentLayer(std::string_view name);
  // An empty name becomes "Layer N" with the smallest free N.
  bool masterLayerCreate(std::string_view name);
  bool masterLayerDelete(std::string_view name);
  bool masterLayerRename(std::string_view name, std::string_view new_name);
  bool masterLayerSetVisible(std::string_view name, bool visible);
  bool masterLayerSetLocked(std::string_view name, bool locked);
  bool masterLayerSetColor(std::string_view name, std::string_view hex);
  bool masterLayerSetOptions(std::string_view name, std::string_view new_name, std::string_view hex, bool visible,
                             bool locked);
  // A positive delta moves the layer towards the front.
  bool masterLayerMove(std::string_view name, std::int64_t delta);
  bool masterLayerClone(std::string_view name, std::string_view new_name);
  bool masterLayerMergeDown(std::string_view name);
  bool masterLayerMergeAll();
  bool masterLayersReverse();

  // ---- guides and root settings (guides.h) ----
  bool masterCreateGuide(std::string_view orientation, double coord);
  bool masterMoveGuideId(std::string_view id, double coord);
  bool masterSetColorMode(std::string_view mode);
  bool masterSetRulerOrigin(double x, double y);
  // {x, y} in user units.
  std::pair<double, double> masterRulerOrigin() const;

  // ---- creation: each answers the new element's nid ----
  // shape "ellipse", "roundedrect", anything else a rectangle.
  std::optional<std::string> masterCreateShape(std::string_view shape, std::optional<std::string_view> layer, double x,
                                               double y, double w, double h);
  std::optional<std::string> masterCreateLine(std::optional<std::string_view> layer, double x1, double y1, double x2,
                                              double y2);
  // Angles in radians.
  std::optional<std::string> masterCreatePolygon(std::optional<std::string_view> layer, double cx, double cy,
                                                 double r, double rot);
  std::optional<std::string> masterCreatePolygon(std::optional<std::string_view> layer, double cx, double cy,
                                                 double r, std::int64_t sides, double rot);
  std::optional<std::string> masterCreateStar(std::optional<std::string_view> layer, double cx, double cy, double r,
                                              double rot);
  std::optional<std::string> masterCreateStar(std::optional<std::string_view> layer, double cx, double cy, double r1,
                                              double r2, std::int64_t points, double rot);
  std::optional<std::string> masterCreateRoundedRect(std::optional<std::string_view> layer, double x, double y,
                                                     double w, double h, double rx);
  std::optional<std::string> masterCreateTextAt(double x, double y, std::optional<std::string_view> layer);
  std::optional<std::string> masterCreateTextOnPathForNid(std::string_view nid, std::optional<std::string_view> layer);

  // ---- nudge, delete, duplicate ----
  bool masterNudgeSelection(const std::vector<std::string>& nids, double dx, double dy);
  bool masterDeleteSelection(const std::vector<std::string>& nids);
  // Copies stay in place on top of their siblings; the sources move by the
  // offset. Answers the sources' nids.
  std::vector<std::string> masterDuplicateSelection(const std::vector<std::string>& nids, double offset_x = 20,
                                                    double offset_y = 20);

  // ---- transforms: each answers the nids of the resulting elements ----
  std::vector<std::string> masterTransformCommit(const std::vector<std::string>& nids,
                                                 std::optional<std::string_view> kind, double sx, double sy,
                                                 double angle, std::optional<std::string_view> axis,
                                                 std::int64_t anchor, bool copy, std::optional<std::string_view> label);
  // With has_pivot and an anchor outside 0..8, about (pivot_x, pivot_y).
  std::vector<std::string> masterTransformCommit(const std::vector<std::string>& nids,
                                                 std::optional<std::string_view> kind, double sx, double sy,
                                                 double angle, std::optional<std::string_view> axis,
                                                 std::int64_t anchor, double pivot_x, double pivot_y, bool has_pivot,
                                                 bool copy, std::optional<std::string_view> label);
  std::vector<std::string> masterMoveSelection(const std::vector<std::string>& nids, double dx, double dy, bool copy,
                                               std::optional<std::string_view> label);
  // Each element about the centre of its own bounds; scales in percent.
  std::vector<std::string> masterTransformEach(const std::vector<std::string>& nids, double scale_h, double scale_v,
                                               double move_h, double move_v, double angle, bool random, bool copy);

  // ---- scenes, selection ids, panel JSON, font axes ----
  std::vector<std::string> masterSelectionNids() const;
  // The nids of the selectable objects of a layer (by name; the current
  // layer for none). Elements without a nid are given one.
  std::vector<std::string> masterSelectAllNids(std::optional<std::string_view> layer);
  // Select Same: the nids of the objects matching the criterion ("fill",
  // "stroke", "weight", "opacity", "blend", "fillstroke" or "paint",
  // "style", "inverse", "masks", "stray") against the first current object
  // (the master's selection when `nids` names none); none when the
  // criterion cannot run.
  std::optional<std::vector<std::string>> masterSelectAdvanced(std::string_view criterion,
                                                              const std::vector<std::string>& nids);
  std::vector<std::uint64_t> masterNodeIdsForNids(const std::vector<std::string>& nids) const;
  std::optional<std::string> selectedPanelJSON(bool path_edit) const;
  std::optional<std::string> selectedPanelJSONForNids(const std::vector<std::string>& nids, bool path_edit) const;
  static std::vector<VariationAxis> fontVariationAxes(std::string_view family);
};

}  // namespace skiabridge
