/*
 * Paints an RGBA picture, its checkerboard, its frames and a moving busy bar from a handful of
 * stored values. The setters store a value and request a repaint, and paintEvent() then works
 * everything out again from those values, so the setters can be called in any order. Pixels are
 * copied on the way in, and the caller's buffer is not needed afterwards. While busy, a timer
 * advances the phase that places the bar. The picture's place comes from a static function of
 * bounds, size, zoom and scale, which needs no widget.
 */
#include "Brenlow/dialogs/WexoFilterGalleryPreviewView.h"

#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brenlow {

namespace {

// tick() repaints just the bottom 4 points, so a bar taller than that would leave stale pixels
// above the strip.
constexpr double kBarHeight = 3;
constexpr double kBarRadius = 1.5;
constexpr double kBarSweepsPerSecond = 0.9;
constexpr double kFrameAlpha = 0.9;

}  // namespace

WexoFilterGalleryPreviewView::WexoFilterGalleryPreviewView(QWidget* parent) : QWidget(parent) {
  // With a corner radius the corners stay unpainted, so the view must not claim to cover its whole
  // area.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  timer_.setInterval(kBusyTickMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void WexoFilterGalleryPreviewView::setRGBA(const std::uint8_t* data, std::size_t size, std::int64_t width,
                                           std::int64_t height) {
  // Dividing the size instead of multiplying the sides avoids overflow. A 10 × 3 picture needs 120
  // bytes: 119 / 4 / 10 gives 2, which is below 3, so it is refused. The 32767 limit also keeps
  // the casts to int in range.
  const bool fits = data && width > 0 && height > 0 && width <= 32767 && height <= 32767 &&
                    size / 4 / static_cast<std::size_t>(width) >= static_cast<std::size_t>(height);
  if (!fits) {
    picture_ = QImage();
  } else {
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    if (!image.isNull()) {
      const std::size_t row = static_cast<std::size_t>(width) * 4;
      // Copying row by row through scanLine() leaves the row stride to QImage. If the allocation
      // failed, the null image is stored and the view shows no picture.
      for (int y = 0; y < image.height(); ++y) std::memcpy(image.scanLine(y), data + row * static_cast<std::size_t>(y), row);
    }
    picture_ = std::move(image);
  }
  update();
}

void WexoFilterGalleryPreviewView::setRGBA(const std::uint8_t* data, int width, int height) {
  // Null data or a side below 1 gives size 0, which makes the other overload clear the picture.
  // The product is taken in size_t so that it does not overflow int.
  const std::size_t size = data && width > 0 && height > 0
                               ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4
                               : 0;
  setRGBA(data, size, width, height);
}

std::pair<int, int> WexoFilterGalleryPreviewView::pictureSize() const {
  return picture_.isNull() ? std::pair<int, int>(0, 0) : std::pair<int, int>(picture_.width(), picture_.height());
}

void WexoFilterGalleryPreviewView::setCheckerboard(bool on) {
  if (on == checkerboard_) return;
  checkerboard_ = on;
  update();
}

void WexoFilterGalleryPreviewView::setZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = std::max(zoom, 0.0);
  update();
}

void WexoFilterGalleryPreviewView::setBusy(bool busy) {
  if (busy == busy_) return;
  // The phase is kept when the timer stops, so the next busy spell resumes the sweep where the
  // last one left off.
  busy_ = busy;
  timer_.stop();
  if (busy_) timer_.start();
  update();
}

void WexoFilterGalleryPreviewView::setCornerRadius(double radius) {
  cornerRadius_ = std::max(radius, 0.0);
  update();
}

void WexoFilterGalleryPreviewView::tick() {
  // The phase counts seconds by ticks, 0.033 each, not by a clock, so late ticks slow the bar down
  // instead of making it jump.
  phase_ += kBusyTickMs / 1000.0;
  update(0, std::max(0, height() - 4), width(), 4);
}

double WexoFilterGalleryPreviewView::backingScale() const {
  // A child widget without a native window has no window handle and falls through to the widget's
  // own ratio.
  if (const QWindow* window = windowHandle()) return window->devicePixelRatio();
  double ratio = devicePixelRatioF();
  return ratio > 0 ? ratio : 2;
}

QRectF WexoFilterGalleryPreviewView::pictureRect() const {
  return pictureRectFor(QRectF(rect()), picture_.isNull() ? QSize() : picture_.size(), zoom_, backingScale());
}

