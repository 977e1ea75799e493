#pragma once

// The tone-curve editor over the develop panel's curve slot: a diagonal of
// control points in 0..1 that the pointer adds, drags and removes (dragged
// off the square). Every move reports the points; the release reports them
// as final.

#include <QWidget>

#include <functional>
#include <vector>

namespace brenlow {

class HeskCurveNanoVGView : public QWidget {
 public:
  explicit HeskCurveNanoVGView(QWidget* parent = nullptr);

  // Pairs x0, y0, x1, y1, … in 0..1, sorted by x; at least the two ends.
  void setPoints(const std::vector<float>& xy);
  const std::vector<float>& points() const { return points_; }
  // Histograms of the develop before and after the curve, 64 bins each.
  void updateHistogramBefore(const std::vector<float>& before, const std::vector<float>& after);
  std::function<void(const std::vector<float>& xy, bool final)> onChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QRectF plot() const;
  int hit(const QPointF& at) const;
  void drag_to(const QPointF& at);

  std::vector<float> points_ = {0, 0, 1, 1};
  std::vector<float> before_, after_;
  int dragging_ = -1;
  bool removing_ = false;
};

}  // namespace brenlow
