/*
 * Turns a cursor name into a QCursor, testing the name in a fixed order: sized rings, numbered
 * tool cursors, the vector tools' table, the image table here, then the system shapes, with the
 * arrow when nothing matches. Rings and tool badges are painted into transparent pixmaps, images
 * are loaded from the resources, and both stay in maps inside the functions that look them up.
 * QPixmap needs a running QGuiApplication and its thread, so calls belong there.
 */
#include "SkiaBridge/widget/canvas_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>
#include <optional>
#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "SkiaBridge/widget/vector_tool_cursors.h"
#include "platform/paths.h"

namespace skiabridge {

namespace {

// A path stroked dark then light, readable on any image.
void line_stroke(QPainter& p, const QPainterPath& path) {
  // Painter state outlives a call, so a brush left by an earlier fill is cleared first. The 2.6
  // wide dark stroke must precede the 1.1 white one, which leaves 0.75 of dark on each side.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 235), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::white, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// A filled badge shape: dark halo, white body, thin dark outline.
void badge_stroke(QPainter& p, const QPainterPath& path) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 235), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(0, 0, 0, 140), 0.9));
  p.drawPath(path);
}

// Builds the badge in the coordinates of the 26 pixel pixmap, between 14 and 24 on both axes,
// below right of the crosshair centred on (9, 9). Kinds 6 to 19 arrive here, as drawn_cursor
// handles 20 itself.
QPainterPath badge_of(int kind) {
  QPainterPath path;
  switch (kind) {
    case 6:  // crop corners
      path.moveTo(15, 14);
      path.lineTo(15, 22);
      path.lineTo(23, 22);
      path.moveTo(17, 16);
      path.lineTo(21, 16);
      path.lineTo(21, 24);
      break;
    case 7: path.addRect(15, 16, 8, 6); break;
    case 8:  // brush: handle and tip
      path.moveTo(23, 14);
      path.lineTo(18, 19);
      path.addEllipse(QPointF(17, 21), 2, 2);
      break;
    case 9:
      path.addRoundedRect(15, 17, 6, 6, 1.5, 1.5);
      for (int i = 0; i < 4; ++i) path.addEllipse(QPointF(22.5, 15.5 + i * 2.2), 0.6, 0.6);
      break;
    case 10: path.addRect(15, 16, 8, 6); path.moveTo(19, 16); path.lineTo(19, 22); break;
    case 11: path.addRect(15, 21, 8, 2); path.addRect(17, 18, 4, 3); path.addEllipse(QPointF(19, 16), 1.6, 1.6); break;
    case 12: path.addRoundedRect(15, 15, 3, 8, 1.5, 1.5); path.addRoundedRect(19, 16, 3, 7, 1.5, 1.5); break;
    case 13:
    case 16:
      path.moveTo(19, 14);
      path.cubicTo(23, 19, 22, 23, 19, 23);
      path.cubicTo(16, 23, 15, 19, 19, 14);
      break;
    case 14: path.moveTo(19, 14); path.lineTo(23, 23); path.lineTo(15, 23); path.closeSubpath(); break;
    case 15: path.addEllipse(QPointF(20, 17), 3, 3); path.moveTo(18, 19); path.lineTo(15, 23); break;
    case 17:
      path.addRoundedRect(14, 15, 10, 8, 3, 3);
      // A path fills odd-even by default, so these dots stay out of the white body; the wide halo
      // stroke has already darkened their insides.
      path.addEllipse(QPointF(17, 18), 0.8, 0.8);
      path.addEllipse(QPointF(20, 20), 0.8, 0.8);
      path.addEllipse(QPointF(21, 17), 0.8, 0.8);
      break;
    default:  // 18, 19: a bandage
      path.addRoundedRect(14, 17, 10, 4, 2, 2);
      path.addEllipse(QPointF(18, 19), 0.6, 0.6);
      path.addEllipse(QPointF(20, 19), kind == 19 ? 1.2 : 0.6, kind == 19 ? 1.2 : 0.6);
      break;
  }
  return path;
}

QCursor drawn_cursor(int kind) {
  const bool source = kind == 20;
  const int size = source ? 32 : 26;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (source) {
    QPainterPath ring;
    ring.addEllipse(QPointF(16, 16), 7, 7);
    // Each hair stops 2.5 short of the centre, at 13.5 and 18.5 around 16, which leaves room for
    // the dot at the hot spot.
    ring.moveTo(2.5, 16);
    ring.lineTo(13.5, 16);
    ring.moveTo(18.5, 16);
    ring.lineTo(29.5, 16);
    ring.moveTo(16, 2.5);
    ring.lineTo(16, 13.5);
    ring.moveTo(16, 18.5);
    ring.lineTo(16, 29.5);
    line_stroke(p, ring);
    QPainterPath dot;
    dot.addEllipse(QPointF(16, 16), 0.9, 0.9);
    badge_stroke(p, dot);
    p.end();
    return QCursor(pixmap, 16, 16);
  }
  QPainterPath cross;
  // Each direction gives one arm from 2 to 7.5 away from the hot spot (9, 9): {1, 0} runs from
  // (11, 9) to (16.5, 9).
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    cross.moveTo(9 + 2 * dx, 9 + 2 * dy);
    cross.lineTo(9 + 7.5 * dx, 9 + 7.5 * dy);
  }
  line_stroke(p, cross);
  const QPainterPath badge = badge_of(kind);
  // Kinds 6 and 8 contain open lines. A fill would close the two corners of kind 6 into white
  // triangles, so both are only stroked.
  if (kind == 6 || kind == 8) line_stroke(p, badge);
  else badge_stroke(p, badge);
  p.end();
  return QCursor(pixmap, 9, 9);
}

