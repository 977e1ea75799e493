#pragma once

// Whether live filter previews may take the GPU shader road. On at start;
// the raster model sets it once from the user default "WexoSkSLPreview"
// before any preview runs. No GPU road reads it on this platform.

namespace photodoc::filters {

void set_sksl_preview_enabled(bool enabled);
bool sksl_preview_enabled();

}  // namespace photodoc::filters
