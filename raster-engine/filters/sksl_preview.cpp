/*
 * Turns down each preview request, giving a depth channel its own reason before the general one,
 * and clears a non-null `out` so that no earlier margin survives.
 */
#include "raster-engine/filters/sksl_preview.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/kernel_request.h"

namespace photodoc::filters {

bool sksl_preview(const FilterSpec& spec, const FilterArgs& args, const PreviewContext&, ShaderPreview* out,
                  std::string* error) {
  if (out == nullptr) return false;
  *out = ShaderPreview{};
  out->filter_id = spec.id;
  if (has_depth_channel(args)) return refuse(error, "a depth map is not on the shader road");
  return refuse(error, "SkSL preview disabled");
}

}  // namespace photodoc::filters
