#pragma once

// The fixed-size canvas of the classic dialogs (Curves, Levels): exactly
// width × height, no background or clipping of its own; its children place
// themselves by absolute positions from its top-left corner.

#include <QWidget>

namespace brenlow {

class WexoClassicDialogCanvas : public QWidget {
 public:
  WexoClassicDialogCanvas(double width, double height, QWidget* parent = nullptr);
  // Puts `child` at (x, y) in points.
  void place(QWidget* child, double x, double y);
};

}  // namespace brenlow
