#pragma once

// One wheel of the Color Wheels palette: a hue disc (or, for the Global
// wheel, the document's vectorscope once there is one) with a puck that a
// drag moves relative to where it was, a double click centres, and the
// arrow keys nudge (ten times with Shift). Its wheel is the model's; the
// face keeps only the drag in progress. Main thread only.

#include <QImage>
#include <QWidget>

#include <optional>

namespace brenlow {

class WexoColorWheelsVM;

class WexoColorWheelFace : public QWidget {
 public:
  static constexpr double kDiscRadius = 56;
  static constexpr double kPuckRadius = 44;

  WexoColorWheelFace(WexoColorWheelsVM& vm, int index, QWidget* parent = nullptr);

  void nudge(double dx, double dy);
  // The puck's centre in the face's coordinates.
  QPointF puckCentre() const;
  void setScope(const QImage& scope) { scope_ = scope; update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Grab {
    double x, y;
    QPointF from;
  };
  WexoColorWheelsVM& vm_;
  int index_;
  std::optional<Grab> grab_;
  QImage scope_;
};

}  // namespace brenlow
