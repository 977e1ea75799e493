#pragma once

// Pieces the Image Size, Canvas Size and Rotate dialogs share on screen.

#include <QString>

class QLabel;
class QWidget;

namespace brenlow {

// Text in the secondary colour.
QLabel* secondaryLabel(const QString& text, QWidget* parent);
QLabel* semiboldLabel(const QString& text, QWidget* parent);
// A right-aligned row label of a fixed width.
QLabel* rowLabel(const QString& text, int width, QWidget* parent);
// The "Current Size" box: a semibold headline over a secondary detail line,
// in a section box; the two labels come back through the pointers.
QWidget* currentSizeBox(QWidget* parent, QLabel** headline, QLabel** detail);

}  // namespace brenlow
