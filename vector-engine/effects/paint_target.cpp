/*
 * Turns a paint target into the attribute name edits use.
 */
#include "vector-engine/effects/paint_target.h"

namespace svgscene {

std::string_view paint_target_name(PaintTarget target) {
  return target == PaintTarget::stroke ? "stroke" : "fill";
}

}  // namespace svgscene
