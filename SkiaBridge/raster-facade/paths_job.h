#pragma once

// The paths of the raster facade's document: the paths scene and its undo
// bridge, the path list and the active path, path and vector-mask commands,
// shape layers, paths painted onto layers, and the paths side of the layer
// commands that copy and remove layers. It reaches the document, the History
// and the canvas only through the session. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzPathInfo.h"
#include "SkiaBridge/values/WexoDivuzPathThumbnail.h"
#include "raster-engine/geometry/geometry_frame.h"
#include "raster-engine/paths/path_records.h"

namespace photodoc {
class DivuzDocument;
class History;
class PixelTx;
class Plane8;
struct PaintSource;
}  // namespace photodoc

namespace svgscene {
class Scene;
class Transaction;
}  // namespace svgscene

namespace skiabridge {

class RasterSession;
class WexoPathsUndoBridge;
struct WexoDivuzFillOptions;

class PathsJob {
 public:
  // Appends the ids of the layers it made; answers the command's layer id,
  // 0 with `error` on failure.
  using DuplicateBody = std::function<std::uint64_t(photodoc::PixelTx&, std::vector<std::uint64_t>&, std::string*)>;
  using DeleteBody = std::function<bool(photodoc::PixelTx&, std::string*)>;

  explicit PathsJob(RasterSession& session);
  ~PathsJob();
  PathsJob(const PathsJob&) = delete;
  PathsJob& operator=(const PathsJob&) = delete;

  // The compositor's vector-mask hook and the TIFF/PSD path hooks; process-wide.
  static void installHooks();

  // Rebuilds the scene from the session's document's paths text and picks the
  // active path: the work path, else the first path, else none. Without a
  // document the scene and the active path are gone.
  void documentAdopted();

  // Null without a document.
  svgscene::Scene* scene() const { return scene_.get(); }
  // 0 when there is no scene or no such node.
  std::uint64_t rootNodeId() const;
  // Only direct `path` children of the root count.
  std::uint64_t nodeIdFor(const std::string& pathId) const;
  // The write-back after every commit, undo and redo of the scene.
  void sceneDidChange();
  // A tracked commit: written back and, unless a History step is open,
  // recorded as one step `label` ("Path" when empty).
  void sceneDidCommit(const std::string& label);
  void sceneUndo();
  void sceneRedo();
  // One History step `label` that changes layers (`raster`, may be empty)
  // and the scene (`scene`) together; either returning false rolls both
  // back. False when no step could be opened or nothing changed.
  bool runStep(const std::string& label, const std::function<bool(photodoc::PixelTx&)>& raster,
               const std::function<bool(svgscene::Transaction&)>& scene);
  // `orientation` "v" or "h".
  bool createRulerGuide(const std::string& orientation, double coord);

  // What a whole-document geometry step hands its pixel map to, so that the
  // scene moves in that step: every path (work, saved, clipping, vector-mask
  // and shape paths), the ruler guides and any other drawn element. Scene
  // undo and redo travel with the step. Main thread, during the step only.
  photodoc::geometry_ops::StepFollower geometryFollower();
  bool followGeometry(const svgscene::Mat3& map, const photodoc::IRect& oldCanvas, photodoc::PixelTx& tx,
                      std::string& message);

  // The elements of `svg` (style sheets flattened into attributes; the
  // children of its first svg element, else its top level) appended to the
  // paths root in one step `label` ("AI" when empty), after removing every
  // child of the root when `replace` is set. False with no change without a
  // document or scene, for empty text or text without elements.
  bool applyAISVG(const std::string& svg, bool replace, const std::string& label);

  // The path list in document order; empty without a document.
  std::vector<WexoDivuzPathInfo> list() const;
  // "" for none; not a History step.
  const std::string& activePathId() const { return activePathId_; }
  void setActivePathId(const std::string& pathId) { activePathId_ = pathId; }
  std::optional<WexoDivuzPathInfo> activePath() const;
  std::string clippingPathName() const;
  double clippingFlatness() const;
  bool hasPaths() const;
  // The overlay as one SVG document sized like the canvas (width, height,
  // viewBox, namespace), for the AI console; empty without a document.
  std::string aiContextSVG() const;
  std::string pathDataFor(const std::string& pathId) const;

