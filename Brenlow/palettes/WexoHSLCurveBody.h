#pragma once

// The curve area of the HSL Curves palette: the drawn curve of the current
// mode over its histograms, edited by the pointer. A press on a point (12
// points) selects it, elsewhere adds one; a drag of more than 8 points moves
// it (from where it was, no jump); dragging 28 points outside removes it; a
// double click removes the point under it; a right click sets a point back
// to neutral. Releases, double and right clicks on a point store the
// curves. The gesture state is the view's own. Main thread only.

#include <QWidget>

#include <cstddef>
#include <optional>

namespace brenlow {

class WexoHSLCurveBody : public QWidget {
 public:
  explicit WexoHSLCurveBody(QWidget* parent = nullptr);

  // The gesture in view points, as the pointer events report it.
  void pressAt(double x, double y);
  void dragTo(double x, double y);
  void release();
  void doubleClickAt(double x, double y);
  void rightClickAt(double x, double y);
  // The nearest point of the current curve within 12 points.
  std::optional<std::size_t> hitTest(double x, double y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct Drag {
    std::size_t i = 0;
    double sx = 0, sy = 0;
    double fromX = 0, fromY = 0;
    bool engaged = false;
  };
  double w() const;
  double h() const;
  std::optional<Drag> dragging_;
};

}  // namespace brenlow
