#pragma once

// A widget that Cairo paints in view points at the window's backing scale:
// the ruler and ghost views of the canvas. It never takes mouse events, so
// they reach the widget below (the ruler container). Repaints coalesce.

#include <QImage>
#include <QWidget>

#include <cairo.h>

#include <functional>

namespace skiabridge {

class WexoCairoLayerWidget : public QWidget {
 public:
  using Draw = std::function<void(cairo_t* cr, double width, double height)>;

  // `opaque`: the drawing covers every pixel.
  WexoCairoLayerWidget(Draw draw, bool opaque, QWidget* parent = nullptr);

  void setNeedsRender() { update(); }
  // The last painted picture, for tests and checks.
  const QImage& lastFrame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Draw draw_;
  QImage frame_;
};

}  // namespace skiabridge
