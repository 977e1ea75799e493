#pragma once

// Adjust Colors, Invert Colors and Convert to Grayscale: the plain "fill" and
// "stroke" attributes of the selected objects (groups opened) pass through a
// colour function and are written back as "#RRGGBB" where the written colour
// changes, each command one undo step. Paints that are no plain colour
// ("none", url(...), style declarations, "transparent") stay as they are.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// Shifts: hue in degrees, saturation and lightness in percentage points.
struct AdjustParams {
  double hue = 0;
  double saturation = 0;
  double lightness = 0;
};

enum class ColorFilter : std::int32_t { grayscale = 0, invert = 1 };

struct RecolorResult {
  bool ok = false;            // changed the document in one committed step
  std::int32_t objects = 0;   // targets with at least one paint rewritten
  std::int32_t paints = 0;    // "fill" and "stroke" attributes rewritten
  std::string label;          // the undo label; empty when there was nothing to do
};

using ColorFunction = std::function<RGB(const RGB&)>;

// "Adjust Colors"; nothing (ok false, no label) when all three shifts are 0.
RecolorResult adjust_colors(Scene& scene, const std::vector<std::uint64_t>& ids, const AdjustParams& params);
// The Adjust Colors rewrite written into an open transaction (a live
// preview) that the caller ends; answers how many objects changed.
std::int32_t adjust_colors_into(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids,
                                const AdjustParams& params);
// "Invert Colors" or "Convert to Grayscale".
RecolorResult filter_colors(Scene& scene, const std::vector<std::uint64_t>& ids, ColorFilter filter);
// The shared engine. A target reached twice (a group and one of its members
// both selected) is recoloured once. The selection restored is the found
// elements of `ids`.
RecolorResult recolor_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label,
                                const ColorFunction& function);

// Ends a recolouring step: an empty one is rolled back, any other committed
// with `kept` as the selection to restore; `result.ok` says which.
void finish_recolor_step(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                         RecolorResult& result);

// Appends the node's id, or for a "g" the targets of its children in order.
void collect_recolor_targets(const Node& node, std::vector<std::uint64_t>& out);

// Hue, saturation and lightness shifted in HSL; not rounded or clamped.
RGB recolor_fn(const RGB& colour, const AdjustParams& params);
// Invert, or Rec. 709 luma on the stored (gamma-encoded) values.
RGB color_filter_fn(const RGB& colour, ColorFilter filter);

}  // namespace svgscene