QRectF WexoFilterGalleryPreviewView::pictureRectFor(const QRectF& bounds, QSize picture, double zoom, double scale) {
  // Writing the test as !(scale > 0) also turns away NaN, which would pass scale <= 0.
  if (picture.width() < 1 || picture.height() < 1 || !(scale > 0)) return QRectF();
  const double w = picture.width(), h = picture.height();
  // k is points per picture pixel. For a 400 × 200 picture in 116 × 116 bounds at scale 2 and zoom
  // 0, the candidates are 0.5, 100 / 400 = 0.25 and 100 / 200 = 0.5. The smallest wins, giving a
  // 100 × 50 rectangle at (8, 33).
  const double k = zoom > 0 ? zoom / scale
                            : std::min({1 / scale, std::max(bounds.width() - 2 * kMargin, 1.0) / w,
                                        std::max(bounds.height() - 2 * kMargin, 1.0) / h});
  const double x = std::round(bounds.x() + bounds.width() / 2 - k * w / 2);
  const double y = std::round(bounds.y() + bounds.height() / 2 - k * h / 2);
  return QRectF(x, y, k * w, k * h);
}

std::pair<QColor, QColor> WexoFilterGalleryPreviewView::checkerColours(const QColor& windowBackground) {
  if (windowBackground.lightnessF() < 0.5) return {QColor(90, 90, 90), QColor(70, 70, 70)};
  return {QColor(236, 236, 236), QColor(204, 204, 204)};
}

void WexoFilterGalleryPreviewView::paintEvent(QPaintEvent*) {
  const QPalette& colours = palette();
  QColor background = colours.color(QPalette::Mid);
  QColor accent = colours.color(QPalette::Highlight);
  QColor frame = colours.color(QPalette::Dark);
  frame.setAlphaF(frame.alphaF() * kFrameAlpha);
  auto [light, dark] = checkerColours(colours.color(QPalette::Window));

  QPainter painter(this);
  const QRectF bounds(rect());
  QPainterPath outline;
  if (cornerRadius_ > 0) {
    // The half-point inset keeps the 1-point pen inside the bounds, where the clip cannot shave
    // it.
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, cornerRadius_);
    QPainterPath clip;
    clip.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(clip);
  }
  painter.fillRect(bounds, background);

  const QRectF picture = pictureRect();
  if (!picture_.isNull() && !picture.isEmpty()) {
    // The saved state limits the picture clip to this block; the frame lies half a point outside
    // the picture and would be cut by it.
    painter.save();
    painter.setClipRect(picture, Qt::IntersectClip);
    if (checkerboard_) {
      painter.fillRect(picture, light);
      const int rows = static_cast<int>(std::ceil(picture.height() / kCheckerSquare));
      const int columns = static_cast<int>(std::ceil(picture.width() / kCheckerSquare));
      // Starting each row at i % 2 staggers the dark squares: 0, 2, 4 in even rows and 1, 3, 5 in
      // odd ones. Squares that overhang the right or bottom edge are cut by the clip.
      for (int i = 0; i < rows; ++i)
        for (int j = i % 2; j < columns; j += 2)
          painter.fillRect(QRectF(picture.x() + kCheckerSquare * j, picture.y() + kCheckerSquare * i, kCheckerSquare,
                                  kCheckerSquare),
                           dark);
    }
    // Reduced pictures are filtered; enlarged ones stay pixel-crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, picture.width() * backingScale() < picture_.width());
    painter.drawImage(picture, picture_);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(picture.adjusted(-0.5, -0.5, 0.5, 0.5));
  }

  if (busy_) {
    const double barWidth = std::max(0.18 * bounds.width(), 24.0);
    const double sweep = kBarSweepsPerSecond * phase_;
    // The fractional part of the sweep runs the bar from just off the left edge to just off the
    // right. At width 200 the bar is 36 wide and x goes from -36 towards 200, passing 82 halfway.
    const double x = bounds.x() - barWidth + (sweep - std::floor(sweep)) * (bounds.width() + barWidth);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(x, bounds.y() + bounds.height() - kBarHeight, barWidth, kBarHeight), kBarRadius,
                       kBarRadius);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(bar, accent);
  }

  // The path is empty without a corner radius. It is drawn last so that the picture and the busy
  // bar cannot cover it.
  if (!outline.isEmpty()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
  }
}

}  // namespace brenlow
