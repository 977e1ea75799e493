#pragma once

// The Gradient palette's stop bar: the ramp over the checkerboard with one
// marker per colour stop. It draws and forwards the pointer to its gesture
// (WexoGradientBarGesture), which decides what the host hears. Main thread.

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/gradients/WexoGradientBarGesture.h"

namespace brenlow {

class WexoGradientBarView : public QWidget {
 public:
  struct Stop {
    std::string id;
    double offset = 0;
    QColor color;
    double opacity = 1;
    bool operator==(const Stop&) const = default;
  };

  explicit WexoGradientBarView(QWidget* parent = nullptr);

  // Replaced and redrawn only when they differ from what is shown.
  void setStops(std::vector<Stop> stops, std::optional<std::string> selected);
  WexoGradientBarGesture& gesture() { return gesture_; }

  QSize sizeHint() const override { return {228, 38}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void paintMarker(QPainter& painter, const Stop& stop) const;
  void updateCursor(double x);

  std::vector<Stop> stops_;
  std::optional<std::string> selected_;
  WexoGradientBarGesture gesture_;
};

}  // namespace brenlow
