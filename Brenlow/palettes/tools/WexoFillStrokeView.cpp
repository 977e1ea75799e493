/*
 * Draws the two paint circles and the small buttons around them, and turns mouse events into calls
 * on the proxy. zoneRect() holds the layout that painting, tooltips and, apart from the circles,
 * hit testing share, so a zone is moved there. A click goes from mouseReleaseEvent() through
 * zoneAt() to activate(), which leaves the work to the proxy. When a model announces a change, the
 * view asks for a repaint on a later turn and reads the proxy's state anew while painting.
 */
#include "Brenlow/palettes/tools/WexoFillStrokeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/window-controller/WexoSwatchesVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/tools/WexoPaintPreviewViews.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using Target = WexoFillStrokeProxy::Target;

constexpr double kProxyTop = 6;
constexpr double kProxyWidth = 58;
constexpr double kProxyRowGap = 5;

QColor proxy_qcolor(const WexoDisplayColor& c) {
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                          static_cast<float>(c.a));
}

// Leaves its font and pen set on the painter, so callers choose their own pen again before drawing
// outlines.
void draw_proxy_t(QPainter& p, const QRectF& box, int size, const QColor& ink) {
  QFont font(QStringLiteral("serif"));
  font.setPixelSize(size);
  font.setWeight(QFont::Black);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
}

// Both callbacks look up the active document when they run, not when they are made, and do nothing
// without a window session. They hold the manager by reference, so it has to outlive the proxy
// that keeps them.
WexoFillStrokeProxy::RasterColours proxy_raster_colours(WexoPaletteManager& manager) {
  return {[&manager] {
            if (std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc())) doc->tools().swapColors();
          },
          [&manager] {
            if (std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc()))
              doc->tools().defaultColors();
          }};
}

}  // namespace

// Moving `vm` empties the parameter, so the proxy is built from *vm_. This relies on vm_ being
// declared before proxy_ in the class, since members are initialised in that order.
WexoFillStrokeView::WexoFillStrokeView(WexoPaletteManager& manager, std::shared_ptr<SVGInfoPanelVM> vm,
                                       WexoTextEditState& text_edit, bool is_divuz, QWidget* parent)
    : QWidget(parent), manager_(manager), vm_(std::move(vm)), text_edit_(text_edit),
      proxy_(*vm_, text_edit, is_divuz, proxy_raster_colours(manager)) {
  setObjectName(QStringLiteral("wexo.paint.proxy"));
  setFixedSize(sizeHint());
  setMouseTracking(true);
  std::weak_ptr<bool> alive = alive_;
  // The models announce before they change: draw on the next turn.
  const auto redraw = [this, alive] {
    // The posted block may run after the view is gone. The view holds the only strong reference to
    // the flag, so a failed lock() means it was destroyed; the flag's value is not looked at.
    platform::main_queue_post([this, alive] {
      if (alive.lock()) update();
    });
  };
  vm_observer_ = vm_->add_observer(redraw);
  text_observer_ = text_edit_.add_observer(redraw);
}

WexoFillStrokeView::~WexoFillStrokeView() {
  *alive_ = false;
  // Both callbacks capture the view, and either model can live longer than it, so they are removed
  // before the members go.
  vm_->remove_observer(vm_observer_);
  text_edit_.remove_observer(text_observer_);
}

QSize WexoFillStrokeView::sizeHint() const {
  // A vector window adds 5 + 14 + 5 + 16 = 40 points for its two rows of buttons; a raster window
  // ends below the circles.
  const double rows = proxy_.is_divuz() ? 0 : kProxyRowGap + 14 + kProxyRowGap + 16;
  return QSize(static_cast<int>(kProxyWidth), static_cast<int>(kProxyTop + WexoFillStrokeProxy::kArea + rows + kProxyTop));
}

// Centres the circles' square in the 58-point width: an area of 40 would start at x = 9.
QPointF WexoFillStrokeView::areaOrigin() const { return {(kProxyWidth - WexoFillStrokeProxy::kArea) / 2, kProxyTop}; }

