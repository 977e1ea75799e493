/*
 * Paints one row of the vector Layers palette and turns mouse and drag events into calls on the
 * view's model. zoneRect() is the one source of the hit boxes: painting, hit tests, tooltips and
 * the lock's hover read it, so they agree. A press is remembered; then a long enough move turns it
 * into a drag, or the release turns it into a click. Once constructed, the row does not edit its
 * copied records; a change shows when the view has made new rows. During a drag the rows share the
 * model's drag_object_id and drop_target_id.
 */
#include "Brenlow/palettes/WexoLayersPaletteRow.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/palettes/WexoLayerThumbnails.h"
#include "Brenlow/models/palettes/WexoLayersVM.h"
#include "Brenlow/palettes/WexoLayersPaletteView.h"

namespace brenlow {

namespace {

constexpr int kRowPad = 6;
constexpr int kRowSpacing = 5;
constexpr int kRowIndent = 14;
constexpr double kRowDimmed = 0.5;

QColor layer_display_colour(const std::string& text) {
  const WexoDisplayColor c = colorFromHex(text);
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                          static_cast<float>(c.a));
}

// Each lid is a curve with its control point 5 from the centre line; such a curve reaches half as
// far, so the eye is 12 wide and 5 high.
void draw_row_eye(QPainter& p, const QRect& r, bool open, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, 1.2);
  p.setPen(pen);
  const QPointF c = QRectF(r).center();
  QPainterPath eye;
  eye.moveTo(c.x() - 6, c.y());
  eye.quadTo(c.x(), c.y() - 5, c.x() + 6, c.y());
  eye.quadTo(c.x(), c.y() + 5, c.x() - 6, c.y());
  p.drawPath(eye);
  p.setBrush(ink);
  p.drawEllipse(c, 1.8, 1.8);
  if (!open) p.drawLine(QPointF(c.x() - 6, c.y() + 5), QPointF(c.x() + 6, c.y() - 5));
  p.restore();
}

// An open lock has its shackle moved 2.5 to the right, and its right leg stops 2 above the centre,
// clear of the body's top at 0.5 above.
void draw_row_lock(QPainter& p, const QRect& r, bool closed, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ink, 1.1));
  const QPointF c = QRectF(r).center();
  const QRectF body(c.x() - 3.5, c.y() - 0.5, 7, 5);
  QPainterPath shackle;
  const double shift = closed ? 0 : 2.5;
  shackle.moveTo(c.x() - 2.2 + shift, c.y() - 0.5);
  shackle.lineTo(c.x() - 2.2 + shift, c.y() - 2.5);
  shackle.arcTo(QRectF(c.x() - 2.2 + shift, c.y() - 5, 4.4, 4.4), 180, -180);
  shackle.lineTo(c.x() + 2.2 + shift, c.y() - (closed ? 0.5 : 2));
  p.drawPath(shackle);
  if (closed) {
    p.setBrush(ink);
  } else {
    p.setBrush(Qt::NoBrush);
  }
  p.drawRoundedRect(body, 1, 1);
  p.restore();
}

// Drawn pointing right around the origin; the quarter turn is clockwise since y grows downwards,
// so an open row's chevron points down.
void draw_row_chevron(QPainter& p, const QRect& r, bool open, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(QRectF(r).center());
  if (open) p.rotate(90);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(-1.5, -3.5), QPointF(2, 0), QPointF(-1.5, 3.5)}));
  p.restore();
}

void draw_row_target(QPainter& p, const QRect& r, bool targeted, const QColor& colour, const QColor& primary) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = QRectF(r).center();
  QColor ring = primary;
  ring.setAlphaF(0.65f);
  p.setPen(QPen(ring, 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 4.5, 4.5);
  if (targeted) {
    QColor edge = primary;
    edge.setAlphaF(0.5f);
    p.setPen(QPen(edge, 0.5));
    p.setBrush(colour);
    p.drawEllipse(c, 2.5, 2.5);
  }
  p.restore();
}

}  // namespace

WexoLayersPaletteRow::WexoLayersPaletteRow(WexoLayersPaletteView& view, const WexoLayer& layer, QWidget* parent)
    : QWidget(parent), view_(view), layer_(layer), metrics_(rowMetrics(view.rowSize())) {
  // The prefix sets layer rows apart from object rows, which are named by their bare id so that
  // WexoLayersPaletteView::rowWithId() can find them.
  setObjectName(QString::fromStdString("wexo-layer-" + layer.name));
  setMouseTracking(true);
}

