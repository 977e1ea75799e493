#pragma once

// The one layout of every palette's one-line strips (tab strips, footers and
// action rows): the palette's full width, exactly 32 points high, 8 points
// in from the left and right edges, content centred, and every control in it
// at the regular control size, also those added later.

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace brenlow {

// Lays `row` out as a strip and returns its row layout (made when the row
// has none; a row with another kind of layout keeps it and gets null).
QHBoxLayout* paletteStrip(QWidget* row);

// A footer's 22-point button added to `row`: the theme's `icon` at 16
// points, or `glyph` as its text where the theme has none.
QToolButton* paletteFooterButton(QWidget* parent, QHBoxLayout* row, const char* icon, const char* glyph,
                                 const char* tip, const char* name);

}  // namespace brenlow
