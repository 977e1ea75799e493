/*
 * Supplies the cursors of the vector tools from one table that joins a name to an image, a hot
 * spot and the parts of a drawing. A lookup paints the drawing first, lets a readable resource
 * image take its place, and keeps the result by name for the process. The drawing is a base shape
 * at the hot spot with a badge on top, each stroked with a light halo under a dark line; the
 * duplicating cursor is painted as two arrows instead. The drawing can also be had alone, without
 * the images or the kept cursors.
 */
#include "SkiaBridge/widget/vector_tool_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

#include "SkiaBridge/widget/canvas_cursors.h"
#include "platform/paths.h"

namespace skiabridge {

namespace {

// Base is the shape that points, placed to suit the row's hot spot; Badge is the small sign that
// tells the variants of a tool apart.
enum class Base { arrow, hollowArrow, pen, cross, beam, lens };
enum class Badge { none, plus, minus, ring, caret, rect, rectCentre, roundRect, ellipse, ellipseCentre, polygon,
                   star, copy, move, wave, frame, rotate, scale, reflect, shear };

struct Row {
  std::string_view name;
  // An image among the resources ("vorpane/images/ai-cursors/"), or none.
  const char* image;
  // One hot spot serves the image and the drawing alike, so draw_base has to agree with these
  // numbers: the arrow's tip is at (1, 1), the cross is centred on (6, 6), the beam's middle is
  // (7, 11) and the lens is centred on (9, 9).
  int hotX, hotY;
  Base base;
  Badge badge;
};

// Names must be unique, since row_of stops at the first match. A row with a null image, as for
// zoomin and zoomout, is shown from its drawing.
constexpr Row kRows[] = {
    {"select-option", "ai_cursor_select_option.png", 1, 1, Base::arrow, Badge::ring},
    {"select-shift", "ai_cursor_select_shift.png", 1, 1, Base::arrow, Badge::plus},
    {"direct-select", "ai_cursor_direct_select.png", 1, 1, Base::hollowArrow, Badge::none},
    {"direct-select-option", "ai_cursor_direct_select_option.png", 1, 1, Base::hollowArrow, Badge::ring},
    {"direct-select-shift", "ai_cursor_direct_select_shift.png", 1, 1, Base::hollowArrow, Badge::plus},
    {"duplicate", "ai_cursor_select_duplicate.png", 1, 1, Base::arrow, Badge::copy},
    {"move", "CURS_id_p00294_Arrow_snap_to.png", 1, 1, Base::arrow, Badge::move},
    {"edit-anchor", "ai_cursor_edit_anchor.png", 1, 1, Base::hollowArrow, Badge::caret},
    {"pen", "ai_cursor_path.png", 7, 0, Base::pen, Badge::none},
    {"pen-close", "ai_cursor_pen_close.png", 7, 0, Base::pen, Badge::ring},
    {"pen-add", "ai_cursor_pen_add.png", 7, 0, Base::pen, Badge::plus},
    {"pen-delete", "ai_cursor_pen_delete.png", 7, 0, Base::pen, Badge::minus},
    {"rect", "ai_cursor_rect.png", 6, 6, Base::cross, Badge::rect},
    {"rect-option", "ai_cursor_rect_option.png", 6, 6, Base::cross, Badge::rectCentre},
    {"rounded-rect", "ai_cursor_rounded_rect.png", 6, 6, Base::cross, Badge::roundRect},
    {"ellipse", "ai_cursor_ellipse.png", 6, 6, Base::cross, Badge::ellipse},
    {"ellipse-option", "ai_cursor_ellipse_option.png", 6, 6, Base::cross, Badge::ellipseCentre},
    {"polygon", "ai_cursor_polygon.png", 6, 6, Base::cross, Badge::polygon},
    {"star", "ai_cursor_star.png", 6, 6, Base::cross, Badge::star},
    {"rotate-tool", "ai_cursor_rotate.png", 6, 6, Base::cross, Badge::rotate},
    {"scale-tool", "ai_cursor_scale.png", 6, 6, Base::cross, Badge::scale},
    {"reflect-tool", "ai_cursor_reflect.png", 6, 6, Base::cross, Badge::reflect},
    {"shear-tool", "ai_cursor_shear.png", 6, 6, Base::cross, Badge::shear},
    {"text", "ai_cursor_text.png", 7, 11, Base::beam, Badge::none},
    {"text-option", "ai_cursor_text_option.png", 7, 11, Base::beam, Badge::ring},
    {"text-shift", "ai_cursor_text_shift_in_path.png", 7, 11, Base::beam, Badge::plus},
    {"text-on-path", "ai_cursor_text_horizontal_on_path.png", 7, 11, Base::beam, Badge::wave},
    {"text-in-rect", "ai_cursor_text_horizontal_in_rect.png", 7, 11, Base::beam, Badge::frame},
    {"zoomin", nullptr, 9, 9, Base::lens, Badge::plus},
    {"zoomout", nullptr, 9, 9, Base::lens, Badge::minus},
};

// Compares whole names, so "pen" does not catch "pen-add". The pointer leads into the constant
// table and stays valid; null means the name is not there.
const Row* row_of(std::string_view name) {
  for (const Row& row : kRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Dark halo under a light line: readable on any artwork.
void outline(QPainter& p, const QPainterPath& path, QColor fill = Qt::transparent) {
  // The wide light stroke goes first and without a brush, so the fill and the 1.1 dark line cover
  // its inner part. A transparent fill counts as no fill and leaves the inside of the shape
  // see-through.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 235), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setBrush(fill == Qt::transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
  p.setPen(QPen(Qt::black, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

void draw_base(QPainter& p, Base base) {
  QPainterPath path;
  switch (base) {
    case Base::arrow:
    case Base::hollowArrow:
      path.moveTo(1, 1);
      path.lineTo(1, 16);
      path.lineTo(5, 12.5);
      path.lineTo(7.5, 18);
      path.lineTo(9.5, 17);
      path.lineTo(7, 11.5);
      path.lineTo(12, 11.5);
      path.closeSubpath();
      outline(p, path, base == Base::arrow ? Qt::black : Qt::white);
      return;
    case Base::pen:
      path.moveTo(7, 0.5);
      path.lineTo(12, 9);
      path.lineTo(10, 14);
      path.lineTo(4, 14);
      path.lineTo(2, 9);
      path.closeSubpath();
      path.moveTo(4, 16);
      path.lineTo(10, 16);
      outline(p, path, Qt::black);
      // The light slit in the nib comes after outline, whose black fill would cover it.
      p.setPen(QPen(Qt::white, 1));
      p.drawLine(QPointF(7, 2), QPointF(7, 7.5));
      return;
    case Base::cross:
      // The four arms stop 2 short of (6, 6), so the spot being pointed at stays visible.
      path.moveTo(6, 0);
      path.lineTo(6, 4);
      path.moveTo(6, 8);
      path.lineTo(6, 12);
      path.moveTo(0, 6);
      path.lineTo(4, 6);
      path.moveTo(8, 6);
      path.lineTo(12, 6);
      outline(p, path);
      return;
    case Base::beam:
      path.moveTo(4, 4);
      path.lineTo(10, 4);
      path.moveTo(7, 4);
      path.lineTo(7, 18);
      path.moveTo(4, 18);
      path.lineTo(10, 18);
      outline(p, path);
      return;
    case Base::lens:
      path.addEllipse(QPointF(9, 9), 6, 6);
      path.moveTo(13.5, 13.5);
      path.lineTo(19, 19);
      outline(p, path, QColor(255, 255, 255, 160));
      return;
  }
}

QPainterPath star_path(QPointF c, double outer, double inner, int points) {
  QPainterPath path;
  // Corners alternate between the two radii, starting straight up because y grows downward. With 5
  // points there are 10 corners, 36 degrees apart: i = 0 lies at -90 degrees on the outer radius,
  // i = 1 at -54 on the inner one.
  for (int i = 0; i < 2 * points; ++i) {
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / points;
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) path.moveTo(q);
    else path.lineTo(q);
  }
  path.closeSubpath();
  return path;
}

void draw_badge(QPainter& p, Badge badge, bool lens) {
  // Badges sit below right of the hot spot; the lens carries its sign inside.
  const QPointF c = lens ? QPointF(9, 9) : QPointF(18, 18);
  // Half the length of the plus and minus strokes. In the lens, 3 makes them run from 6 to 12,
  // inside the circle of radius 6 around 9; the other badges use fixed sizes of their own.
  const double s = lens ? 3 : 4;
  QPainterPath path;
  QColor fill = Qt::transparent;
  switch (badge) {
    case Badge::none: return;
    case Badge::plus:
      path.moveTo(c.x() - s, c.y());
      path.lineTo(c.x() + s, c.y());
      path.moveTo(c.x(), c.y() - s);
      path.lineTo(c.x(), c.y() + s);
      break;
    case Badge::minus:
      path.moveTo(c.x() - s, c.y());
      path.lineTo(c.x() + s, c.y());
      break;
    case Badge::ring: path.addEllipse(c, 3, 3); break;
    case Badge::caret:
      path.moveTo(c.x() - 4, c.y() + 3);
      path.lineTo(c.x(), c.y() - 3);
      path.lineTo(c.x() + 4, c.y() + 3);
      break;
    case Badge::rect: path.addRect(c.x() - 5, c.y() - 4, 10, 8); break;
    case Badge::rectCentre:
      path.addRect(c.x() - 5, c.y() - 4, 10, 8);
      path.addEllipse(c, 0.8, 0.8);
      break;
    case Badge::roundRect: path.addRoundedRect(c.x() - 5, c.y() - 4, 10, 8, 2.5, 2.5); break;
    case Badge::ellipse: path.addEllipse(c, 5, 4); break;
    case Badge::ellipseCentre:
      path.addEllipse(c, 5, 4);
      path.addEllipse(c, 0.8, 0.8);
      break;
    case Badge::polygon: path = star_path(c, 5, 5 * std::cos(std::numbers::pi / 6), 3); break;
    case Badge::star: path = star_path(c, 5.5, 2.3, 5); break;
    case Badge::copy:
      path.addRect(c.x() - 4.5, c.y() - 4.5, 9, 9);
      path.moveTo(c.x() - 2.5, c.y());
      path.lineTo(c.x() + 2.5, c.y());
      path.moveTo(c.x(), c.y() - 2.5);
      path.lineTo(c.x(), c.y() + 2.5);
      fill = Qt::white;
      break;
    case Badge::move:
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        path.moveTo(c);
        path.lineTo(c.x() + 5 * dx, c.y() + 5 * dy);
        // The barbs start 2 back from the tip and 2 to either side. For {1, 0} the head goes from
        // (3, -2) over the tip (5, 0) to (3, 2), relative to c.
        path.moveTo(c.x() + 5 * dx - 2 * dy + -2 * dx, c.y() + 5 * dy - 2 * dx + -2 * dy);
        path.lineTo(c.x() + 5 * dx, c.y() + 5 * dy);
        path.lineTo(c.x() + 5 * dx + 2 * dy - 2 * dx, c.y() + 5 * dy + 2 * dx - 2 * dy);
      }
      break;
    case Badge::wave:
      path.moveTo(c.x() - 6, c.y() + 2);
      path.cubicTo(c.x() - 3, c.y() - 4, c.x() + 1, c.y() + 6, c.x() + 5, c.y() - 2);
      break;
    case Badge::frame: path.addRect(c.x() - 5, c.y() - 5, 10, 10); break;
    case Badge::rotate:
      // arcMoveTo starts the path on the arc; without it arcTo would first draw a line from the
      // current position. Qt counts angles counterclockwise, so the sweep of -250 runs clockwise
      // from 200 over the top to -50 degrees.
      path.arcMoveTo(c.x() - 5, c.y() - 5, 10, 10, 200);
      path.arcTo(c.x() - 5, c.y() - 5, 10, 10, 200, -250);
      path.lineTo(c.x() + 5, c.y() - 3);
      break;
    case Badge::scale:
      path.addRect(c.x() - 5, c.y() - 1, 6, 6);
      path.moveTo(c.x() - 1, c.y() + 1);
      path.lineTo(c.x() + 5, c.y() - 5);
      path.lineTo(c.x() + 1, c.y() - 5);
      break;
    case Badge::reflect:
      // Two mirrored triangles, with a gap 2 wide between them as the axis.
      path.moveTo(c.x() - 1, c.y() - 5);
      path.lineTo(c.x() - 6, c.y() + 4);
      path.lineTo(c.x() - 1, c.y() + 4);
      path.closeSubpath();
      path.moveTo(c.x() + 1, c.y() - 5);
      path.lineTo(c.x() + 6, c.y() + 4);
      path.lineTo(c.x() + 1, c.y() + 4);
      path.closeSubpath();
      break;
    case Badge::shear:
      path.moveTo(c.x() - 3, c.y() - 4);
      path.lineTo(c.x() + 6, c.y() - 4);
      path.lineTo(c.x() + 3, c.y() + 4);
      path.lineTo(c.x() - 6, c.y() + 4);
      path.closeSubpath();
      break;
  }
  outline(p, path, fill);
}

// The duplicating press: a white arrow behind and below a black one.
QPixmap two_arrows() {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Corners of one arrow relative to its tip, which the lambda shifts into place. Inside this
  // function the array hides the outline function.
  const QPointF outline[] = {{0, 0}, {0, 12.4}, {3.1, 9.4}, {5.4, 14.6}, {7.4, 13.7}, {5.1, 8.5}, {9.3, 8.5}};
  const auto arrow = [&](QPointF at, const QColor& stroke, const QColor& fill) {
    QPolygonF polygon;
    for (const QPointF& point : outline) polygon << point + at;
    // The stroke is painted first and the fill follows without a pen, covering the stroke's inner
    // half, so 0.8 of the 1.6 stays visible as the edge.
    p.setPen(QPen(stroke, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(polygon);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(polygon);
  };
  arrow({8, 8}, Qt::black, Qt::white);
  // Painted last so that it lies on top, with its tip on the row's hot spot (1, 1).
  arrow({1, 1}, Qt::white, Qt::black);
  p.end();
  return pixmap;
}

QPixmap drawing_of(const Row& row) {
  if (row.badge == Badge::copy) return two_arrows();
  QPixmap pixmap(26, 26);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw_base(p, row.base);
  draw_badge(p, row.badge, row.base == Base::lens);
  // Ended before the return, so the pixmap is not handed out with a painter still active on it.
  p.end();
  return pixmap;
}

}  // namespace

QPixmap vector_tool_cursor_drawing(const std::string& name) {
  const Row* row = row_of(name);
  // An unknown name gives a null pixmap; a known one is painted afresh on each call.
  return row ? drawing_of(*row) : QPixmap();
}

std::optional<QCursor> vector_tool_cursor_of(const std::string& name) {
  const Row* row = row_of(name);
  // The empty answer sends canvas_cursor on to its other names. It is given before the map is
  // touched, so the map never holds more entries than the table has rows.
  if (!row) return std::nullopt;
  static std::map<std::string, QCursor> made;
  auto found = made.find(name);
  if (found == made.end()) {
    QCursor cursor(drawing_of(*row), row->hotX, row->hotY);
    // The duplicating arrow also goes by an older image name.
    const char* second = row->badge == Badge::copy ? "ai_cursor_arrow_copy.png" : nullptr;
    // The row's own image is tried first and the first one that loads wins; when none does, the
    // drawing made above stays. The loop variable hides the parameter, which is in view again at
    // the emplace below, so the cursor is kept under the name asked for and not under a file name.
    for (const char* name : {row->image, second}) {
      if (!name) continue;
      const auto file = platform::resources_dir() / "vorpane" / "images" / "ai-cursors" / name;
      const QPixmap image(QString::fromStdString(file.string()));
      if (!image.isNull()) {
        cursor = QCursor(image, row->hotX, row->hotY);
        break;
      }
    }
    found = made.emplace(name, cursor).first;
  }
  return found->second;
}

}  // namespace skiabridge
