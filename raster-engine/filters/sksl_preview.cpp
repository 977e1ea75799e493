#include "raster-engine/filters/sksl_preview.h"

#include "raster-engine/compositor/set_error.h"

namespace photodoc::filters {

bool sksl_preview(const FilterSpec& spec, const FilterArgs&, const PreviewContext&, ShaderPreview* out,
                  std::string* error) {
  if (out == nullptr) return false;
  *out = ShaderPreview{};
  out->filter_id = spec.id;
  return refuse(error, "SkSL preview disabled");
}

}  // namespace photodoc::filters
