#pragma once

// Monochrome (symbolic) icons drawn in the ink of whatever they sit on: the
// text colour of the palette the style is drawing with, else of the widget
// being painted, else of the application. The ink is read at every paint, so
// a theme change re-tints them without the icons being set again.

#include <QIcon>
#include <QPalette>

class QApplication;

namespace brenlow {

// `source`'s pictures (any colour, only their alpha counts) as a symbolic icon.
QIcon symbolic_icon(const QIcon& source);

// The ink a symbolic icon gets now in `mode`.
QColor symbolic_ink(QIcon::Mode mode);

// While alive, symbolic icons take their ink from `role` of `palette`.
class SymbolicInkScope {
 public:
  SymbolicInkScope(const QPalette& palette, QPalette::ColorRole role);
  ~SymbolicInkScope();
  SymbolicInkScope(const SymbolicInkScope&) = delete;
  SymbolicInkScope& operator=(const SymbolicInkScope&) = delete;

 private:
  const SymbolicInkScope* outer_;
  QPalette palette_;
  QPalette::ColorRole role_;
  friend QColor symbolic_ink(QIcon::Mode mode);
};

// Follows which widget is painting, for icons drawn outside the style.
void track_painting_widgets(QApplication* app);

}  // namespace brenlow
