#pragma once

// Coverage masks of glyph runs, filled once and kept: the row bands of a
// frame, and the frames after it, paint an unchanged run through its mask
// instead of filling its outlines again. Internal to the text engine.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vector-engine/text/run_handlers.h"

namespace svgscene::text_runs {

// Fills the run's glyph outlines, placed at `origin` and each turned by
// `rotate` degrees, with the context's source through the run's kept mask.
// False, nothing drawn, wherever that would not give exactly the pixels a
// plain fill gives (a gradient or pattern source, another operator, a clip
// that is not whole pixel rectangles, aliased edges, a target that is not
// ARGB32 pixels, a colour glyph): the caller fills. `bare` gets the glyphs
// that have no outline (a space, a bitmap font's), for the caller to show.
bool fill_run_through_mask(cairo_t* cr, const GlyphRun& run, Point origin, double rotate,
                           std::vector<std::size_t>* bare);

// Off, every run takes the plain fill; for comparing the two.
void set_glyph_masks_enabled(bool on);

struct GlyphMaskUse {
  std::size_t masks = 0;  // kept now
  std::size_t bytes = 0;  // their pixels and keys
  std::uint64_t made = 0;     // filled since the start
  std::uint64_t painted = 0;  // painted through since the start
};
GlyphMaskUse glyph_mask_use();

}  // namespace svgscene::text_runs