// The image cursors of the raster tools, found among the resources.
struct ImageCursorRow {
  const char* name;
  const char* image;
  int hotX;
  int hotY;
  Qt::CursorShape fallback;
};

constexpr ImageCursorRow kImageCursors[] = {
    {"eyedropper", "images/ai-cursors/ai_cursor_eyedropper.png", 1, 15, Qt::CrossCursor},
    {"eyedropper-full", "images/ai-cursors/ai_cursor_eyedropper_full.png", 1, 15, Qt::CrossCursor},
    {"pencil", "images/ai-cursors/ai_cursor_pencil.png", 0, 14, Qt::CrossCursor},
    {"pencil-erase", "images/ai-cursors/ai_cursor_pencil_erase.png", 0, 13, Qt::CrossCursor},
    {"line", "images/ai-cursors/ai_cursor_line.png", 6, 6, Qt::CrossCursor},
    {"measure", "images/ai-cursors/ai_cursor_measure.png", 6, 6, Qt::CrossCursor},
    {"bucket", "images/ai-cursors/ai_cursor_paint_bucket.png", 6, 15, Qt::CrossCursor},
    {"select", "images/ai-cursors/ai_cursor_select.png", 1, 1, Qt::ArrowCursor},
    {"rotate", "images/rotate.png", 12, 12, Qt::CrossCursor},
};

}  // namespace

QCursor canvas_image_cursor(const std::filesystem::path& folder, const std::string& relative, int hotX, int hotY,
                            Qt::CursorShape fallback) {
  static std::map<std::string, QCursor> images;
  // A key looks like "images/rotate.png|12|12". Folder and fallback are not part of it, so the
  // first call for a key settles the answer for later ones.
  const std::string key = relative + "|" + std::to_string(hotX) + "|" + std::to_string(hotY);
  auto found = images.find(key);
  if (found == images.end()) {
    const QPixmap pixmap(QString::fromStdString((folder / relative).string()));
    found = images.emplace(key, pixmap.isNull() ? QCursor(fallback) : QCursor(pixmap, hotX, hotY)).first;
  }
  return found->second;
}

namespace {

// The brush ring of a given diameter in view points, white outside black.
QCursor ring_cursor(int diameter) {
  // The 3 spare pixels on each side hold the outer half of the white pen. A diameter of 20 gives a
  // 26 pixel pixmap with the hot spot at 13; 21 gives 27, whose centre 13.5 is cut to 13.
  const int size = diameter + 6;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(3, 3, diameter, diameter);
  p.setPen(QPen(QColor(255, 255, 255, 235), 2.5));
  p.drawEllipse(circle);
  p.setPen(QPen(QColor(0, 0, 0, 217), 1));
  p.drawEllipse(circle);
  p.end();
  return QCursor(pixmap, size / 2, size / 2);
}

}  // namespace

QCursor canvas_cursor(const std::string& name) {
  static std::map<std::string, QCursor> drawn;
  if (name.rfind("ring-", 0) == 0) {
    auto found = drawn.find(name);
    if (found == drawn.end()) {
      int diameter = 0;
      const char* digits = name.c_str() + 5;
      // A failed parse leaves the diameter at 0, which the clamp raises to 3; "ring-500" is cut to
      // 124 and makes a 130 pixel pixmap.
      std::from_chars(digits, name.c_str() + name.size(), diameter);
      found = drawn.emplace(name, ring_cursor(std::clamp(diameter, 3, 124))).first;
    }
    return found->second;
  }
  if (name.rfind("tool-", 0) == 0) {
    auto found = drawn.find(name);
    if (found == drawn.end()) {
      int kind = 0;
      const char* digits = name.c_str() + 5;
      const auto [end, error] = std::from_chars(digits, name.c_str() + name.size(), kind);
      // The digits must reach the end of the name and lie within 6 to 20. "tool-7x" and "tool-21"
      // both fail and get a crosshair, kept under that name too.
      const bool known = error == std::errc() && end == name.c_str() + name.size() && kind >= 6 && kind <= 20;
      found = drawn.emplace(name, known ? drawn_cursor(kind) : QCursor(Qt::CrossCursor)).first;
    }
    return found->second;
  }
  if (std::optional<QCursor> tool = vector_tool_cursor_of(name)) return *tool;
  for (const ImageCursorRow& row : kImageCursors) {
    if (name == row.name) {
      return canvas_image_cursor(platform::resources_dir() / "vorpane", row.image, row.hotX, row.hotY, row.fallback);
    }
  }
  // A plain "ring" lacks the dash, so it passes the sized rings above and ends here.
  if (name == "crosshair" || name == "ring") return Qt::CrossCursor;
  if (name == "closedhand") return Qt::ClosedHandCursor;
  if (name == "openhand") return Qt::OpenHandCursor;
  if (name == "ibeam") return Qt::IBeamCursor;
  if (name == "resize-nwse") return Qt::SizeFDiagCursor;
  if (name == "resize-nesw") return Qt::SizeBDiagCursor;
  if (name == "resize-ns") return Qt::SizeVerCursor;
  if (name == "resize-ew") return Qt::SizeHorCursor;
  return Qt::ArrowCursor;
}

}  // namespace skiabridge