  // Each returns the new path's id, "" on failure.
  std::string createPathWithData(const std::string& data, const std::string& kind, const std::string& name,
                                 const std::string& label);
  // `fillRGB` 0xRRGGBB, negative for none.
  std::string createShapeLayerWithPathData(const std::string& data, std::int64_t fillRGB, const std::string& label);
  bool setPathAttribute(const std::string& pathId, const std::string& key, const std::string& value,
                        const std::string& label);
  bool savePath(const std::string& pathId, const std::string& name);
  bool renamePath(const std::string& pathId, const std::string& name);
  std::string duplicatePath(const std::string& pathId);
  // With the vector masks that named the path, in one step.
  bool deletePath(const std::string& pathId);
  bool deletePaths(const std::vector<std::string>& pathIds);
  // "" clears the clipping path; the flatness (at least 0) is kept outside
  // the History.
  bool setClippingPath(const std::string& pathId, double flatness);
  // "" removes the vector mask.
  bool setVectorMask(std::uint64_t layerId, const std::string& pathId, const std::string& label, std::string* error);
  bool enableVectorMask(std::uint64_t layerId, bool enabled, std::string* error);
  // One step `label` that creates a saved path named `name` from `data` and
  // makes it the layer's vector mask; a refused binding leaves no path. The
  // new path's id (also the active path), "" on failure.
  std::string createVectorMaskPath(std::uint64_t layerId, const std::string& data, const std::string& name,
                                   const std::string& label, std::string* error);

  // combine 0 replace, 1 add, 2 subtract, 3 intersect, anything else replace.
  bool pathToSelection(const std::string& pathId, std::int64_t combine, double feather, bool antiAlias,
                       std::string* error);
  std::string makeWorkPathFromSelectionTolerance(double tolerance, std::string* error);
  // Paints through the coverage (document-sized) onto the active pixel layer
  // as one step `label`.
  bool paintPathMask(const photodoc::Plane8& coverage, const photodoc::PaintSource& source, std::uint8_t opacity,
                     std::uint8_t mode, bool preserveTransparency, const std::string& label, std::string* error);
  bool fillPath(const std::string& pathId, const WexoDivuzFillOptions& options, bool antiAlias, std::string* error);
  bool strokePath(const std::string& pathId, double width, std::uint32_t colorRGB, std::string* error);
  // Empty when the path draws nothing.
  std::optional<WexoDivuzPathThumbnail> pathThumbnail(const std::string& pathId, double width, double height) const;

  // Where a placed or new layer goes: above the active layer, on top of an
  // active group's content, on top of the roots without an active layer.
  void placeInsertParent(std::uint64_t* parent, std::int32_t* index);
  // Refreshes the bound canvas's layer structure and tells the window.
  void placeRecomposite();

  // Layer commands that copy or remove layers run their body inside one
  // step through these; vector-mask paths are copied with new layers and
  // removed with deleted ones in that same step.
  std::uint64_t duplicateInOneStep(const std::string& label, std::int64_t dx, std::int64_t dy,
                                   const DuplicateBody& body, const std::string& fallback, std::string* error);
  // `roots` are the top-level layers that disappear.
  bool deleteInOneStep(const std::string& label, const std::vector<std::uint64_t>& roots, const DeleteBody& body,
                       const std::string& fallback, std::string* error);
  // Each new layer (and everything below a new group) with a vector mask
  // gets its own copy of the path, moved by (dx, dy), inside `tx`.
  bool giveOwnVectorMaskPathsTo(const std::vector<std::uint64_t>& newIds, photodoc::PixelTx& tx,
                                const std::string& label, std::int64_t dx, std::int64_t dy);

 private:
  photodoc::DivuzDocument* document() const;
  photodoc::History& history() const;

  // The document's paths as last parsed, with the text they were parsed
  // from: a palette rebuild asks for every path's data in turn.
  const std::vector<photodoc::PathRecord>& parsedPaths() const;

  RasterSession& session_;
  mutable std::string parsedFrom_;
  mutable std::vector<photodoc::PathRecord> parsed_;
  mutable bool parsedValid_ = false;
  // The bridge is declared after the scene it observes, so it goes first.
  std::unique_ptr<svgscene::Scene> scene_;
  std::unique_ptr<WexoPathsUndoBridge> undoBridge_;
  std::string activePathId_;
};

}  // namespace skiabridge
