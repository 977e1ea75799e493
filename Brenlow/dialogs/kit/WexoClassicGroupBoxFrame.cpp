/*
 * Paints a group box outline from the polylines that classicGroupBoxPolylines() works out for the
 * current size and title gap, afresh at each paint event.
 */
#include "Brenlow/dialogs/kit/WexoClassicGroupBoxFrame.h"

#include <QPainter>
#include <QPainterPath>

#include "Brenlow/models/dialogs/dialog_layout.h"

namespace brenlow {

WexoClassicGroupBoxFrame::WexoClassicGroupBoxFrame(std::optional<std::pair<double, double>> topGap, QWidget* parent)
    : QWidget(parent), top_gap_(topGap) {
  // Clicks go through to what lies beneath, so the frame can overlap the controls it surrounds.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WexoClassicGroupBoxFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Mid), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  QPainterPath path;
  for (const auto& line : classicGroupBoxPolylines(width(), height(), top_gap_)) {
    // Each polyline starts with a move, so separate pieces are not joined and a gap stays open. A
    // polyline needs at least one point for front().
    path.moveTo(line.front().x, line.front().y);
    for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i].x, line[i].y);
  }
  painter.drawPath(path);
}

}  // namespace brenlow