QRectF WexoFillStrokeView::zoneRect(Zone zone) const {
  const QPointF o = areaOrigin();
  const double area = WexoFillStrokeProxy::kArea, circle = WexoFillStrokeProxy::kCircle;
  const auto circle_box = [&](Target t) {
    // One offset serves both x and y, so the two circles lie on the diagonal from top left to
    // bottom right. Swap and defaults take the two corners off that diagonal.
    const double c = WexoFillStrokeProxy::centerOffset(t);
    return QRectF(o.x() + c - circle / 2, o.y() + c - circle / 2, circle, circle);
  };
  const double quick_y = o.y() + area + kProxyRowGap, family_y = quick_y + 14 + kProxyRowGap;
  switch (zone) {
    case Zone::fill:
      return circle_box(Target::fill);
    case Zone::stroke:
      return circle_box(Target::stroke);
    case Zone::swap:
      return QRectF(o.x() + area - 14, o.y(), 14, 14);
    case Zone::defaults:
      return QRectF(o.x(), o.y() + area - 14, 14, 14);
    case Zone::none:
      // Both rows leave a gap of 6 points around the middle, x = 29. None covers 12 to 26 and
      // Black 32 to 46; the 16-point family squares cover 10 to 26 and 32 to 48.
      return QRectF(kProxyWidth / 2 - 3 - 14, quick_y, 14, 14);
    case Zone::black:
      return QRectF(kProxyWidth / 2 + 3, quick_y, 14, 14);
    case Zone::family_shape:
      return QRectF(kProxyWidth / 2 - 3 - 16, family_y, 16, 16);
    case Zone::family_text:
      return QRectF(kProxyWidth / 2 + 3, family_y, 16, 16);
  }
  return {};
}

std::optional<WexoFillStrokeView::Zone> WexoFillStrokeView::zoneAt(const QPointF& point) const {
  // The corner buttons lie over the circles' squares.
  for (Zone zone : {Zone::swap, Zone::defaults}) {
    if (zoneRect(zone).contains(point)) return zone;
  }
  const QPointF o = areaOrigin();
  // circleAt() measures from the corner of the circles' square, so the origin is taken off first:
  // a point at y = 20 is passed as 14.
  if (std::optional<Target> hit = proxy_.circleAt(point.x() - o.x(), point.y() - o.y())) {
    return *hit == Target::fill ? Zone::fill : Zone::stroke;
  }
  // zoneRect() returns rectangles for the lower rows in a raster window too, so they have to be
  // ruled out here.
  if (proxy_.is_divuz()) return std::nullopt;
  for (Zone zone : {Zone::none, Zone::black, Zone::family_shape, Zone::family_text}) {
    if (zoneRect(zone).contains(point)) return zone;
  }
  return std::nullopt;
}

std::string WexoFillStrokeView::zoneTip(Zone zone) const {
  const bool raster = proxy_.is_divuz();
  switch (zone) {
    case Zone::fill:
    case Zone::stroke:
      return "Click to make this paint the target.";
    case Zone::swap:
      return raster ? "Switch Foreground and Background Colors (X)" : "Swap Fill and Stroke (Shift+X)";
    case Zone::defaults:
      return raster ? "Default Foreground and Background Colors (D)" : "Default fill and stroke (white/black)";
    case Zone::none:
      return "None";
    case Zone::black:
      return "Black";
    case Zone::family_shape:
      return "The color applies to the OBJECT (container)";
    case Zone::family_text:
      return "The color applies to the TEXT";
  }
  return {};
}

void WexoFillStrokeView::activate(Zone zone) {
  switch (zone) {
    case Zone::fill:
    case Zone::stroke:
      // Qt gives the interval in milliseconds and the proxy is passed seconds: 400 becomes 0.4.
      return proxy_.openColorPicker(zone == Zone::fill ? Target::fill : Target::stroke,
                                    QApplication::doubleClickInterval() / 1000.0);
    case Zone::swap:
      return proxy_.swapPaints();
    case Zone::defaults:
      return proxy_.resetPaints();
    case Zone::none:
      return proxy_.applyQuickPaint("none");
    case Zone::black:
      return proxy_.applyQuickPaint("#000000");
    case Zone::family_shape:
      return proxy_.setPaintFamily("shape");
    case Zone::family_text:
      return proxy_.setPaintFamily("text");
  }
}

// `circle` has to be fill or stroke, as contextMenuEvent() makes sure. With another zone, Show
// Swatches would fall back to the stroke and Color Picker would run that zone's own action.
void WexoFillStrokeView::fillContextMenu(QMenu& menu, Zone circle) {
  menu.setToolTipsVisible(true);
  QAction* swatches = menu.addAction(QStringLiteral("Show Swatches"));
  connect(swatches, &QAction::triggered, this,
          [this, circle] { showSwatches(circle == Zone::fill ? Target::fill : Target::stroke); });
  QAction* picker = menu.addAction(QStringLiteral("Color Picker\u2026"));
  connect(picker, &QAction::triggered, this, [this, circle] { activate(circle); });
}