WexoLayersPaletteRow::WexoLayersPaletteRow(WexoLayersPaletteView& view, const WexoLayer& layer,
                                           const WexoLayerObject& object, int depth, QWidget* parent)
    : QWidget(parent), view_(view), layer_(layer), object_(object), depth_(depth),
      metrics_(rowMetrics(view.rowSize())) {
  // An object row reads only the layer's own fields, such as color, visible and locked, so its
  // copy need not carry the whole object tree.
  layer_.objects.clear();
  setObjectName(QString::fromStdString(object.id));
  setMouseTracking(true);
  setAcceptDrops(true);
}

WexoLayersVM& WexoLayersPaletteRow::vm() const { return view_.model(); }

int WexoLayersPaletteRow::thumbWidth() const {
  return isLayer() ? metrics_.layerThumbWidth : metrics_.objectThumbWidth;
}
int WexoLayersPaletteRow::thumbHeight() const {
  return isLayer() ? metrics_.layerThumbHeight : metrics_.objectThumbHeight;
}
int WexoLayersPaletteRow::verticalPadding() const { return isLayer() ? metrics_.layerRowVerticalPadding : 2; }

QSize WexoLayersPaletteRow::sizeHint() const {
  return QSize(240, std::max(16, thumbHeight()) + 2 * verticalPadding());
}

// Boxes span the full row height, so a click above or below an icon still counts. The eye starts
// at 6 and the lock at 6 + 16 + 5 = 27. A layer's disclosure starts at 52, past its divider; an
// object's starts at 51 + 14 * depth, so at 51 for depth 0 and 79 for depth 2. The target is
// placed from the right edge: at 220 in a row 240 wide.
QRect WexoLayersPaletteRow::zoneRect(Zone zone) const {
  const int h = height();
  const auto box = [h](int x, int w) { return QRect(x, 0, w, h); };
  const int eye = kRowPad, lock = eye + 16 + kRowSpacing;
  const int disclosure = isLayer() ? lock + 14 + kRowSpacing + 1 + kRowSpacing : lock + 14 + kRowSpacing + kRowIndent * depth_ + kRowSpacing;
  const int target = width() - kRowPad - 14;
  switch (zone) {
    case Zone::eye:
      return box(eye, 16);
    case Zone::lock:
      return box(lock, 14);
    case Zone::disclosure:
      return box(disclosure, 12);
    case Zone::target:
      return box(target, 14);
    case Zone::row:
      return rect();
  }
  return rect();
}

// Either the object's id or its pair_id in the selection marks the row. Layer rows are never
// selected; hasSelection() marks those.
bool WexoLayersPaletteRow::selected() const {
  if (!object_) return false;
  const std::set<std::string>& ids = vm().selected_ids();
  return ids.count(object_->id) || (object_->pair_id && ids.count(*object_->pair_id));
}

bool WexoLayersPaletteRow::hasSelection() const {
  const std::set<std::string>& ids = vm().selected_ids();
  for (const WexoLayerObject& row : layer_.objects) {
    for (const std::string& id : row.allIds()) {
      if (ids.count(id)) return true;
    }
  }
  return false;
}

bool WexoLayersPaletteRow::effectivelyVisible() const {
  if (!object_) return layer_.visible;
  if (object_->parent_hidden) return false;
  return object_->visible && layer_.visible;
}

// The object's own flag plays no part: the eye is disabled only when a parent or the layer hides
// the object, since switching the object alone would not show it.
bool WexoLayersPaletteRow::hiddenByParent() const { return object_ && (object_->parent_hidden || !layer_.visible); }

bool WexoLayersPaletteRow::lockInherited() const { return object_ && (object_->parent_locked || layer_.locked); }

std::string WexoLayersPaletteRow::displayName() const {
  if (!object_) return layer_.name;
  return object_->label ? *object_->label : "<" + object_->tag + ">";
}

// isEnabled() is also false when an ancestor is disabled, which is how the view switches off all
// rows while no document is active.
bool WexoLayersPaletteRow::zoneEnabled(Zone zone) const {
  if (!isEnabled()) return false;
  switch (zone) {
    case Zone::eye:
      return !hiddenByParent();
    case Zone::lock:
      return !lockInherited();
    case Zone::disclosure:
      return isLayer() ? !layer_.objects.empty() : object_->isGroup && !object_->children.empty();
    default:
      return true;
  }
}

