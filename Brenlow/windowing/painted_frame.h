#pragma once

// A small widget's drawing kept as an image, for the state it depends on.
// A palette shown again is repainted whole by Qt; its cells then copy the
// image they last drew instead of filling and stroking antialiased shapes
// again, which goes through Qt's fill threads. Main thread only.

#include <QImage>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace brenlow {

class WexoPaintedFrame {
 public:
  // Draws with `draw` into the kept image when `state`, the widget's size,
  // pixel ratio or palette changed since the last paint, then copies the
  // image onto `widget`. Call from the widget's paint event.
  void paint(QWidget& widget, std::vector<double> state, const std::function<void(QPainter&)>& draw);

  // How often the drawing ran.
  int drawn() const { return drawn_; }

 private:
  QImage image_;
  std::vector<double> key_;
  int drawn_ = 0;
};

}  // namespace brenlow
