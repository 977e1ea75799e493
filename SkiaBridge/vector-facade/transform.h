#pragma once

// The transforms of the vector facade: the one live preview (a transform or
// a move, rolled back before any other change), the transform and move
// commits and Transform Each. Elements are named by their nids; each commit
// answers the nids of the resulting elements. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

class VectorTransform {
 public:
  explicit VectorTransform(VectorSession& session) : session_(session) {}
  VectorTransform(const VectorTransform&) = delete;
  VectorTransform& operator=(const VectorTransform&) = delete;

  // ---- the preview ----
  bool hasPreview() const { return previewTx_.has_value(); }
  // Rolls back and drops the open preview; harmless when none is. The
  // preview refers into the master: it ends before the master changes hands.
  void closePreview();
  // Makes an open preview transaction of another job the one preview; the
  // caller closed the previous one first.
  void keepPreview(svgscene::Transaction tx) { previewTx_.emplace(std::move(tx)); }
  // Whether the open preview only changes attributes, so it can be taken out
  // of a copy of the master without touching the master; false with none.
  bool previewChangesAttributesOnly() const;
  // Takes such a preview back out of `copy`, a copy of the master; the master
  // keeps it. Nothing otherwise.
  void removePreviewFrom(svgscene::Node& copy);
  // The nodes the open preview changed; none when none is open.
  svgscene::IdSet previewNodeIds() const;
  // The open preview's label; empty when none is open.
  std::string previewLabel() const { return previewTx_ ? previewTx_->changes.label : std::string(); }
  // Commits the open preview as an ordinary step labelled `label` (an empty
  // one leaves none); 0 when none is open, 1 for a step, 2 when it held no
  // change.
  int commitPreview(std::string label);
  // kind "scale" (sx, sy in percent), "rotate" (angle in degrees,
  // counter-clockwise on screen), "reflect" (axis "horizontal", "free" or
  // else vertical) or "shear" (axis "vertical" or else horizontal), about the
  // anchor point (0..8 of the selection box row by row, else its centre).
  bool transformPreview(const std::vector<std::string>& nids, std::optional<std::string_view> kind, double sx,
                        double sy, double angle, std::optional<std::string_view> axis, std::int64_t anchor);
  bool movePreview(const std::vector<std::string>& nids, double dx, double dy);

  // ---- commits ----
  // With has_pivot and an anchor outside 0..8, about (pivot_x, pivot_y).
  std::vector<std::string> transformCommit(const std::vector<std::string>& nids, std::optional<std::string_view> kind,
                                           double sx, double sy, double angle, std::optional<std::string_view> axis,
                                           std::int64_t anchor, double pivot_x, double pivot_y, bool has_pivot,
                                           bool copy, std::optional<std::string_view> label);
  std::vector<std::string> moveSelection(const std::vector<std::string>& nids, double dx, double dy, bool copy,
                                         std::optional<std::string_view> label);
  // A canvas gesture's matrix in world units. Each element takes it in its
  // parent's coordinates, so what lands is what the ghost showed inside
  // transformed groups too. A scale (`scale` set, factors about `anchor`)
  // rewrites geometry where it can; what the rewrite does not reach takes
  // the matrix.
  struct Gesture {
    svgscene::Mat3 world;
    bool scale = false;
    double sx = 1;
    double sy = 1;
    svgscene::Point anchor;
    // A turn by `angle` degrees about `anchor`: written as "rotate(…)" where
    // the parent's space is the world's.
    bool rotate = false;
    double angle = 0;
    bool copy = false;
    std::string label;
  };
  // A scale of a lone area text (no transform of its own or above it)
  // reflows it instead: its frame takes the scaled box and the type keeps
  // its size, one "Text" step.
  std::vector<std::string> gestureCommit(const std::vector<std::string>& nids, const Gesture& gesture);
  // The one preview of a gesture, as its commit will leave the elements: a
  // scale rewrites geometry where it can, strokes and pattern tiles as the
  // settings say; a lone area text reflows its frame; anything else takes
  // the matrix in each element's parent's space.
  bool gesturePreview(const std::vector<std::string>& nids, const Gesture& gesture);
  // The first element's leading rotation becomes `angle` degrees (clockwise
  // on screen) about its outline's centre, one "transform" step; texts,
  // groups and images have no outline and are refused. Answers the nids.
  std::vector<std::string> setRotationAngle(const std::vector<std::string>& nids, double angle);
  // Drops the transforms of the elements and their area partners as one
  // "Reset Transformation" step. Answers the nids.
  std::vector<std::string> resetTransform(const std::vector<std::string>& nids);
  // Process-wide: whether scaling also scales stroke widths and pattern tiles.
  static void setScaleStrokes(bool on);
  static bool scaleStrokes();
  static void setTransformPatternTiles(bool on);
  static bool transformPatternTiles();

  // Each element about the centre of its own bounds; scales in percent.
  std::vector<std::string> transformEach(const std::vector<std::string>& nids, double scale_h, double scale_v,
                                         double move_h, double move_v, double angle, bool random, bool copy);

 private:
  // Opens a preview transaction that prepends `matrix` to each listed element.
  bool openMatrixPreview(std::string label, const std::vector<std::uint64_t>& ids, const svgscene::Mat3& matrix);
  // Prepends `matrix` to each listed element inside `tx`; a clone listed
  // with its original changes once.
  void prependOnce(svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids, const svgscene::Mat3& matrix);
  // The copy or move targets of a transform or move commit and the elements
  // it answers with: the copies when `copy` (false when none was made),
  // else the elements with their area partners, each once.
  bool commitTargets(svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids, bool copy,
                     std::vector<std::uint64_t>* targets, std::vector<std::uint64_t>* result);
  svgscene::Scene* master() const;

  VectorSession& session_;
  std::optional<svgscene::Transaction> previewTx_;
};

// A scale of this element alone reflows it: an area text with no transform
// of its own or above it.
bool wexo_area_reflow_applies(const svgscene::Scene& scene, std::uint64_t id);

}  // namespace skiabridge
