#pragma once

// The stroke commands of the spray and eraser tools: one drag's points in
// document coordinates become a group of sprayed dots, or a cut through the
// filled shapes of the visible, unlocked layers. One undo step each
// ("Spray", "Erase"); a refusal changes nothing. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "SkiaBridge/vector-facade/facade_names.h"
#include "vector-engine/commands/spray_strokes.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// A value of the spray's options: numbers for the numeric keys and "seed",
// texts for "shape", "origin" and "rotate"; a value of the other kind is
// ignored.
using SprayOptionValue = std::variant<double, std::string>;
using SprayOptions = std::map<std::string, SprayOptionValue, std::less<>>;

// More dabs than this per position add nothing a drag can show, and scripts
// can ask for any number.
inline constexpr std::int32_t kMaxSprayDensity = 1000;

// The spray's record from its options: defaults for what is missing, limits
// applied.
svgscene::SprayParams wexo_spray_params(const std::optional<SprayOptions>& options);
// The seed the options give: a number above 0 (fraction dropped), else none.
std::optional<std::uint64_t> wexo_spray_seed(const std::optional<SprayOptions>& options);
// Appends the erasable shapes below `node`: paths, basic shapes and frames
// that hold no area text, skipping hidden and locked groups whole.
void wexo_collect_erasable(const svgscene::Node& node, std::vector<std::uint64_t>& ids);

class VectorStrokes {
 public:
  explicit VectorStrokes(VectorSession& session) : session_(session) {}
  VectorStrokes(const VectorStrokes&) = delete;
  VectorStrokes& operator=(const VectorStrokes&) = delete;

  // The new group's nid. Dots take the current shape fill, else its stroke,
  // else black.
  std::optional<std::string> sprayStroke(const std::vector<svgscene::Point>& points,
                                         std::optional<std::string_view> layer,
                                         const std::optional<SprayOptions>& options);
  // A width above 0 sets the spray's diameter.
  std::optional<std::string> sprayStroke(const std::vector<svgscene::Point>& points,
                                         std::optional<std::string_view> layer, double width);
  // A width not above 0 is the eraser's default, 20. True when the scene
  // changed.
  bool eraseStroke(const std::vector<svgscene::Point>& points, double width = 0);

 private:
  svgscene::Scene* master() const;

  VectorSession& session_;
};

}  // namespace skiabridge
