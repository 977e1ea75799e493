#pragma once

// Gives the scene's text elements a box: without it a text measures
// nothing, so a click, a marquee, Align and the selection box pass it by.

namespace skiabridge {

// Installs, once for the process, a measure that unites the glyph outlines
// (decorations included) of a text in its own coordinates. Later calls do
// nothing. Main thread.
void wexo_install_text_measure();

}  // namespace skiabridge