// Disclosure and row give an empty text, which event() takes as no tooltip.
std::string WexoLayersPaletteRow::zoneTip(Zone zone) const {
  const std::string name = displayName();
  switch (zone) {
    case Zone::eye:
      if (isLayer()) return layer_.visible ? "Hide Layer" : "Show Layer";
      if (hiddenByParent()) return "Hidden with its parent";
      return (object_->visible ? "Hide " : "Show ") + name;
    case Zone::lock:
      if (isLayer()) return layer_.locked ? "Unlock Layer" : "Lock Layer";
      if (lockInherited()) return "Locked with its parent";
      return (object_->locked ? "Unlock " : "Lock ") + name;
    case Zone::target:
      if (isLayer()) return "Select all objects in " + name + " (\u21e7-click to add to the selection)";
      return "Select " + name + " (\u21e7-click to add to the selection)";
    default:
      return {};
  }
}

// The order settles overlaps: in a row 240 wide, a group at depth 12 has its disclosure at 219 to
// 230 and its target at 220 to 233, and the disclosure wins. An object that is no group has no
// chevron, so a click there falls through to the row. The row zone comes last since it covers
// everything.
std::optional<WexoLayersPaletteRow::Zone> WexoLayersPaletteRow::zoneAt(const QPoint& point) const {
  for (Zone zone : {Zone::eye, Zone::lock, Zone::disclosure, Zone::target}) {
    if (zone == Zone::disclosure && object_ && !object_->isGroup) continue;
    if (zoneRect(zone).contains(point)) return zone;
  }
  return rect().contains(point) ? std::optional<Zone>(Zone::row) : std::nullopt;
}

void WexoLayersPaletteRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor primary = pal.color(QPalette::WindowText);
  QColor secondary = primary;
  secondary.setAlphaF(0.55f);
  QColor accent = pal.color(QPalette::Highlight);
  const QColor colour = layer_display_colour(layer_.color);
  if (isLayer() ? layer_.current : selected()) {
    QColor band = accent;
    band.setAlphaF(isLayer() ? 0.25f : 0.22f);
    p.fillRect(rect(), band);
  }
  const bool visible = effectivelyVisible();
  {  // eye
    p.save();
    if (!visible) p.setOpacity(kRowDimmed);
    draw_row_eye(p, zoneRect(Zone::eye), visible, visible ? primary : secondary);
    p.restore();
  }
  if (!isLayer()) {  // the object's lock is never dimmed
    const bool inherited = lockInherited();
    p.save();
    // An inherited lock comes before the object's own state and is drawn paler, as a click on it
    // does nothing. An unlocked object shows a lock only under the pointer.
    if (inherited) {
      draw_row_lock(p, zoneRect(Zone::lock), true, secondary);
    } else if (object_->locked) {
      draw_row_lock(p, zoneRect(Zone::lock), true, primary);
    } else if (hovering_lock_) {
      p.setOpacity(0.45);
      draw_row_lock(p, zoneRect(Zone::lock), false, primary);
    }
    p.restore();
  }
  p.save();
  if (!visible) p.setOpacity(kRowDimmed);
  if (isLayer()) {
    draw_row_lock(p, zoneRect(Zone::lock), layer_.locked, layer_.locked ? primary : secondary);
    // right() is the last pixel inside a QRect, hence the + 1 here and below. The lock spans 27 to
    // 40, so the line is at 46 and the disclosure follows at 52.
    const int divider = zoneRect(Zone::lock).right() + 1 + kRowSpacing;
    QColor line = primary;
    line.setAlphaF(0.25f);
    p.fillRect(QRect(divider, (height() - 16) / 2, 1, 16), line);
  }
  const QRect disclosure = zoneRect(Zone::disclosure);
  if (isLayer() || object_->isGroup) {
    const bool open = isLayer() ? vm().expanded().count(layer_.name) > 0 : vm().expanded_objects().count(object_->id) > 0;
    p.save();
    // setOpacity() replaces the old value, so multiplying keeps the row's own dimming: 0.5 * 0.5 =
    // 0.25 on a hidden layer with no objects.
    if (!zoneEnabled(Zone::disclosure)) p.setOpacity(p.opacity() * 0.5);
    draw_row_chevron(p, disclosure, open, primary);
    p.restore();
  }
  const QRect thumb(disclosure.right() + 1 + kRowSpacing, (height() - thumbHeight()) / 2, thumbWidth(), thumbHeight());
  {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(thumb), 2, 2);
    const std::string& svg = isLayer() ? layer_.thumb_svg : object_->thumb_svg;
    const qreal ratio = devicePixelRatioF();
    // Asked for in device pixels, less 1 on each side for the frame: a thumbnail 24 wide at ratio
    // 2 asks for 44.
    const int iw = static_cast<int>(std::lround((thumb.width() - 2) * ratio));
    const int ih = static_cast<int>(std::lround((thumb.height() - 2) * ratio));
    if (auto picture = WexoLayerThumbnails::shared().image(svg, iw, ih)) {
      // The image uses the picture's buffer without copying it, so picture must stay alive until
      // drawImage() is done.
      QImage image(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                   QImage::Format_RGBA8888);
      const QSizeF size(picture->width / ratio, picture->height / ratio);
      const QPointF at(thumb.x() + (thumb.width() - size.width()) / 2, thumb.y() + (thumb.height() - size.height()) / 2);
      p.drawImage(QRectF(at, size), image);
    }
    QColor edge = primary;
    edge.setAlphaF(0.3f);
    p.setPen(QPen(edge, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(thumb), 2, 2);
    p.restore();
  }
  const QRect target = zoneRect(Zone::target);
  const QRect dot(target.x() - kRowSpacing - 8, (height() - 8) / 2, 8, 8);
  const bool marked = isLayer() ? hasSelection() : selected();
  const QRect mark(dot.x() - kRowSpacing - 8, dot.y(), 8, 8);
  // The name gives up room from the right. In a row 240 wide the dot is at 207 and the mark at
  // 194, so the name ends at 190 when marked and at 203 when not.
  const int name_right = (marked ? mark.x() : dot.x()) - 4;
  QFont font = p.font();
  font.setPixelSize(isLayer() ? 12 : 11);
  font.setBold(isLayer());
  p.setFont(font);
  p.setPen(isLayer() ? primary : secondary);
  const QRect name_box(thumb.right() + 1 + kRowSpacing, 0, std::max(0, name_right - thumb.right() - 1 - kRowSpacing), height());
  p.drawText(name_box, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(QString::fromStdString(displayName()), Qt::ElideRight, name_box.width()));
  p.setRenderHint(QPainter::Antialiasing);
  if (marked) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(mark), 1, 1);
  }
  p.setPen(QPen(QColor(0, 0, 0, 77), 0.5));
  p.setBrush(colour);
  p.drawEllipse(QRectF(dot));
  draw_row_target(p, target, marked, colour, primary);
  p.restore();

  // Drawn after restore(), so the drop line is not dimmed on a hidden row. No line appears when
  // dropIsAbove() has no answer for the pair.
  if (object_ && vm().drop_target_id() == object_->id && vm().drag_object_id) {
    if (std::optional<bool> above = vm().dropIsAbove(*vm().drag_object_id, object_->id)) {
      p.fillRect(QRect(0, *above ? 0 : height() - 2, width(), 2), accent);
    }
  }
}

// Expects a zone that zoneEnabled() has passed. The toggles send the opposite of the row's copied
// state. For an object, target and row both select it; for a layer, target selects the contents
// and row the layer itself.
void WexoLayersPaletteRow::click(Zone zone, bool shift) {
  WexoLayersVM& model = vm();
  if (isLayer()) {
    switch (zone) {
      case Zone::eye:
        return model.setLayerVisible(layer_.name, !layer_.visible);
      case Zone::lock:
        return model.setLayerLocked(layer_.name, !layer_.locked);
      case Zone::disclosure:
        return model.toggleExpanded(layer_.name);
      case Zone::target:
        return model.selectLayerContents(layer_.name, shift);
      case Zone::row:
        return model.selectLayer(layer_.name);
    }
    return;
  }
  switch (zone) {
    case Zone::eye:
      return model.setObjectVisible(*object_, !object_->visible);
    case Zone::lock:
      return model.setObjectLocked(*object_, !object_->locked);
    case Zone::disclosure:
      return model.toggleExpandedObject(object_->id);
    case Zone::target:
    case Zone::row:
      return model.selectObject(object_->id, shift);
  }
}

void WexoLayersPaletteRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
  press_ = event->position().toPoint();
  event->accept();
}

