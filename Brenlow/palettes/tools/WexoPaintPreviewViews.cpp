/*
 * Paints a preview of a paint into a rectangle in two stages: paintPreviewPlan reduces the paint
 * and the area's size to a plan, and drawPaintPreview picks a tile loop or one of three Qt
 * gradients from its kind. Gradient points in the plan are fractions of the area and go through
 * unit_at, while radii and the tile size are used unscaled, in painter units. The no-paint stripe
 * is a separate path with its own geometry from noneStripeLine.
 */
#include "Brenlow/palettes/tools/WexoPaintPreviewViews.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

#include "Brenlow/models/controls/paint_preview_plan.h"

namespace brenlow {

namespace {

QColor preview_qcolor(const WexoDisplayColor& c) {
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                          static_cast<float>(c.a));
}

// With an area at x 10 that is 40 wide, a unit x of 0.25 lands on 10 + 0.25 × 40 = 20.
QPointF unit_at(const QRectF& area, const WexoPoint2& unit) {
  return {area.x() + unit.x * area.width(), area.y() + unit.y * area.height()};
}

void set_preview_stops(QGradient& gradient, const std::vector<WexoPreviewStop>& stops) {
  QGradientStops out;
  for (const WexoPreviewStop& stop : stops) out.append({stop.location, preview_qcolor(stop.color)});
  gradient.setStops(out);
}

// A tile preview of the pattern kinds the engine names; others as a checker.
void draw_preview_pattern(QPainter& p, const QRectF& area, const WexoPaintPreviewPlan& plan) {
  p.fillRect(area, preview_qcolor(plan.background));
  const QColor ink = preview_qcolor(plan.foreground);
  // Both loops advance by this step, so the plan has to give a size above zero.
  const double t = plan.tileSize;
  p.save();
  // The last column and row can start inside the area and run past its edge; the clip cuts them,
  // and intersecting keeps the caller's own clip in force.
  p.setClipRect(area, Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing);
  for (double y = area.top(); y < area.bottom(); y += t) {
    for (double x = area.left(); x < area.right(); x += t) {
      // Column plus row number, rounded because repeated adding of t drifts. With t = 4, the tile
      // 8 right and 4 down is 2 + 1 = 3, odd, so the checker leaves it in the background colour.
      const int cell = static_cast<int>(std::lround((x - area.left()) / t + (y - area.top()) / t));
      if (plan.tile == "dots") {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(x + t / 2, y + t / 2), t / 4, t / 4);
      } else if (plan.tile == "stripes" || plan.tile == "lines") {
        p.fillRect(QRectF(x, y, t, t / 2), ink);
      } else if (plan.tile == "grid") {
        p.fillRect(QRectF(x, y, t, 1), ink);
        p.fillRect(QRectF(x, y, 1, t), ink);
      } else if (cell % 2 == 0) {
        p.fillRect(QRectF(x, y, t, t), ink);
      }
    }
  }
  p.restore();
}

}  // namespace

void drawNoneStripe(QPainter& painter, const QRectF& area, double lineWidth, double inset) {
  // The line is worked out from the size alone, so the area's origin is added when it is drawn.
  const WexoNoneStripeLine line = noneStripeLine(area.width(), area.height(), inset);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(255, 59, 48), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.drawLine(QPointF(area.x() + line.from.x, area.y() + line.from.y),
                   QPointF(area.x() + line.to.x, area.y() + line.to.y));
  painter.restore();
}

void drawPaintPreview(QPainter& painter, const QRectF& area, const WexoPaintPreview& paint) {
  const WexoPaintPreviewPlan plan = paintPreviewPlan(paint, area.width(), area.height());
  switch (plan.kind) {
    case WexoPaintPreviewPlan::Kind::nothing:
      return;
    case WexoPaintPreviewPlan::Kind::pattern:
      return draw_preview_pattern(painter, area, plan);
    case WexoPaintPreviewPlan::Kind::linear: {
      QLinearGradient g(unit_at(area, plan.start), unit_at(area, plan.end));
      set_preview_stops(g, plan.stops);
      painter.fillRect(area, g);
      return;
    }
    case WexoPaintPreviewPlan::Kind::radial: {
      // Both circles share one centre, which keeps the rings concentric.
      QRadialGradient g(unit_at(area, plan.center), plan.endRadius, unit_at(area, plan.center), plan.startRadius);
      // Qt's focal radius draws the inner circle; the stops run between the radii.
      set_preview_stops(g, plan.stops);
      painter.fillRect(area, g);
      return;
    }
    case WexoPaintPreviewPlan::Kind::sweep: {
      // Qt's conical angles turn counter-clockwise on screen.
      QConicalGradient g(unit_at(area, plan.center), -plan.startAngle);
      // Running the other way round puts a stop at 1 minus its location, and prepending keeps the
      // list ascending as Qt needs: 0, 0.25, 1 becomes 0, 0.75, 1.
      QGradientStops reversed;
      for (const WexoPreviewStop& stop : plan.stops) reversed.prepend({1 - stop.location, preview_qcolor(stop.color)});
      g.setStops(reversed);
      painter.fillRect(area, g);
      return;
    }
  }
}

}  // namespace brenlow
