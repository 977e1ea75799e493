/*
 * Draws the vectorscope and builds the bitmap it shows. hesk_chroma_histogram sorts pixels into a
 * square grid of chroma cells, and updateHistogram takes such a bitmap and repaints. paintEvent
 * stretches it over the square around the ring and draws the graticule on top. Bitmap, graticule
 * and targets share one coordinate system, with the ring at radius 1, u to the right and v up, so
 * a change of scale in one must be made in the others.
 */
#include "Brenlow/camera-raw/HeskScopeNanoVGView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raw/raw_engine.h"

namespace brenlow {

// Ordered round the circle, with opposite colours at negated positions. Red, for instance, has u =
// -0.2126 / 1.8556 x 1.2591 = -0.1443 and v = 0.7874 / 1.5748 x 1.2591 = 0.6296, the same sums the
// histogram does.
const HeskScopeTarget kHeskScopeTargets[6] = {
    {'R', -0.1443f, 0.6296f, 1.0f, 0.25f, 0.25f}, {'M', 0.4853f, 0.5718f, 1.0f, 0.3f, 1.0f},
    {'B', 0.6296f, -0.0577f, 0.35f, 0.45f, 1.0f}, {'C', 0.1443f, -0.6296f, 0.3f, 1.0f, 1.0f},
    {'G', -0.4853f, -0.5718f, 0.35f, 1.0f, 0.4f}, {'Y', -0.6296f, 0.0577f, 1.0f, 1.0f, 0.3f},
};

namespace {

constexpr int kCells = 256;
const QColor kGold(200, 160, 60);

QColor gold(int alpha) {
  QColor c = kGold;
  c.setAlpha(alpha);
  return c;
}

// The letters as strokes, in units of the letter height from its top left.
QPainterPath letter_path(char letter) {
  // Each moveTo begins a new stroke. A letter with no case gives an empty path, which draws
  // nothing.
  QPainterPath p;
  switch (letter) {
    case 'B':
      p.moveTo(0, 0); p.lineTo(0, 1);
      p.moveTo(0, 0); p.lineTo(0.3, 0); p.cubicTo(0.58, 0, 0.58, 0.5, 0.3, 0.5); p.lineTo(0, 0.5);
      p.moveTo(0, 0.5); p.lineTo(0.34, 0.5); p.cubicTo(0.62, 0.5, 0.62, 1, 0.34, 1); p.lineTo(0, 1);
      break;
    case 'C':
      p.moveTo(0.6, 0.16); p.cubicTo(0.44, -0.06, 0, 0.02, 0, 0.5); p.cubicTo(0, 0.98, 0.44, 1.06, 0.6, 0.84);
      break;
    case 'G':
      p.moveTo(0.6, 0.16); p.cubicTo(0.44, -0.06, 0, 0.02, 0, 0.5); p.cubicTo(0, 0.98, 0.44, 1.06, 0.6, 0.82);
      p.lineTo(0.6, 0.55); p.lineTo(0.36, 0.55);
      break;
    case 'M':
      p.moveTo(0, 1); p.lineTo(0, 0); p.lineTo(0.31, 0.58); p.lineTo(0.62, 0); p.lineTo(0.62, 1);
      break;
    case 'R':
      p.moveTo(0, 1); p.lineTo(0, 0); p.lineTo(0.32, 0); p.cubicTo(0.62, 0, 0.62, 0.5, 0.32, 0.5); p.lineTo(0, 0.5);
      p.moveTo(0.3, 0.5); p.lineTo(0.6, 1);
      break;
    case 'Y':
      p.moveTo(0, 0); p.lineTo(0.31, 0.5); p.lineTo(0.62, 0); p.moveTo(0.31, 0.5); p.lineTo(0.31, 1);
      break;
    default: break;
  }
  return p;
}

}  // namespace

HeskScopeNanoVGView::HeskScopeNanoVGView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Tells Qt not to erase the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName("Vectorscope");
}

