#pragma once

// The pictures of the Tools palette: the application's own 16 × 16 tool
// glyphs ("ai_tool_…" drawn in their own colours, inverted in the dark
// scheme; "bq_tool_…" templates tinted like a symbol) and the system symbols
// of the raster tools' cells. Main thread only; glyphs are read once.

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <string_view>

#include "Brenlow/models/tools/wexo_tool.h"

namespace brenlow {

// The named glyph drawn at `pixels` square, premultiplied ARGB; a null
// image when the application has no glyph of the name.
QImage tool_glyph_image(std::string_view name, int pixels);

// The cell picture of a tool: its own glyph for the vector tools, the
// system symbol (or, where the theme has none, its own glyph) tinted for
// the rest. `scale` is the device pixel ratio.
QPixmap tool_cell_icon(wexo_tool tool, const QColor& tint, bool dark, double scale);
// The flyout row picture: the own glyph of every tool, the raster ones
// tinted.
QPixmap tool_row_icon(wexo_tool tool, const QColor& tint, bool dark, double scale);

// A cell picture as a disabled cell shows it before its opacity dims it:
// every pixel grey at its own luminance, so glyphs in their own colours
// grey like the tinted ones.
QPixmap greyed_tool_icon(const QPixmap& icon);

// How much of a disabled picture shows.
inline constexpr double kToolDisabledOpacity = 0.5;

}  // namespace brenlow
