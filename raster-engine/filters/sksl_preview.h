#pragma once

// The GPU road of live filter previews. There is no GPU program here: every
// request is refused, and the caller falls back to the CPU preview of the
// visible rect (filter_preview.h).

#include <cstdint>
#include <string>

#include "raster-engine/filters/filter_catalog.h"

namespace photodoc::filters {

// A shader preview as the compositor would keep it; only the id and the
// margin exist without a GPU program.
struct ShaderPreview {
  std::string filter_id;
  std::int32_t growth_margin = 0;
};

// The target layer as the caller describes it.
struct PreviewContext {
  bool transparent = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t background = 0xFFFFFF;  // 0xRRGGBB
  std::uint32_t foreground = 0x000000;
};

// False: a null `out` at once; otherwise `out` is reset to name the filter
// and the request refused with "SkSL preview disabled" ("a depth map is not
// on the shader road" for arguments that name a depth channel).
bool sksl_preview(const FilterSpec& spec, const FilterArgs& args, const PreviewContext& context, ShaderPreview* out,
                  std::string* error);

}  // namespace photodoc::filters
