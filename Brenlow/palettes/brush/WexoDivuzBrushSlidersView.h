#pragma once

// Diameter, Hardness and Spacing of the raster brush as three self-drawn
// sliders. Values enter only through setValues; a drag reports every step
// and the release once more (committed), and the row shows the owner's
// value again after the release. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace brenlow {

class WexoDivuzBrushSlidersView : public QWidget {
 public:
  explicit WexoDivuzBrushSlidersView(QWidget* parent = nullptr);

  std::function<void(std::int64_t row, double value, bool committed)> onChange;
  void setValues(double diameter, double hardness, double spacing);
  QSize sizeHint() const override { return QSize(196, 78); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::array<double, 3> val_{7, 0, 25};
  double draft_ = 0;
  std::int64_t grab_row_ = -1;
};

}  // namespace brenlow
