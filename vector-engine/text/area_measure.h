#pragma once

// The measuring callback of area text over the text engine: an AreaFont
// becomes a text-engine request, and the callback answers the advance of the
// string in it.

#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_font.h"

namespace svgscene {

// Family ("Sans" when empty), size, weight (bold, bolder and 700 give 700,
// another positive integer itself, anything else 400), slant (italic 1,
// oblique 2), spacing in pixels, stretch, variations, and the font's
// switches: kerning, direction, digits, ligatures, horizontal scale.
TextFont area_text_font(const AreaFont& font);

// The advance of the string as TextEngine::measure gives it, through
// `engine`, which must outlive the callback; 0 for an empty string or an
// engine that is not ready.
AreaMeasureFn area_measure(TextEngine& engine);

}  // namespace svgscene
