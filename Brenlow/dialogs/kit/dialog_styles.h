#pragma once

// The dialog kit's body and looks. Lengths are points (pixels at scale 1).

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// Wraps `content` in the body every kit dialog sits in: `padding` on each
// edge, at least `width` wide in all when a width is given, on the window's
// background colour. Also the plug-in dialogs' surface. Returns the body;
// `content` becomes its child.
namespace brenlow {

QWidget* dialogBody(QWidget* content, std::optional<double> width, double padding = 20);
// The same surface on a dialog that lays itself out in `root`: `inset` on
// each edge, at least `width` wide in all when a width is given (never less
// than the two insets), and the window's background colour for its window.
void dialogSurface(QWidget* dialog, QLayout* root, std::optional<double> width, double inset);

// A block of controls in a rounded box: content inset by `padding`, control
// background fill and a 1-point separator-coloured outline, radius 6.
QWidget* sectionBox(QWidget* content, double padding = 12);

// The confirming button of a dialog: at least `minWidth` wide, filled with
// the accent colour, no focus ring.
void dialogDefaultButtonStyle(QPushButton* button, double minWidth = 68);
// Every other dialog button: at least `minWidth` wide, bordered, no focus
// ring. A `minWidth` that is not a number is logged and applied as 0.
void dialogButtonStyle(QPushButton* button, double minWidth = 68);

// A caption in the secondary text colour (the palette's disabled text) at
// `pointSize`, semibold for section headings.
QLabel* secondaryLabel(const QString& text, int pointSize, bool semibold, QWidget* parent);
// Gives `label` the secondary text colour.
void setSecondaryColour(QLabel* label);

// A sunken horizontal rule between a dialog's blocks.
QFrame* dialogDivider(QWidget* parent);

// A last row of `stack`: `leading` (when given), space, then Cancel (also
// Escape in `owner`) and the default OK. Returns OK, and Cancel in
// `cancelButton` when asked.
QPushButton* cancelOkRow(QWidget* owner, QVBoxLayout* stack, const std::function<void()>& cancel,
                         const std::function<void()>& ok, QPushButton* leading = nullptr,
                         QPushButton** cancelButton = nullptr);

}  // namespace brenlow
