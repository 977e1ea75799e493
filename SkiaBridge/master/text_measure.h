#pragma once

// Gives the scene's text elements a box: without it a text measures
// nothing, so a click, a marquee, Align and the selection box pass it by.
// Also the one text engine behind area-text measuring, shared by the vector
// and raster facades.

#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/text/area_reflow.h"

namespace svgscene {
class TextEngine;
}

namespace skiabridge {

// The one text engine of the process, made on first use and kept to the end
// (null when it cannot be made).
svgscene::TextEngine* wexo_shared_text_engine();
// The measuring callback of area text over that engine, its advances kept
// between reflows; it measures every string as 0 when there is no engine.
svgscene::AreaMeasureFn wexo_area_measure();

// The measure that unites the glyph outlines (decorations included) of a
// text in its own coordinates.
svgscene::TextMeasureHook wexo_glyph_ink_measure();
// Installs that measure, once for the process: later calls do nothing, so
// a canvas made later leaves a test's own measure alone. Main thread.
void wexo_install_text_measure();

}  // namespace skiabridge
