/*
 * Paints a swatch as a small rounded square and its colour mode as a tiny framed icon, either into
 * a painter the caller supplies or as fixed-size widgets. The widgets convert their hex string and
 * gradient once, in the constructor, and each paint event hands the stored values to the same free
 * functions, with the panel's current text colour as outline. Those functions restore the painter
 * state they change, so a caller can use them in the middle of other drawing.
 */
#include "Brenlow/views/WexoSwatchChip.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

constexpr std::uint32_t kChipWhite = 0xFFFFFFFF;

// fromRgba keeps the top byte as alpha, so translucent swatches stay translucent.
QColor chipColour(std::uint32_t argb) { return QColor::fromRgba(argb); }

// Scales the alpha the colour already has instead of replacing it: an alpha of 0.5 with factor
// 0.35 gives 0.175.
QColor chipAlpha(std::uint32_t argb, double factor) {
  QColor c = chipColour(argb);
  c.setAlphaF(std::clamp(c.alphaF() * factor, 0.0, 1.0));
  return c;
}

// Flat caps end a stroke exactly at its end points, so the slashes do not grow past the inset
// chosen for them.
QPen chipPen(const QColor& colour, double width) {
  QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

// Turns a gradient spec into a brush fitted to the chip. The spec's coordinates are fractions of
// the chip's width, which also scales the vertical ones, so the chip has to be square. A type that
// is not matched below is drawn as linear.
QBrush chipGradient(const WexoSwatchGradientSpec& spec, const QRectF& chip) {
  const double s = chip.width();
  const QPointF centre = chip.center();
  QGradientStops stops;
  for (const WexoSwatchGradientStopSpec& stop : spec.stops) {
    // Qt takes stop positions from 0 to 1 only, so offsets beyond either end are pulled to it.
    stops.push_back({std::clamp(stop.offset, 0.0, 1.0), chipColour(stop.argb)});
  }
  // A single stop is doubled to cover the whole range with one colour.
  if (stops.size() == 1) stops = {{0, stops[0].second}, {1, stops[0].second}};
  // This type is a blend between two concentric circles, not Qt's conical gradient. Both radii are
  // in half chip widths: on a 20 point chip, r = 1 and r0 = 0.5 give an outer radius of 10 and an
  // inner one of 5. The outer radius is kept at 1 or more.
  if (spec.type == "conical") {
    QRadialGradient g(centre, std::max(s * spec.r * 0.5, 1.0), centre, s * std::max(spec.r0, 0.0) * 0.5);
    g.setStops(stops);
    return QBrush(g);
  }
  if (spec.type == "radial" || spec.type == "radialGradient") {
    QRadialGradient g(centre, std::max(s * 0.5, 1.0));
    g.setStops(stops);
    return QBrush(g);
  }
  if (spec.type == "sweep") {
    // Qt's conical gradient runs counter-clockwise from three o'clock; the
    // sweep runs clockwise, so positions are mirrored.
    QGradientStops mirrored;
    // Walking backwards keeps the mirrored positions ascending: 0, 0.25, 1 becomes 0, 0.75, 1. The
    // start angle is negated for the same change of direction.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) mirrored.push_back({1 - it->first, it->second});
    QConicalGradient g(centre, -spec.angle);
    g.setStops(mirrored);
    return QBrush(g);
  }
  QLinearGradient g(chip.left() + spec.x1 * s, chip.top() + spec.y1 * s, chip.left() + spec.x2 * s,
                    chip.top() + spec.y2 * s);
  g.setStops(stops);
  return QBrush(g);
}

}  // namespace