void WexoLayersPaletteRow::mouseMoveEvent(QMouseEvent* event) {
  const bool over_lock = zoneRect(Zone::lock).contains(event->position().toPoint());
  if (over_lock != hovering_lock_) {
    hovering_lock_ = over_lock;
    update();
  }
  if (!press_ || !object_ || !(event->buttons() & Qt::LeftButton)) return;
  // Counts steps across plus steps down: with a start distance of 10, a move of 6 and 3 is still a
  // click, and one of 6 and 4 starts the drag.
  if ((event->position().toPoint() - *press_).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before the drag, so that a release after it is not taken as a click.
  press_.reset();
  startDrag();
}

void WexoLayersPaletteRow::mouseReleaseEvent(QMouseEvent* event) {
  if (!press_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // The zone pressed counts, not the one under the release.
  const std::optional<Zone> zone = zoneAt(*press_);
  press_.reset();
  if (!zone || !zoneEnabled(*zone)) return;
  const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier ||
                     event->modifiers() & Qt::ShiftModifier;
  click(*zone, shift);
}

// The first click of the pair has already acted as a single click. Outside a layer's row zone the
// second is handled as another press, so quick clicks on an eye each count.
void WexoLayersPaletteRow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isLayer() && isEnabled() && zoneAt(event->position().toPoint()) == Zone::row) {
    view_.openLayerOptions(layer_);
    event->accept();
    return;
  }
  mousePressEvent(event);
}

void WexoLayersPaletteRow::leaveEvent(QEvent* event) {
  if (hovering_lock_) {
    hovering_lock_ = false;
    update();
  }
  QWidget::leaveEvent(event);
}

bool WexoLayersPaletteRow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<Zone> zone = zoneAt(help->pos());
    const std::string tip = zone ? zoneTip(*zone) : std::string();
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      // Passing the zone's box makes Qt hide the tip once the pointer leaves that zone.
      QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this, zoneRect(*zone));
    }
    return true;
  }
  return QWidget::event(event);
}

void WexoLayersPaletteRow::startDrag() {
  WexoLayersVM& model = vm();
  model.drag_object_id = object_->id;
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(object_->id));
  drag->setMimeData(data);
  // exec() returns only when the drag is over and runs events meanwhile. drag_object_id stays set
  // all that time, which keeps WexoLayersPaletteView::rebuild() from deleting this row while it is
  // in use.
  drag->exec(Qt::MoveAction);
  // Wherever the drag ended, nothing of it is left; the rows are built
  // again from the model on the next turn.
  model.drag_object_id.reset();
  model.drop_target_id.set(std::nullopt);
}

// The source is null for a drag from another application, so the cast fails. Comparing the views'
// addresses turns away rows of another palette of the same class.
bool WexoLayersPaletteRow::fromThisPalette(const QDropEvent* event) const {
  const auto* source = dynamic_cast<const WexoLayersPaletteRow*>(event->source());
  return source && &source->view_ == &view_ && object_ && event->mimeData()->hasText();
}

void WexoLayersPaletteRow::dragEnterEvent(QDragEnterEvent* event) {
  if (!fromThisPalette(event)) return event->ignore();
  // The drag is accepted even where no reorder is possible; only the drop line depends on
  // canReorder().
  event->acceptProposedAction();
  WexoLayersVM& model = vm();
  if (model.drag_object_id && model.canReorder(*model.drag_object_id, object_->id)) {
    model.drop_target_id.set(object_->id);
  }
}

void WexoLayersPaletteRow::dragMoveEvent(QDragMoveEvent* event) {
  if (!fromThisPalette(event)) return event->ignore();
  event->acceptProposedAction();
}

void WexoLayersPaletteRow::dragLeaveEvent(QDragLeaveEvent* event) {
  WexoLayersVM& model = vm();
  // Only this row's own mark is cleared, so one already set by another row stays.
  if (object_ && model.drop_target_id() == object_->id) model.drop_target_id.set(std::nullopt);
  QWidget::dragLeaveEvent(event);
}

void WexoLayersPaletteRow::dropEvent(QDropEvent* event) {
  WexoLayersVM& model = vm();
  model.drop_target_id.set(std::nullopt);
  // Text dropped from elsewhere (another window's palette, an editor) is
  // no row of this document.
  if (!fromThisPalette(event)) return event->ignore();
  event->acceptProposedAction();
  const std::string dragged = event->mimeData()->text().toStdString();
  const std::string target = object_->id;
  model.reorderObject(dragged, target);
}

}  // namespace brenlow
