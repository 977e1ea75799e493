/*
 * Redraws a widget's image only when its key changes, and copies that image on every paint.
 */
#include "Brenlow/windowing/painted_frame.h"

#include <QPainter>
#include <QWidget>

#include <utility>

namespace brenlow {

void WexoPaintedFrame::paint(QWidget& widget, std::vector<double> state, const std::function<void(QPainter&)>& draw) {
  const qreal ratio = widget.devicePixelRatioF();
  const auto palette = static_cast<quint64>(widget.palette().cacheKey());
  // The palette key is split into 32-bit halves because a double holds integers exactly only up to
  // 2^53.
  state.insert(state.end(), {static_cast<double>(widget.width()), static_cast<double>(widget.height()), ratio,
                             static_cast<double>(palette >> 32), static_cast<double>(palette & 0xffffffffu)});
  if (image_.isNull() || state != key_) {
    // Sized in device pixels: a 20 by 10 widget at ratio 2 gets 40 by 20.
    image_ = QImage((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    QPainter into(&image_);
    draw(into);
    key_ = std::move(state);
    ++drawn_;
  }
  QPainter onto(&widget);
  onto.drawImage(QPoint(0, 0), image_);
}

}  // namespace brenlow
