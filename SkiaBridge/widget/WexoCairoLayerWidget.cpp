/*
 * Lets a callback draw with Cairo straight into the memory of a QImage and paints that image; each
 * paint event redraws the whole picture.
 */
#include "SkiaBridge/widget/WexoCairoLayerWidget.h"

#include <QPainter>

#include <cmath>

namespace skiabridge {

WexoCairoLayerWidget::WexoCairoLayerWidget(Draw draw, bool opaque, QWidget* parent)
    : QWidget(parent), draw_(std::move(draw)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent, opaque);
  if (!opaque) setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void WexoCairoLayerWidget::paintEvent(QPaintEvent*) {
  const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
  // Rounded up so a fractional edge is covered: 101 points at 1.5 need 152 pixels.
  const int w = std::max(1, static_cast<int>(std::ceil(width() * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(height() * scale)));
  // Reallocated only when the pixel size changes, so draw_ starts over whatever the buffer holds.
  if (frame_.width() != w || frame_.height() != h) frame_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(frame_.bits(), CAIRO_FORMAT_ARGB32, w, h, static_cast<int>(frame_.bytesPerLine()));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  if (draw_) draw_(cr, width(), height());
  cairo_destroy(cr);
  // Completes Cairo's pending writes before Qt reads the pixels.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  frame_.setDevicePixelRatio(scale);
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), frame_);
}

}  // namespace skiabridge
