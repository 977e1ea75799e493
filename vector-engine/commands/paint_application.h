#pragma once

// Putting a colour or a swatch on the fill or stroke of selected elements,
// one step labelled "Fill Color" or "Stroke Color". A selected group paints
// every non-group element below it; a line or polyline given directly takes
// no fill. Both commands first drop the targets' swatch links for that
// paint; set_color then runs the swatch sync over the whole document, while
// swatch_apply links the painted elements to the given swatch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vector-engine/commands/swatch_sync.h"
#include "vector-engine/effects/paint_target.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// "none" (also for "one"), a text starting with "#" as it is, any other text
// with "#" in front.
std::string normalize_paint_value(std::string_view text);

// `hook`, when set, runs inside the step after the paint is set. Fails with
// "empty selection" when no id names an element.
ColorResult set_color(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target,
                      std::string_view colour, SwatchContext& context,
                      const std::function<void(Transaction&)>& hook = {});
// Several paints in one step labelled `label`, each as set_color would set
// it, in the order given; the swatch sync runs once at the end.
ColorResult set_colors(Scene& scene, const std::vector<std::uint64_t>& ids,
                       const std::vector<std::pair<PaintTarget, std::string>>& paints, std::string label,
                       SwatchContext& context, const std::function<void(Transaction&)>& hook = {});

// False, with no step, when no id names an element or the swatch id is
// empty; false too when nothing changed.
bool swatch_apply(Scene& scene, const std::vector<std::uint64_t>& ids, PaintTarget target, std::string_view swatch_id,
                  std::string_view hex);

}  // namespace svgscene