void paintSwatchChip(QPainter& p, const QRectF& chip, const WexoSwatchChipLook& look, std::uint32_t outline) {
  // A gradient without stops counts as no gradient, and the chip falls back to its flat colour.
  const bool gradient = look.gradient && !look.gradient->stops.empty();
  if (!gradient && !look.isNone && !look.isTint) {
    // A plain colour needs no clip: the shape filled and outlined at once,
    // which keeps a grid of thousands of chips quick to paint.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(chipColour(look.argb));
    p.setPen(chipPen(chipAlpha(outline, 0.35), 0.5));
    p.drawRoundedRect(chip, 2, 2);
    p.restore();
    return;
  }
  QPainterPath shape;
  shape.addRoundedRect(chip, 2, 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setClipPath(shape);
  // A gradient wins over the None white, and the slash and tint corner below are laid over
  // whichever fill was chosen.
  if (look.gradient && !look.gradient->stops.empty()) {
    p.fillRect(chip, chipGradient(*look.gradient, chip));
  } else {
    p.fillRect(chip, chipColour(look.isNone ? kChipWhite : look.argb));
  }
  if (look.isNone) {
    p.setPen(chipPen(chipColour(look.slash), 1.5));
    p.drawLine(QPointF(chip.left() + 1, chip.bottom() - 1), QPointF(chip.right() - 1, chip.top() + 1));
  }
  if (look.isTint) {
    // The tint mark is a white triangle in the bottom right corner with legs of 0.4 of the width,
    // 8 points on a 20 point chip. Only its slanted side gets a line, as the chip's frame closes
    // the other two.
    const double a = 0.4 * chip.width();
    const QPointF corner[3] = {{chip.right(), chip.bottom() - a}, chip.bottomRight(), {chip.right() - a, chip.bottom()}};
    p.setPen(Qt::NoPen);
    p.setBrush(chipColour(kChipWhite));
    p.drawPolygon(corner, 3);
    p.setPen(chipPen(chipAlpha(outline, 0.45), 0.5));
    p.drawLine(corner[0], corner[2]);
  }
  // The clip has to go before the frame is drawn, or the outer half of the stroke would be cut
  // away.
  p.restore();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(chipPen(chipAlpha(outline, 0.35), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  p.restore();
}

void paintSwatchModeIcon(QPainter& p, const QRectF& box, WexoSwatchMode mode, std::uint32_t tint,
                         std::uint32_t outline, std::uint32_t slash) {
  p.save();
  p.setClipRect(box);
  // Only the CMYK triangles have slanted edges at this point; the None slash switches smoothing on
  // for itself after its fill.
  p.setRenderHint(QPainter::Antialiasing, mode == WexoSwatchMode::cmyk);
  p.setPen(Qt::NoPen);
  switch (mode) {
    case WexoSwatchMode::cmyk: {
      const QPointF c = box.center();
      const std::uint32_t inks[4] = {0xFF00AEEF, 0xFFEC008C, 0xFFFFF200, 0xFF000000};
      // The first corner is repeated at the end so that i + 1 closes the loop. The inks run
      // clockwise from the top edge, each triangle meeting the others at the centre.
      const QPointF corners[5] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
      for (int i = 0; i < 4; ++i) {
        const QPointF tri[3] = {corners[i], corners[i + 1], c};
        p.setBrush(chipColour(inks[i]));
        p.drawPolygon(tri, 3);
      }
      break;
    }
    case WexoSwatchMode::rgb: {
      const std::uint32_t stripes[3] = {0xFFFF0000, 0xFF00A651, 0xFF0000FF};
      for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(box.left() + i * box.width() / 3, box.top(), box.width() / 3, box.height()),
                   chipColour(stripes[i]));
      }
      break;
    }
    case WexoSwatchMode::none:
      p.fillRect(box, chipColour(kChipWhite));
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(chipPen(chipColour(slash), 1.2));
      p.drawLine(QPointF(box.left() + 0.5, box.bottom() - 0.5), QPointF(box.right() - 0.5, box.top() + 0.5));
      break;
    case WexoSwatchMode::tint:
      p.fillRect(box, chipColour(tint));
      break;
  }
  p.restore();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(chipPen(chipAlpha(outline, 0.40), 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(box);
  p.restore();
}

const char* swatchModeHelp(WexoSwatchMode mode) {
  switch (mode) {
    case WexoSwatchMode::cmyk:
      return "CMYK color";
    case WexoSwatchMode::rgb:
      return "RGB color";
    case WexoSwatchMode::none:
      return "None";
    // Tint leaves the switch to reach the final return, which also gives a value outside the
    // enumerators a text.
    case WexoSwatchMode::tint:
      break;
  }
  return "Tint (derived color)";
}

WexoSwatchChip::WexoSwatchChip(std::string hex, bool isNone, bool isTint, double size,
                               std::optional<WexoGradientPayload> gradient, QWidget* parent)
    : QWidget(parent), argb_(argbFromHex(hex)), none_(isNone), tint_(isTint), size_(size) {
  if (gradient) gradient_ = makeGradientSpec(*gradient);
  // The widget is rounded up to whole points while size_ keeps the exact value: 14.5 gives a 15
  // point widget, and paintEvent centres the chip with 0.25 to spare on each side. Zero or
  // negative sizes give a 1 point widget.
  const int side = static_cast<int>(std::ceil(std::max(size, 1.0)));
  setFixedSize(side, side);
}

void WexoSwatchChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF chip((width() - size_) / 2, (height() - size_) / 2, size_, size_);
  paintSwatchChip(p, chip, {argb_, none_, tint_, gradient_ ? &*gradient_ : nullptr}, panel_colours(*this).text);
}

WexoSwatchModeIcon::WexoSwatchModeIcon(WexoSwatchMode mode, double s, std::string tintHex, QWidget* parent)
    : QWidget(parent), mode_(mode), tint_(argbFromHex(tintHex)), s_(s) {
  const int side = static_cast<int>(std::ceil(std::max(s, 1.0)));
  setFixedSize(side, side);
  setToolTip(QString::fromUtf8(swatchModeHelp(mode)));
}

void WexoSwatchModeIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSwatchModeIcon(p, QRectF((width() - s_) / 2, (height() - s_) / 2, s_, s_), mode_, tint_,
                      panel_colours(*this).text);
}

}  // namespace brenlow
