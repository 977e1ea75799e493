#pragma once

// The document session of the vector facade: the master scene and the
// generation that tells its holders when it was replaced, the type-layer
// scene of a raster document shown beside it, the nids through which the
// interface names elements, and the jobs that do the work, each reached
// through its accessor (`model.layers().create(…)`). The jobs hold the
// session by reference and reach the master only through it. Main thread
// only; WexoSkiaModel is made of one.

#include <cstdint>
#include <memory>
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
class VectorEffects;
class VectorGeometry;
class VectorGuides;
class VectorHatches;
class VectorImageTrace;
class VectorLayers;
class VectorPathEdits;
class VectorPaint;
class VectorPathfinder;
class VectorPatterns;
class VectorStrokes;
class VectorStructure;
class VectorSwatches;
class VectorSymbols;
class VectorText;
class VectorTransform;
class VectorVisibility;

class VectorSession {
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

  VectorSession(const VectorSession&) = delete;
  VectorSession& operator=(const VectorSession&) = delete;

  // ---- scenes ----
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

  // ---- nids and element ids (not undo steps) ----
  void masterSeedUnmarkedNids();
  std::int64_t masterEnsureElementIds();
  // The nids of those of `ids` that are elements of the master, in order.
  std::vector<std::string> existingNids(const std::vector<std::uint64_t>& ids) const;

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
  VectorPatterns& patterns() { return *patterns_; }
  VectorEffects& effects() { return *effects_; }
  const VectorEffects& effects() const { return *effects_; }
  VectorImageTrace& imageTrace() { return *imageTrace_; }
  VectorHatches& hatches() { return *hatches_; }
  const VectorHatches& hatches() const { return *hatches_; }

 protected:
  VectorSession();
  ~VectorSession();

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
  std::unique_ptr<VectorPatterns> patterns_;
  std::unique_ptr<VectorEffects> effects_;
  std::unique_ptr<VectorImageTrace> imageTrace_;
  std::unique_ptr<VectorHatches> hatches_;
};

}  // namespace skiabridge
