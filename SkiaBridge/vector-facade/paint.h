#pragma once

// Paint of the vector facade: fill and stroke colours, gradients and their
// stop colours, Switch fill and stroke, the eyedropper, the non-scaling
// stroke switch, and the live colour, gradient, stop-colour and text
// previews, each held as the facade's one preview. Commands are one undo
// step each and roll an open preview back first, so a preview never leaks
// into a step. Elements are named by their nids. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/effects/gradient_definitions.h"
#include "vector-engine/effects/mesh_building.h"

namespace skiabridge {

// A preview colour: exactly "none" or "one" is "none", a value of
// hexadecimal digits only takes a "#" in front, anything else ("#00f",
// "red", "url(#g)") stays as it is.
std::string wexo_preview_color(std::string_view value);
// The ids a node stands for: a "g" or "a" element its element children's,
// anything else its own.
void wexo_leaf_elements(const svgscene::Node& node, std::vector<std::uint64_t>& out);

// One stop of a gradient description; a missing offset is 0, a missing
// colour black, a missing opacity 1.
struct WexoGradientStopArgs {
  std::optional<double> offset;
  std::optional<std::string> color;
  std::optional<double> opacity;
};
struct WexoGradientParams {
  std::optional<double> start_radius, end_radius, focus_offset;
};
// kind "radial", "sweep", "conical" or else linear; spread "reflect",
// "repeat" or else none. False for fewer than two stops.
bool wexo_gradient_spec_from_args(std::optional<std::string_view> kind, std::optional<std::string_view> spread,
                                  const std::vector<WexoGradientStopArgs>& stops,
                                  const std::optional<WexoGradientParams>& params, double angle,
                                  svgscene::GradientSpec* out);

// The gradient of an element as the gradient palette reads it.
struct WexoGradientDescription {
  std::string target;  // as asked
  std::string type;    // "linear", "radial", "sweep" or "conical"
  std::string spread_method;
  std::vector<svgscene::ColorStop> stops;
  std::optional<double> angle;  // all but radial
  std::optional<double> start_radius, end_radius, focus_offset;  // conical only
  // {"target":…, "type":…, "spreadMethod":…, "stops":[{"offset","color","opacity"}], …}
  std::string json() const;
};

// One corner of a mesh request; a missing colour is grey, a missing
// opacity 1.
struct WexoMeshCornerArgs {
  std::optional<std::string> color;
  std::optional<double> opacity;
};
// The mesh of an element as the gradient palette reads it.
struct WexoMeshDescription {
  std::string target;  // as asked
  std::string type;
  std::string units;  // "objectBoundingBox" or "userSpaceOnUse"
  std::int32_t rows = 0, cols = 0;
  std::vector<std::vector<svgscene::MeshCorner>> colors;
};

class VectorPaint {
 public:
  inline static constexpr std::string_view kPaintPreview = "paint-preview";
  inline static constexpr std::string_view kFontPreview = "font-preview";
  inline static constexpr std::string_view kGradientPreview = "gradient-preview";
  inline static constexpr std::string_view kStopPreview = "gradient-stop-preview";

  explicit VectorPaint(VectorSession& session) : session_(session) {}
  VectorPaint(const VectorPaint&) = delete;
  VectorPaint& operator=(const VectorPaint&) = delete;

  // ---- colours ----
  // target exactly "stroke", else the fill. A fill clears the texts' own run
  // fills. In the scene that holds the nids (the master or a raster
  // document's type layer).
  bool setColor(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                std::optional<std::string_view> value);
  // The same, given the master's resolution of the nids as wexo_resolve_nids
  // answers it (one id per nid), so that a large selection is not resolved
  // twice; a list of another length is resolved anew.
  bool setColor(const std::vector<std::string>& nids, const std::vector<std::uint64_t>& master_ids,
                std::optional<std::string_view> target, std::optional<std::string_view> value);
  // Each (target, value) as setColor sets it, all in one step `label`.
  bool setColors(const std::vector<std::string>& nids,
                 const std::vector<std::pair<std::string, std::string>>& paints, std::string label);
  // The stop at the index, held to the gradient's stops.
  bool setGradientStopColor(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                            std::int64_t stop_index, std::optional<std::string_view> value);
  bool setGradientStopColorPreview(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                                   std::int64_t stop_index, std::optional<std::string_view> value);
  // "Switch fill and stroke" over the leaves of groups and links; paints in
  // "style" count and are written back as attributes.
  bool switchPaint(const std::vector<std::string>& nids);

