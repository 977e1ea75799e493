#pragma once

// Vector brushes on the master: the one active brush the pencil uses, brush
// definitions read from the Brushes palette's JSON, applying, updating and
// removing brushes on the selection, pencil strokes (plain, brushed, or
// redrawing the selected path or stroke group in place), paths from ready
// path data, and the definition JSON of the selection for a new brush.
// Every command is at most one undo step; a refusal changes nothing and
// answers nothing. Brush JSON is outside input: its art is checked and its
// cost bounded by the engine before anything is built. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/effects/brush_def.h"
#include "vector-engine/effects/brush_stamp_layout.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// The active brush; every setting starts from these values.
struct WexoActiveBrush {
  std::string markup;  // empty: no active brush
  double spacing = 0;
  double scale = 1;
  bool follow = true;
  svgscene::Rect bboxHint;  // the JSON's box, for art that cannot be measured
  std::string id;
  std::string json;  // the whole text that set the brush
  svgscene::BrushDef def;
};

// Definitions made from the selection bring along at most this much of the
// markup they refer to.
inline constexpr std::size_t kDefinitionDefsLimit = 262144;

// Fills the fields of `def` other than markup, spacing, scale and follow
// from the brush JSON object; values of the wrong type are ignored.
void wexo_read_brush_def(const nlohmann::json& object, svgscene::BrushDef& def);
// The box of art markup, references resolved in the master; empty for none.
svgscene::Rect wexo_markup_bounds(const svgscene::Scene& scene, std::string_view markup);
// The brush JSON with "x", "y", "w", "h" set from the box when it is not
// empty, keys sorted, no white space, whole numbers without decimals;
// empty for text that is no JSON object.
std::string wexo_brush_def_json(std::string_view json, const svgscene::Rect& box);
// The selection definition JSON of the elements, or none.
std::optional<std::string> wexo_selection_definition_json(svgscene::Scene& scene,
                                                         const std::vector<std::uint64_t>& ids);
// Normalised drawing speeds along a stroke from its time stamps; empty
// when there are fewer than two or the stroke has no length.
svgscene::VelocityProfile wexo_stroke_speed_profile(const std::vector<svgscene::Point>& points,
                                                    const std::vector<double>& times, double zoom);

class VectorBrushes {
 public:
  explicit VectorBrushes(VectorSession& session) : session_(session) {}
  VectorBrushes(const VectorBrushes&) = delete;
  VectorBrushes& operator=(const VectorBrushes&) = delete;

  // Empty or unusable text (no object, no non-empty "markup", art the
  // engine refuses) leaves no active brush.
  void setActiveBrushJSON(std::string_view json);
  const WexoActiveBrush& activeBrush() const { return active_; }

  // The selection definition JSON of the named elements, else of the
  // scene's selection.
  std::optional<std::string> defineBrushJSON(const std::vector<std::string>& nids);
  std::optional<std::string> defineHatchJSON(const std::vector<std::string>& nids) { return defineBrushJSON(nids); }
  // The definitions the markup refers to, as copied with it.
  std::optional<std::string> defsMarkupForMarkup(std::string_view markup) const;

  // Paths and shapes become stroke groups, stroke groups are rebuilt from
  // their spines; one "Apply Brush" step. The new groups' nids, selected.
  std::optional<std::vector<std::string>> applyBrushToSelection(const std::vector<std::string>& nids,
                                                                std::string_view json);
  // Applies the brush to those named stroke groups whose brush id is the
  // JSON's "id".
  std::optional<std::vector<std::string>> updateBrushOnSelection(const std::vector<std::string>& nids,
                                                                 std::string_view json);
  // Stroke groups become plain stroked paths along their spines; one
  // "Remove Brush" step. The new paths' nids, selected.
  std::optional<std::vector<std::string>> removeBrushFromSelection(const std::vector<std::string>& nids);

  // A freehand stroke in document coordinates drawn at `zoom`: a fitted
  // path, or a stroke group with the active brush; it replaces a single
  // selected path or stroke group not inside definitions or transformed
  // groups ("Redraw"). The new element's nid.
  std::optional<std::string> pencilStroke(const std::vector<svgscene::Point>& points,
                                          const std::optional<std::vector<double>>& times,
                                          std::optional<std::string_view> layer, double zoom);
  // A path with the path data as given, on top of the layer.
  std::optional<std::string> createPath(std::string_view d, std::optional<std::string_view> layer, bool select);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
  WexoActiveBrush active_;
};

}  // namespace skiabridge
