/*
 * Paints a pattern over a rectangle by repeating one square cell in the colours of a look. The
 * widget's paint event and the off-screen tile both go through the static paint, so they share one
 * drawing. It looks the type up among the presets first and draws a match ink by ink in each cell;
 * otherwise it gathers a classic kind into one path and fills or strokes that once.
 */
#include "Brenlow/palettes/patterns/WexoPatternSwatch.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <variant>

#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoPatternVM.h"

namespace brenlow {

namespace {

namespace PF = WexoPatternFills;

QPainterPath painterPath(const std::string& d) {
  QPainterPath path;
  for (const WexoPatternPath::Subpath& sub : pathFromSVGPathData(d).subpaths) {
    if (sub.points.empty()) continue;
    path.moveTo(sub.points[0].x, sub.points[0].y);
    for (std::size_t i = 1; i < sub.points.size(); ++i) path.lineTo(sub.points[i].x, sub.points[i].y);
    if (sub.closed) path.closeSubpath();
  }
  return path;
}

QColor inkColour(const PF::Tone& tone, const WexoPatternSwatchLook& look) {
  if (tone.kind == PF::Tone::Kind::paper) return look.paper;
  QColor colour = look.color;
  if (tone.kind == PF::Tone::Kind::shade) colour.setAlphaF(colour.alphaF() * std::clamp(tone.opacity, 0.0, 1.0));
  return colour;
}

void drawInk(QPainter& p, const PF::Ink& ink, const WexoPatternSwatchLook& look) {
  const QColor colour = inkColour(ink.tone, look);
  if (const auto* r = std::get_if<PF::Rect>(&ink.kind)) {
    p.fillRect(QRectF(r->x, r->y, r->w, r->h), colour);
  } else if (const auto* c = std::get_if<PF::Circle>(&ink.kind)) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(c->cx, c->cy), c->r, c->r);
  } else if (const auto* s = std::get_if<PF::Stroke>(&ink.kind)) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, s->width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(painterPath(s->d));
  } else if (const auto* f = std::get_if<PF::FillStroke>(&ink.kind)) {
    const QPainterPath path = painterPath(f->d);
    p.fillPath(path, colour);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, f->width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(path);
  }
}

}  // namespace

QColor colourFromHex(const std::string& hex) {
  const std::optional<std::string> normal = normalizedHexColour(hex);
  return normal ? QColor(QString::fromStdString(*normal)) : QColor(Qt::black);
}

WexoPatternSwatch::WexoPatternSwatch(WexoPatternSwatchLook look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void WexoPatternSwatch::setLook(WexoPatternSwatchLook look) {
  look_ = std::move(look);
  update();
}

void WexoPatternSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, width(), height(), look_);
}

void WexoPatternSwatch::paint(QPainter& p, double W, double H, const WexoPatternSwatchLook& look) {
  p.save();
  p.fillRect(QRectF(0, 0, W, H), look.background);
  const double c = std::max(look.tile, 2.0);
  if (const PF::Preset* preset = PF::presetForKey(look.type)) {
    // A preset with a tile of 8 in a cell of 24 is scaled by 3, stroke widths included; the floor
    // keeps a zero tile from dividing by zero.
    const double s = c / std::max(preset->tile, 0.001);
    for (double y = 0; H > 0 && y < H; y += c)
      for (double x = 0; W > 0 && x < W; x += c) {
        p.save();
        // Set before the translate, as the rectangle is in the area's coordinates; it cuts ink
        // that reaches past its own cell.
        p.setClipRect(QRectF(x, y, c, c), Qt::IntersectClip);
        p.translate(x, y);
        p.scale(s, s);
        for (const PF::Ink& ink : preset->ink) drawInk(p, ink, look);
        p.restore();
      }
    p.restore();
    return;
  }
  // Half a cell, and a line of a sixth of a cell but at least 1: a cell of 9 gives 4.5 and 1.5, a
  // cell of 3 gives 1.5 and 1.
  const double l = c / 2, m = std::max(c / 6, 1.0);
  QPainterPath path;
  bool stroke = false;
  const std::string& t = look.type;
  if (t == "stripes" || t == "stripes-v") {
    for (double x = 0; W > 0 && x < W; x += c) path.addRect(x, 0, l, H);
  } else if (t == "stripes-h") {
    for (double y = 0; H > 0 && y < H; y += c) path.addRect(0, y, W, l);
  } else if (t == "stripes-d" || t == "crosshatch") {
    stroke = true;
    // Each line joins (0, d) to (d, 0), so d has to run to W + H to cover the bottom right corner.
    for (double d = 0; d <= W + H; d += c) {
      path.moveTo(0, d);
      path.lineTo(d, 0);
    }
    // The other set falls to the right, starting with the line that ends at the top right corner
    // (W, 0).
    if (t == "crosshatch")
      for (double u = -W; u <= H; u += c) {
        path.moveTo(0, u);
        path.lineTo(W, W + u);
      }
  } else if (t == "checker") {
    for (int i = 0; i * l < H; ++i)
      for (int j = 0; j * l < W; ++j)
        if ((i + j) % 2 == 0) path.addRect(j * l, i * l, l, l);
  } else if (t == "grid") {
    for (double x = 0; W > 0 && x < W; x += c) path.addRect(x, 0, m, H);
    for (double y = 0; H > 0 && y < H; y += c) path.addRect(0, y, W, m);
  } else {
    // A type not named above lands here as dots, each half a cell wide and centred in its cell.
    for (double y = 0; H > 0 && y < H; y += c)
      for (double x = 0; W > 0 && x < W; x += c) path.addEllipse(QRectF(x + c / 4, y + c / 4, l, l));
  }
  if (stroke) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.color, m));
    p.drawPath(path);
  } else {
    // Grid bars overlap where they cross; the default odd-even rule would leave holes there.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path, look.color);
  }
  p.restore();
}

QImage WexoPatternSwatch::renderTile(const WexoPatternSwatchLook& look, int side) {
  if (side < 1 || side > 4096) return {};
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  WexoPatternSwatchLook cell = look;
  // The cell takes the image's size, so from a side of 2 up one repeat fills it, whatever tile
  // size the look asks for.
  cell.tile = side;
  paint(painter, side, side, cell);
  return image;
}

}  // namespace brenlow
