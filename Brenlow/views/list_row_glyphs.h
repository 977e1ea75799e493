#pragma once

// The small symbols of the layer, channel and action lists, drawn as vector
// paths in points around a rectangle's centre so they stay sharp at any
// backing scale. The caller gives the colour with its alpha applied.

#include <string_view>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

void drawEyeGlyph(cairo_t* cr, const PanelRect& rect, bool open, Argb colour);
void drawDisclosureChevron(cairo_t* cr, const PanelRect& rect, bool expanded, Argb colour);
// Scales with the rectangle's height only.
void drawFolderGlyph(cairo_t* cr, const PanelRect& rect, Argb colour);
void drawLockGlyph(cairo_t* cr, const PanelRect& rect, bool locked, Argb colour);
void drawClippingMarker(cairo_t* cr, const PanelRect& rect, Argb colour);
void drawMaskLinkGlyph(cairo_t* cr, const PanelRect& rect, Argb colour);
// `strength` 255 or 127 (a row at half strength).
void drawFxBadge(cairo_t* cr, const PanelRect& rect, Argb accent, unsigned strength);
// The glyph of an adjustment layer's kind inside its thumbnail rectangle;
// an unknown or empty kind draws the sliders glyph.
void drawAdjustmentKindGlyph(cairo_t* cr, const PanelRect& rect, std::string_view kind, Argb colour);
// True when the kind has a glyph of its own.
bool hasAdjustmentKindGlyph(std::string_view kind);

}  // namespace brenlow
