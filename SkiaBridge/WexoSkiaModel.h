#pragma once

// The facade of one vector document: it owns the master scene and turns each
// editor command, given in plain values with elements named by their nids
// ("data-wexo-nid"), into at most one labelled undo step of that scene, or
// into a query answer. It keeps the paint defaults of new objects, the
// current layer by name and the one live preview, each in the job type that
// uses it (vector-facade/). Commands report no error
// text: failure is the command's empty answer (false, nullopt, an empty list
// or text), and a failing command leaves neither changes nor an undo step.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace skiabridge {

class VectorArrangement;
class VectorAttributes;
class VectorBrushes;
class VectorClipboard;
class VectorCreate;
class VectorEdit;
class VectorGeometry;
class VectorGuides;
class VectorLayers;
class VectorPathEdits;
class VectorPaint;
class VectorPathfinder;
class VectorStrokes;
class VectorStructure;
class VectorSwatches;
class VectorSymbols;
class VectorText;
class VectorTransform;
class VectorVisibility;

class WexoSkiaModel {
 public:
  // The story of new point text and text on a path.
  static constexpr std::string_view kPlaceholderText = "The quick brown fox jumps over the lazy dog";
  // Sides of a polygon and points of a star beyond this are refused: the path
  // data grows with the count, and scripts can ask for any number.
  static constexpr std::int64_t kMaxShapeCorners = 1000;

  struct Paint {
    std::string fill;
    std::string stroke;
  };
  struct VariationAxis {
    std::string tag;  // four characters
    double min = 0;
    double def = 0;
    double max = 0;
    bool hidden = false;
  };

  WexoSkiaModel();
  ~WexoSkiaModel();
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

  // ---- nids and element ids (not undo steps) ----
  void masterSeedUnmarkedNids();
  std::int64_t masterEnsureElementIds();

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
  // Borrowed: valid until the next load or discard of the master.
  svgscene::Scene* masterScene() const { return master_.get(); }
  // Raised each time the master scene is replaced or discarded, so that a
  // holder of the old pointer knows it is gone even when a new scene reuses
  // its address.
  std::uint64_t masterGeneration() const { return masterGeneration_; }
  // The type-layer scene of a raster document shown in the same canvas.
  // Held weakly: when that document closes, the binding ends by itself.
  void setDivuzTextScene(std::weak_ptr<svgscene::Scene> scene) { divuzTextScene_ = std::move(scene); }
  svgscene::Scene* divuzTextScene() const { return divuzTextScene_.lock().get(); }
  // The master when a nid names an element there, else the bound type-layer
  // scene when one names an element there, else the master (null without).
  svgscene::Scene* wexoTextSceneForNids(const std::vector<std::string>& nids) const;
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

  // ---- the job types ----
  VectorCreate& creation() { return *create_; }
  const VectorCreate& creation() const { return *create_; }
  VectorEdit& edits() { return *edit_; }
  const VectorEdit& edits() const { return *edit_; }
  VectorLayers& layers() { return *layers_; }
  const VectorLayers& layers() const { return *layers_; }
  VectorTransform& transforms() { return *transform_; }
  const VectorTransform& transforms() const { return *transform_; }
  VectorGuides& guides() { return *guides_; }
  const VectorGuides& guides() const { return *guides_; }
  VectorStructure& structure() { return *structure_; }
  VectorPathfinder& pathfinder() { return *pathfinder_; }
  const VectorPathfinder& pathfinder() const { return *pathfinder_; }
  VectorPathEdits& pathEdits() { return *pathEdits_; }
  VectorSymbols& symbols() { return *symbols_; }
  VectorStrokes& strokes() { return *strokes_; }
  VectorBrushes& brushes() { return *brushes_; }
  const VectorBrushes& brushes() const { return *brushes_; }
  VectorClipboard& clipboard() { return *clipboard_; }
  VectorText& text() { return *text_; }
  const VectorText& text() const { return *text_; }
  VectorAttributes& attributes() { return *attributes_; }
  VectorArrangement& arrangement() { return *arrangement_; }
  VectorSwatches& swatches() { return *swatches_; }
  VectorPaint& paint() { return *paint_; }
  const VectorPaint& paint() const { return *paint_; }
  VectorVisibility& visibility() { return *visibility_; }
  VectorGeometry& geometry() { return *geometry_; }
  const VectorGeometry& geometry() const { return *geometry_; }

  // Services the job types share.
  // The nids of those of `ids` that are elements of the master, in order.
  std::vector<std::string> existingNids(const std::vector<std::uint64_t>& ids) const;

 private:
  std::unique_ptr<svgscene::Scene> master_;
  std::uint64_t masterGeneration_ = 0;
  std::weak_ptr<svgscene::Scene> divuzTextScene_;
  // After the master: a job's state (the preview) refers into it.
  std::unique_ptr<VectorCreate> create_;
  std::unique_ptr<VectorEdit> edit_;
  std::unique_ptr<VectorLayers> layers_;
  std::unique_ptr<VectorTransform> transform_;
  std::unique_ptr<VectorGuides> guides_;
  std::unique_ptr<VectorStructure> structure_;
  std::unique_ptr<VectorPathfinder> pathfinder_;
  std::unique_ptr<VectorPathEdits> pathEdits_;
  std::unique_ptr<VectorSymbols> symbols_;
  std::unique_ptr<VectorStrokes> strokes_;
  std::unique_ptr<VectorBrushes> brushes_;
  std::unique_ptr<VectorClipboard> clipboard_;
  std::unique_ptr<VectorText> text_;
  std::unique_ptr<VectorAttributes> attributes_;
  std::unique_ptr<VectorArrangement> arrangement_;
  std::unique_ptr<VectorSwatches> swatches_;
  std::unique_ptr<VectorPaint> paint_;
  std::unique_ptr<VectorVisibility> visibility_;
  std::unique_ptr<VectorGeometry> geometry_;
};

}  // namespace skiabridge
