#pragma once

// Luminance masks, which Cairo lacks: the mask content's luminance becomes
// the coverage of the masked content.

#include "vector-engine/render/image_codecs.h"

namespace svgscene::renderer {

// An A8 surface of the same size whose alpha is the luminance of the
// premultiplied ARGB32 `content` (0.2126 R + 0.7152 G + 0.0722 B, so
// translucent content masks proportionally less). Null on failure.
ImageRef luminance_to_alpha(cairo_surface_t* content);

}  // namespace svgscene::renderer
