#pragma once

// The tone-curve editor over the develop panel's curve slot: 2 to 16
// control points in 0..1, drawn over the develop's before histogram. A click
// grabs the nearest point (or the one in the column), or inserts one; a
// double click deletes an inner point, with Alt it resets the curve; a right
// click deletes the inner point in the column. Every insertion and move is
// reported with final false, the end of a drag, a deletion and a reset with
// final true.

#include <QWidget>

#include <functional>
#include <vector>

namespace brenlow {

class HeskCurveNanoVGView : public QWidget {
 public:
  explicit HeskCurveNanoVGView(QWidget* parent = nullptr);

  // Pairs x0, y0, x1, y1, …: ignored below two points; the first 16 kept,
  // each coordinate clamped to 0..1; a curve whose last x is below the
  // first x + 0.02 spans 0 to 1 instead. No change is reported.
  void setCurvePoints(const std::vector<float>& xy);
  std::vector<float> curvePoints() const;
  int pointCount() const { return int(xs_.size()); }
  int dragPoint() const { return drag_; }
  // Histograms of the develop before and after the curve, 64 bins each in
  // 0..1 of the height; only the before one is drawn.
  void updateHistogramBefore(const std::vector<float>& before, const std::vector<float>& after);
  std::function<void(const std::vector<float>& xy, bool final)> onChanged;

  // The pointer's actions, in view coordinates (the mouse events call them).
  void pressAt(QPointF at, int clicks, bool alt);
  void rightPressAt(QPointF at);
  void dragTo(QPointF at);
  void release();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void emitChanged(bool final);
  void reset();

  std::vector<float> xs_ = {0.0f, 0.5f, 1.0f}, ys_ = {0.0f, 0.5f, 1.0f};
  std::vector<float> before_, after_;
  int drag_ = -1;
};

}  // namespace brenlow