void HeskScopeNanoVGView::updateHistogram(const std::uint8_t* bytes, int width, int height) {
  // An unusable input drops the old picture, so the scope does not go on showing an earlier
  // develop.
  if (!bytes || width <= 0 || height <= 0) {
    image_ = QImage();
  } else {
    if (image_.width() != width || image_.height() != height) image_ = QImage(width, height, QImage::Format_RGBA8888);
    // Rows are copied one by one because the image sets its own row stride. The null check covers
    // a failed allocation.
    for (int y = 0; y < height && !image_.isNull(); ++y)
      std::memcpy(image_.scanLine(y), bytes + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
  }
  update();
}

void HeskScopeNanoVGView::setWBMarker(float u, float v, bool valid) {
  if (valid == wbValid_ && u == wbU_ && v == wbV_) return;
  wbU_ = u;
  wbV_ = v;
  wbValid_ = valid;
  update();
}

void HeskScopeNanoVGView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing);
  // Comes before the size check below, since even a view too small for the scope must be filled.
  g.fillRect(rect(), QColor(10, 10, 11));
  const double w = width(), h = height();
  if (w < 8 || h < 8) return;
  const double cx = w / 2, cy = h / 2, R = radiusFor(w, h), lw = std::max(0.009 * R, 1.4);
  // Subtracts v because widget y runs downwards.
  const auto at = [&](double u, double v) { return QPointF(cx + u * R, cy - v * R); };
  if (!image_.isNull()) {
    QPainterPath circle;
    circle.addEllipse(QPointF(cx, cy), R, R);
    g.save();
    g.setClipPath(circle);
    // Adds the bitmap's light to the dark ground, so its black cells leave the ground as it is.
    g.setCompositionMode(QPainter::CompositionMode_Plus);
    g.drawImage(QRectF(cx - R, cy - R, 2 * R, 2 * R), image_);
    g.restore();
  }
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(gold(217), 1.4 * lw));
  g.drawEllipse(QPointF(cx, cy), R, R);
  const double pi = std::acos(-1.0);
  QPainterPath minor, major;
  // 180 ticks, one every 2 degrees; each fifth falls on a multiple of 10 and goes into the longer,
  // brighter set. Two paths let each set be stroked with one pen.
  for (int k = 0; k < 180; ++k) {
    const double a = 2.0 * k * pi / 180.0;
    const bool ten = (2 * k) % 10 == 0;
    const double inner = ten ? 0.935 : 0.97;
    (ten ? major : minor).moveTo(at(inner * std::cos(a), inner * std::sin(a)));
    (ten ? major : minor).lineTo(at(std::cos(a), std::sin(a)));
  }
  g.setPen(QPen(gold(115), 0.75 * lw));
  g.drawPath(minor);
  g.setPen(QPen(gold(179), lw));
  g.drawPath(major);
  g.setPen(QPen(gold(102), 0.75 * lw));
  g.drawLine(at(-1, 0), at(1, 0));
  g.drawLine(at(0, -1), at(0, 1));
  if (wbValid_) {
    const double arm = 0.066;
    g.setPen(QPen(QColor::fromRgbF(1.0f, 0.55f, 0.05f, 0.95f), 1.8 * lw));
    g.drawLine(at(wbU_ - arm, wbV_), at(wbU_ + arm, wbV_));
    g.drawLine(at(wbU_, wbV_ - arm), at(wbU_, wbV_ + arm));
  }
  g.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.75f), 0.9 * lw));
  g.drawLine(at(-0.09, 0), at(0.09, 0));
  g.drawLine(at(0, -0.09), at(0, 0.09));
  // The skin-tone line, up and to the left.
  QPainterPath skin;
  // A unit vector in widget directions, y down, which is why the dashes below do not go through
  // at().
  const double dx = -0.5717766, dy = -0.8204093;
  // Ten dashes 0.05 long with gaps of 0.04, running from 0.10 to 0.96 of the radius.
  for (int k = 0; k < 10; ++k) {
    const double a = 0.10 + 0.09 * k, b = 0.15 + 0.09 * k;
    skin.moveTo(cx + dx * a * R, cy + dy * a * R);
    skin.lineTo(cx + dx * b * R, cy + dy * b * R);
  }
  g.setPen(QPen(gold(140), 1.1 * lw));
  g.drawPath(skin);
  for (const HeskScopeTarget& t : kHeskScopeTargets) {
    const QPointF c = at(t.u, t.v);
    const double s = 0.085 * R, arm = 0.55 * s;
    QPainterPath brackets;
    // The signs pick the four corners, and each bracket's arms run back from its corner towards
    // the target's middle.
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        const QPointF corner(c.x() + sx * s, c.y() + sy * s);
        brackets.moveTo(corner.x() - sx * arm, corner.y());
        brackets.lineTo(corner);
        brackets.lineTo(corner.x(), corner.y() - sy * arm);
      }
    g.setPen(QPen(gold(242), 1.3 * lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    g.drawPath(brackets);
    const double E = std::max(0.058 * R, 5.0);
    QTransform place;
    // Puts the letter just right of the box, centred on its lower edge.
    place.translate(c.x() + s + 0.35 * E, c.y() + s - 0.5 * E);
    place.scale(E, E);
    g.setPen(QPen(QColor::fromRgbF(t.r, t.g, t.b, 0.85f), std::max(0.12 * E, 0.9), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    // The path is mapped instead of the painter, so the pen's width is not scaled by the letter
    // size as well.
    g.drawPath(place.map(letter_path(t.letter)));
  }
}

std::vector<std::uint8_t> hesk_chroma_histogram(const std::vector<std::uint16_t>& halves, int width, int height) {
  std::vector<std::uint8_t> out(std::size_t(kCells) * kCells * 4, 0);
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  // Too few samples for the stated size give the opaque black bitmap, so the loop never reads past
  // the end.
  if (width < 1 || height < 1 || halves.size() < std::size_t(width) * height * 4) return out;
  std::vector<std::uint32_t> counts(std::size_t(kCells) * kCells, 0);
  const std::size_t n = std::size_t(width) * height;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = std::clamp(double(korvi::raw::HeskHalfToFloat(halves[i * 4])), 0.0, 1.0);
    const double g = std::clamp(double(korvi::raw::HeskHalfToFloat(halves[i * 4 + 1])), 0.0, 1.0);
    const double b = std::clamp(double(korvi::raw::HeskHalfToFloat(halves[i * 4 + 2])), 0.0, 1.0);
    // A NaN gets through the clamp, because its comparisons are false, and is dropped here before
    // it could become a cell index. Infinities have already been clamped to 0 or 1.
    if (!(r == r) || !(g == g) || !(b == b)) continue;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double u = (b - y) / 1.8556 * kHeskScopeChromaScale, v = (r - y) / 1.5748 * kHeskScopeChromaScale;
    // Pure red, at u = -0.1443 and v = 0.6296, falls in column 109 and row 47. Row 0 is the top,
    // where v is 1.
    const int cx = int(std::floor((u + 1) * 0.5 * kCells)), cy = int(std::floor((1 - v) * 0.5 * kCells));
    if (cx < 0 || cx >= kCells || cy < 0 || cy >= kCells) continue;
    ++counts[std::size_t(cy) * kCells + std::size_t(cx)];
  }
  const std::uint32_t top = *std::max_element(counts.begin(), counts.end());
  // No pixel was counted; going on would divide by log1p(0), which is 0.
  if (!top) return out;
  const double scale = 1.0 / std::log1p(double(top));
  for (std::size_t c = 0; c < counts.size(); ++c) {
    if (!counts[c]) continue;
    // The logarithm keeps sparse cells visible beside crowded ones. With a top count of 1000, a
    // cell holding one pixel gets 0.25 + 0.75 x 0.693 / 6.909 = 0.325, so its green is 76 against
    // 235 for the fullest.
    const double level = 0.25 + 0.75 * std::log1p(double(counts[c])) * scale;
    out[c * 4] = std::uint8_t(std::lround(150 * level));
    out[c * 4 + 1] = std::uint8_t(std::lround(235 * level));
    out[c * 4 + 2] = std::uint8_t(std::lround(150 * level));
  }
  return out;
}

}  // namespace brenlow