void WexoFillStrokeView::showSwatches(Target target) {
  vm_->set_active_paint(target);
  // The document is held from here on, so the loading, the activation and the palette all concern
  // the same one.
  const std::shared_ptr<WexoDocManager> active = manager_.activeDoc();
  if (std::shared_ptr<WexoWindowSession> doc = window_session(active)) {
    // The swatches get the window's engine before they are loaded. Without a session this is
    // skipped, and the palette is shown with no window given.
    doc->palettes().svg_swatches_vm()->setJs(doc->vector().skia_engine());
    doc->palettes().svg_swatches_vm()->load(false);
    manager_.setActiveDoc(active);
    manager_.showPalette("Swatches", doc->document().current_vc().data());
  } else {
    manager_.showPalette("Swatches");
  }
}

void WexoFillStrokeView::paintCircle(QPainter& p, Target target) const {
  const QRectF box = zoneRect(target == Target::fill ? Zone::fill : Zone::stroke);
  QPainterPath disc;
  disc.addEllipse(box);
  const QColor colour = proxy_qcolor(proxy_.circleColor(target));
  const std::optional<WexoPaintPreview> preview = proxy_.preview(target);
  p.save();
  // Raster circles and the vector fill are full discs. The vector stroke is a ring 5 points wide:
  // a circle of 30 has a hole of 20.
  if (proxy_.is_divuz() || target == Target::fill) {
    p.setClipPath(disc);
    if (preview) {
      drawPaintPreview(p, box, *preview);
    } else {
      p.fillPath(disc, colour);
    }
  } else {
    QPainterPath ring = disc;
    QPainterPath inner;
    inner.addEllipse(box.adjusted(5, 5, -5, -5));
    ring = ring.subtracted(inner);
    // The preview is drawn over the whole box, so the clip is what keeps it out of the hole.
    p.setClipPath(ring);
    if (preview) {
      drawPaintPreview(p, box, *preview);
    } else {
      p.fillPath(ring, colour);
    }
  }
  // The clip goes back to the full disc, so the stripe for no paint crosses the hole of the stroke
  // ring as well.
  p.setClipPath(disc);
  if (proxy_.isNone(target)) drawNoneStripe(p, box, 1.8, 3);
  // The outline is centred on the disc's edge; with the clip still on, its outer half would be cut
  // away.
  p.setClipping(false);
  if (proxy_.isMixed(target)) {
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor::fromRgbF(0.35f, 0.35f, 0.35f));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
  } else if (proxy_.colorAppliesToText()) {
    // Eight white copies, each moved by one point, put a light edge around the black letter so
    // that it can be read on dark paint. A mixed paint shows its question mark instead of the
    // letter.
    for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(-1, -1),
                             QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
      draw_proxy_t(p, box.translated(d), 13, Qt::white);
    }
    draw_proxy_t(p, box, 13, Qt::black);
  }
  if (proxy_.isActive(target)) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
  } else {
    p.setPen(QPen(QColor(0, 0, 0, 102), 0.5));
  }
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(box);
  p.restore();
}

void WexoFillStrokeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The circle drawn second covers the first where they overlap. The corner buttons come after
  // both, which matches zoneAt(), where they are tested before the circles.
  const Target first = proxy_.drawnFirst();
  paintCircle(p, first);
  paintCircle(p, first == Target::fill ? Target::stroke : Target::fill);
  const QColor primary = palette().color(QPalette::WindowText);
  {  // swap: two arrows turning round
    const QRectF r = zoneRect(Zone::swap).adjusted(2, 2, -2, -2);
    p.setPen(QPen(primary, 1.3));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from the right. The arcs run from 20
    // to 160 and from 200 to 340 degrees, leaving gaps of 40 at the left and right.
    p.drawArc(r, 20 * 16, 140 * 16);
    p.drawArc(r, 200 * 16, 140 * 16);
    p.setBrush(primary);
    p.drawPolygon(QPolygonF({r.topLeft() + QPointF(0, 1), r.topLeft() + QPointF(3.5, 1), r.topLeft() + QPointF(1, 4)}));
    p.drawPolygon(QPolygonF({r.bottomRight() - QPointF(0, 1), r.bottomRight() - QPointF(3.5, 1),
                             r.bottomRight() - QPointF(1, 4)}));
  }
  {  // defaults: two small discs
    const QRectF r = zoneRect(Zone::defaults);
    const QPointF c = r.center();
    // In the 14-point box the back disc covers 5.5 to 13.5 both ways and the front one 0.5 to 8.5,
    // so they overlap by 3 points.
    const QRectF back(c.x() + 2.5 - 4, c.y() + 2.5 - 4, 8, 8), front(c.x() - 2.5 - 4, c.y() - 2.5 - 4, 8, 8);
    if (proxy_.is_divuz()) {
      p.setPen(QPen(QColor(0, 0, 0, 153), 0.6));
      p.setBrush(Qt::white);
      p.drawEllipse(back);
      p.setPen(QPen(QColor(255, 255, 255, 128), 0.6));
      p.setBrush(Qt::black);
      p.drawEllipse(front);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(back);
      p.setPen(QPen(Qt::black, 2.5));
      p.setBrush(Qt::NoBrush);
      // A pen is centred on its path, so pulling the ellipse in by half of the 2.5 keeps the ring
      // within the 8-point disc.
      p.drawEllipse(back.adjusted(1.25, 1.25, -1.25, -1.25));
      p.setPen(QPen(QColor(0, 0, 0, 153), 0.6));
      p.setBrush(Qt::white);
      p.drawEllipse(front);
    }
  }
  // The height from sizeHint() has no room for the rows below in a raster window.
  if (proxy_.is_divuz()) return;
  const QPen outline(QColor(0, 0, 0, 102), 0.5);
  {
    const QRectF r = zoneRect(Zone::none);
    QPainterPath square;
    square.addRoundedRect(r, 2, 2);
    p.fillPath(square, Qt::white);
    // The clip is for the stripe alone; left on, it would cut off the outer half of the outline
    // drawn next.
    p.save();
    p.setClipPath(square);
    drawNoneStripe(p, r, 1.5, 1);
    p.restore();
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(square);
  }
  {
    const QRectF r = zoneRect(Zone::black);
    QPainterPath square;
    square.addRoundedRect(r, 2, 2);
    p.fillPath(square, Qt::black);
    p.setPen(outline);
    // The brush is still empty from the None square, so this draws just the outline.
    p.drawPath(square);
  }
  const QColor accent = palette().color(QPalette::Highlight);
  for (Zone zone : {Zone::family_shape, Zone::family_text}) {
    const QRectF r = zoneRect(zone);
    const bool selected = proxy_.familySelected(zone == Zone::family_text ? "text" : "shape");
    QColor fill = accent;
    fill.setAlphaF(0.22f);
    QPainterPath square;
    square.addRoundedRect(r, 2, 2);
    p.fillPath(square, selected ? fill : palette().color(QPalette::Base));
    if (zone == Zone::family_text) {
      draw_proxy_t(p, r, 11, primary);
    } else {
      p.setPen(QPen(primary, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(r.center() - QPointF(4, 4), QSizeF(8, 8)), 1, 1);
    }
    QColor edge = primary;
    edge.setAlphaF(0.4f);
    p.setPen(selected ? QPen(accent, 1.5) : QPen(edge, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(square);
  }
}

void WexoFillStrokeView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mouseReleaseEvent(event);
  // The zone is looked up where the button is released, so sliding off the zones before letting go
  // does nothing.
  if (std::optional<Zone> zone = zoneAt(event->position())) activate(*zone);
}

void WexoFillStrokeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click on a circle asks for its picker once more, which here
  // only keeps it the target.
  if (std::optional<Zone> zone = zoneAt(event->position()); zone && (*zone == Zone::fill || *zone == Zone::stroke)) {
    activate(*zone);
  }
}

void WexoFillStrokeView::contextMenuEvent(QContextMenuEvent* event) {
  const std::optional<Zone> zone = zoneAt(event->pos());
  if (!zone || (*zone != Zone::fill && *zone != Zone::stroke)) return;
  QMenu menu(this);
  fillContextMenu(menu, *zone);
  // exec() returns when the menu has closed, so the menu can live on the stack.
  menu.exec(event->globalPos());
}

bool WexoFillStrokeView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<Zone> zone = zoneAt(help->pos());
    if (!zone) {
      QToolTip::hideText();
    } else {
      // The tip is tied to the zone's rectangle and goes away once the pointer leaves it; moving
      // to the next zone can then bring up that one's text.
      QToolTip::showText(help->globalPos(), QString::fromStdString(zoneTip(*zone)), this,
                         zoneRect(*zone).toAlignedRect());
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace brenlow