  // ---- eyedropper ----
  struct EyedropperOptions {
    bool fill = true, stroke = true, stroke_weight = true, opacity = true;
    bool operator==(const EyedropperOptions&) const = default;
  };
  void setEyedropperOptions(EyedropperOptions options) { eyedropper_ = options; }
  EyedropperOptions eyedropperOptions() const { return eyedropper_; }
  bool eyedropperApply(std::optional<std::string_view> source_nid, const std::vector<std::string>& nids);
  // An absent colour is white.
  bool eyedropperApplyBackgroundFill(std::optional<std::string_view> colour, const std::vector<std::string>& nids);

  bool setNonScalingStroke(const std::vector<std::string>& nids, bool on);

  // ---- gradients ----
  bool setGradient(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                   std::optional<std::string_view> kind, double angle, std::optional<std::string_view> spread,
                   const std::vector<WexoGradientStopArgs>& stops, const std::optional<WexoGradientParams>& params);
  bool setGradientPreview(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                          std::optional<std::string_view> kind, double angle, std::optional<std::string_view> spread,
                          const std::vector<WexoGradientStopArgs>& stops,
                          const std::optional<WexoGradientParams>& params);
  // 0 when no gradient preview is open (another kind stays open), 1 for a
  // step labelled as a fill or stroke change, 2 when it held no change.
  int commitGradientPreview(std::optional<std::string_view> target);
  std::optional<WexoGradientDescription> gradient(const std::vector<std::string>& nids,
                                                  std::optional<std::string_view> target) const;

  // ---- meshes ----
  // Rows and columns held to 1..20; a colour grid of another shape than
  // (rows + 1) × (cols + 1) is ignored whole. One step.
  bool applyMesh(const std::vector<std::string>& nids, std::optional<std::string_view> target, std::int64_t rows,
                 std::int64_t cols, const std::optional<std::vector<std::vector<WexoMeshCornerArgs>>>& colors);
  std::optional<WexoMeshDescription> mesh(const std::vector<std::string>& nids,
                                          std::optional<std::string_view> target) const;
  // The plain colour a new mesh starts from: the first element's fill (or
  // its "fill" declaration), black when it has none; empty for no paint, a
  // paint server or an element without an outline.
  std::string meshSeedFill(const std::vector<std::string>& nids) const;
  bool setMeshCorner(const std::vector<std::string>& nids, std::optional<std::string_view> target, std::int64_t row,
                     std::int64_t col, std::optional<std::string_view> css);
  // {shape id: overlay markup} for every shape painted with a mesh, each
  // mesh drawn as a PNG data URI; none without a master. Changes nothing.
  std::optional<std::string> meshPreviewsJSON() const;

  // ---- previews ----
  // True when the nids named an element: the preview is open.
  bool setColorPreview(const std::vector<std::string>& nids, std::optional<std::string_view> target,
                       std::optional<std::string_view> value);
  // Needs a text among the nids; text_only limits it to the texts.
  bool setTextAttrPreview(const std::vector<std::string>& nids, std::optional<std::string_view> attr,
                          std::optional<std::string_view> value, bool text_only);
  // Rolls back whatever preview is open.
  void clearPreview();

 private:
  svgscene::Scene* master() const;
  std::vector<std::uint64_t> resolve(const std::vector<std::string>& nids) const;
  // resolve, once the open transform preview is closed: what paint previews
  // and stop edits start from.
  std::vector<std::uint64_t> resolveClosingPreview(const std::vector<std::string>& nids);
  // `master_ids`, when given, is the master's resolution of the nids.
  bool setColors(const std::vector<std::string>& nids, const std::vector<std::pair<std::string, std::string>>& paints,
                 std::string label, const std::vector<std::uint64_t>* master_ids);

  VectorSession& session_;
  EyedropperOptions eyedropper_;
};

}  // namespace skiabridge
