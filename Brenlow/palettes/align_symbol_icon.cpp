/*
 * Paints align and distribute symbols into a pixmap from their names. The name is split into kind,
 * axis and edge; all drawing is done for the horizontal case, and a vertical symbol reuses it
 * under a transform that exchanges the axes.
 */
#include "Brenlow/palettes/align_symbol_icon.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <string>

namespace brenlow {
namespace {

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Drawn left to right; a vertical symbol is the same drawing turned.
void draw_horizontal(QPainter& p, double s, char edge, bool distribute) {
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  if (!distribute) {
    // The key line's centre. At s = 16 a left alignment puts it at 1.5 and starts both bars at
    // 2.5, with widths 11.2 and 7.2.
    const double key = edge == 'l' ? 1.5 : edge == 'r' ? s - 1.5 : s / 2;
    p.fillRect(QRectF(key - 0.75, 0.5, 1.5, s - 1), ink);
    const double long_w = s * 0.7, short_w = s * 0.45;
    const auto bar = [&](double y, double w) {
      const double x = edge == 'l' ? key + 1 : edge == 'r' ? key - 1 - w : key - w / 2;
      p.drawRect(QRectF(x, y, w, s * 0.25));
    };
    bar(s * 0.18, long_w);
    bar(s * 0.57, short_w);
    return;
  }
  // Three bars whose left edges, centres or right edges are evenly spaced.
  const double w = s * 0.18;
  for (int i = 0; i < 3; ++i) {
    // At s = 16 the guides stand at 2, 8 and 14. A left-edge bar at 14 would run past the icon, so
    // the clamp moves it to 12.62 while its guide stays.
    const double at = 2 + i * (s - 4) / 2;
    const double x = edge == 'l' ? at : edge == 'r' ? at - w : at - w / 2;
    const double h = i == 1 ? s * 0.45 : s * 0.7;
    p.drawRect(QRectF(std::clamp(x, 0.5, s - w - 0.5), (s - h) / 2, w, h));
    QColor guide = ink;
    guide.setAlphaF(0.5);
    p.fillRect(QRectF(std::clamp(at, 0.5, s - 1.0) - 0.4, 0.5, 0.8, s - 1), guide);
  }
}

}  // namespace

QIcon align_symbol_icon(std::string_view symbol, int side) {
  const bool align = starts_with(symbol, "align.");
  const bool distribute = starts_with(symbol, "distribute.");
  if (!align && !distribute) return {};
  const bool vertical = symbol.find(".vertical.") != std::string_view::npos;
  const std::string_view place = symbol.substr(symbol.rfind(vertical ? ".vertical." : ".horizontal.") +
                                               (vertical ? 10 : 12));
  // Top and bottom share the codes of left and right because the axes are exchanged later. Testing
  // only the start lets "left.fill" count as left; other places stay centred.
  char edge = 'c';
  if (starts_with(place, "left") || starts_with(place, "top")) edge = 'l';
  if (starts_with(place, "right") || starts_with(place, "bottom")) edge = 'r';
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // The pixmap has device pixels, 32 for a side of 16 at ratio 2, while painting keeps to logical
  // units.
  QPixmap pixmap(static_cast<int>(side * ratio), static_cast<int>(side * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (vertical) {
    // Turned a quarter so that left becomes top.
    p.translate(side, 0);
    // Together the four steps map (x, y) to (y, x): the key line at x = 1.5 ends up at y = 1.5.
    p.rotate(90);
    p.translate(0, side);
    p.scale(1, -1);
  }
  draw_horizontal(p, side, edge, distribute);
  p.end();
  return QIcon(pixmap);
}

}  // namespace brenlow
