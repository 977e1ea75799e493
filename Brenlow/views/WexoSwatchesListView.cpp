/*
 * Draws the swatch list and turns mouse, keyboard and tool-tip events into delegate callbacks.
 * Items, mode and width feed layoutSwatchList, whose cells serve both painting and hit testing, so
 * the layout has to be current before they are used. Each cell points into items_ by index, and -1
 * stands for nothing found. A press records a slot, which becomes a click on release or a drag
 * once the pointer has moved far enough. The list does not reorder, select or delete by itself: it
 * calls the delegate, and a change shows once setItems delivers it.
 */
#include "Brenlow/views/WexoSwatchesListView.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QDrag>
#include <QMimeData>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/WexoSwatchChip.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// Used for both the chip's slash and the None badge, so the two marks in a row match.
constexpr std::uint32_t kNoneSlash = 0xFFFF3B30;
// A press becomes a drag after this many points on either axis.
constexpr double kDragSlop = 4;

QColor colourOf(std::uint32_t argb) {
  return QColor::fromRgba(argb);
}

QRectF rectOf(const WexoListRect& r) { return QRectF(r.x, r.y, r.w, r.h); }

QColor withAlpha(std::uint32_t argb, double factor) {
  QColor c = colourOf(argb);
  c.setAlphaF(std::clamp(c.alphaF() * factor, 0.0, 1.0));
  return c;
}

}  // namespace

WexoSwatchesListView::WexoSwatchesListView(QWidget* parent) : QWidget(parent) {
  // Clicking gives the list keyboard focus, which keyPressEvent needs for delete, select all and
  // Escape.
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
}

void WexoSwatchesListView::setItems(std::vector<WexoSwatchRowItem> items) {
  items_ = std::move(items);
  // The pressed slot is an index into the old layout, so it is dropped. A running drag goes on,
  // because it holds swatch ids that are looked up again in the new items.
  pressSlot_ = -1;
  // The layout cache is keyed on width and mode only, so new items must force a new layout. No
  // real width matches -1, since relayoutIfNeeded raises it to at least 1.
  laidOutWidth_ = -1;
  relayoutIfNeeded();
  update();
}

void WexoSwatchesListView::setMode(std::int64_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  laidOutWidth_ = -1;
  relayoutIfNeeded();
  update();
}

// Does the layout work only when the width or mode differs from the last run, which makes it cheap
// to call ahead of each use of the cells.
void WexoSwatchesListView::relayoutIfNeeded() {
  const double w = std::max<double>(width(), 1);
  if (w == laidOutWidth_ && mode_ == laidOutMode_) return;
  laidOutWidth_ = w;
  laidOutMode_ = mode_;
  layout_ = layoutSwatchList(items_, w, mode_);
}

const WexoSwatchListLayout& WexoSwatchesListView::layout() {
  relayoutIfNeeded();
  return layout_;
}

double WexoSwatchesListView::contentHeight() { return layout().total; }

void WexoSwatchesListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayoutIfNeeded();
}

// Returns the index of the first swatch row with this id, or -1. Headers are skipped, so an empty
// id cannot match one.
std::int64_t WexoSwatchesListView::itemForSwatch(const std::string& id) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].isHeader && items_[i].swatchId == id) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Finds the cell of a drop target: by name among headers if the target has a group, by id among
// swatches if not. It searches cells, not items, so an item without a cell gives -1. A header
// without a name compares as an empty one.
std::int64_t WexoSwatchesListView::slotForTarget(const DropTarget& target) const {
  for (std::size_t i = 0; i < layout_.cells.size(); ++i) {
    const WexoSwatchRowItem& item = items_[static_cast<std::size_t>(layout_.cells[i].item)];
    if (target.group ? item.isHeader && item.groupName.value_or("") == *target.group
                     : !item.isHeader && item.swatchId == target.swatchId) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}

void WexoSwatchesListView::drawChip(QPainter& p, const WexoListRect& r, const WexoSwatchRowItem& item) const {
  const WexoSwatchGradientSpec* gradient = item.gradient ? &*item.gradient : nullptr;
  paintSwatchChip(p, rectOf(r), {item.argb, item.isNone, item.isTint, gradient, kNoneSlash}, panel_colours(*this).text);
}

// Draws a slot as a header, a grid chip or a list row. The ghost is the copy that follows a drag:
// it leaves out the selection mark, and as a row it gets a nearly opaque backing that keeps its
// label readable over the rows below.
void WexoSwatchesListView::drawSlot(QPainter& p, const WexoSwatchListSlot& slot, const WexoSwatchRowItem& item,
                                    bool ghost) const {
  const PanelColours colours = panel_colours(*this);
  const QRectF frame = rectOf(slot.frame);
  if (item.isHeader) {
    QFont groupFont = font();
    groupFont.setPixelSize(11);
    groupFont.setWeight(QFont::DemiBold);
    QFont countFont = font();
    countFont.setPixelSize(10);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The disclosure triangle: right when collapsed, down when open.
    p.setPen(Qt::NoPen);
    p.setBrush(colourOf(colours.secondary));
    const double cx = 13, cy = frame.top() + 10;
    if (item.groupCollapsed) {
      const QPointF tri[3] = {{cx - 2, cy - 4}, {cx + 3, cy}, {cx - 2, cy + 4}};
      p.drawPolygon(tri, 3);
    } else {
      const QPointF tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
      p.drawPolygon(tri, 3);
    }
    const double textStart = 28;
    const QString count = QString::number(item.groupCount);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    // The name gives way so that the count stays visible. With the frame ending at 250 and a count
    // 12 wide, the name gets 250 - 8 - 28 - 12 - 5 = 197 points.
    const double room = std::max(0.0, frame.right() - 8 - textStart - countWidth - 5);
    const QString name = QFontMetricsF(groupFont).elidedText(QString::fromStdString(item.groupName.value_or("")),
                                                            Qt::ElideRight, room);
    p.setFont(groupFont);
    p.setPen(colourOf(colours.text));
    p.drawText(QRectF(textStart, frame.top(), room, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured after eliding, so the count sits 5 points behind the name as drawn.
    const double nameWidth = QFontMetricsF(groupFont).horizontalAdvance(name);
    p.setFont(countFont);
    p.setPen(colourOf(colours.secondary));
    p.drawText(QRectF(textStart + nameWidth + 5, frame.top(), countWidth + 2, 20), Qt::AlignLeft | Qt::AlignVCenter,
               count);
    p.restore();
    return;
  }
  // Any mode but 0 is a grid, where the chip is all there is to draw.
  if (mode_ != 0) {
    drawChip(p, slot.chip, item);
    if (item.selected && !ghost) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(colourOf(colours.accent), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(rectOf(slot.chip), 2, 2);
      p.restore();
    }
    return;
  }
  const QRectF row(frame.left(), frame.top(), frame.width(), 24);
  if (ghost) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colours.text_background, 0.92));
    p.drawRoundedRect(row, 3, 3);
    p.restore();
  } else if (item.selected) {
    p.fillRect(row, withAlpha(colours.accent, 0.25));
  }
  drawChip(p, slot.chip, item);
  // This edge moves left as each item on the right is placed, so a row without a badge or usage
  // count leaves that room to the label.
  double right = frame.right() - 8;
  if (item.badge != 0) {
    // 6.5 centres the 11 point badge in the 24 point row.
    const QRectF badge(right - 11, frame.top() + 6.5, 11, 11);
    const WexoSwatchMode mode = item.badge == 1   ? WexoSwatchMode::cmyk
                                : item.badge == 2 ? WexoSwatchMode::rgb
                                                  : WexoSwatchMode::none;
    paintSwatchModeIcon(p, badge, mode, 0, colours.text, kNoneSlash);
    right -= 19;
  }
  if (item.usage > 0) {
    QFont usageFont = font();
    usageFont.setPixelSize(10);
    const QString text = QString::number(item.usage);
    const double w = QFontMetricsF(usageFont).horizontalAdvance(text);
    p.setFont(usageFont);
    p.setPen(colourOf(colours.secondary));
    p.drawText(QRectF(right - w - 1, frame.top(), w + 1, 24), Qt::AlignRight | Qt::AlignVCenter, text);
    // Counts narrower than 12 points still take 12, so one and two digit numbers tend to leave
    // labels the same room.
    right -= std::max(w, 12.0) + 8;
  }
  // In a frame from 0 to 250, a badge and a count 6 wide move the right edge from 242 to 223 and
  // then 203, which leaves 203 - 24 - 32 = 147 points for the label.
  const double labelWidth = std::max(0.0, right - 24 - (frame.left() + 32));
  if (labelWidth > 1) {
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    p.setFont(labelFont);
    p.setPen(colourOf(colours.text));
    const QString label =
        QFontMetricsF(labelFont).elidedText(QString::fromStdString(item.label), Qt::ElideRight, labelWidth);
    p.drawText(QRectF(frame.left() + 32, frame.top(), labelWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

void WexoSwatchesListView::paintEvent(QPaintEvent* event) {
  relayoutIfNeeded();
  QPainter p(this);
  const QRectF dirty = event->rect();
  // Slots outside the exposed area are skipped, so scrolling a long list paints only what comes
  // into view.
  for (const WexoSwatchListSlot& slot : layout_.cells) {
    if (slot.item < 0 || slot.item >= static_cast<std::int64_t>(items_.size())) continue;
    if (!rectOf(slot.frame).intersects(dirty)) continue;
    drawSlot(p, slot, items_[static_cast<std::size_t>(slot.item)], false);
  }
  if (!drag_) return;
  const PanelColours colours = panel_colours(*this);
  // Only a swatch target gets an insertion bar. It lies along the row's top edge in the list and
  // the chip's left edge in the grid, because the drop goes before that swatch.
  if (drag_->target && !drag_->target->group) {
    const std::int64_t drop = slotForTarget(*drag_->target);
    if (drop >= 0) {
      const WexoSwatchListSlot& slot = layout_.cells[static_cast<std::size_t>(drop)];
      const QRectF bar = mode_ == 0 ? QRectF(slot.frame.x, slot.frame.y - 1, slot.frame.w, 2)
                                    : QRectF(slot.chip.x - 2, slot.chip.y, 2, slot.chip.h);
      p.fillRect(bar, colourOf(colours.text));
    }
  }
  // Looked up by id in each paint, since the items may have been replaced during the drag. If the
  // swatch has no slot now, no ghost is drawn.
  const std::int64_t dragged = itemForSwatch(drag_->swatchId);
  const std::int64_t slotIndex = dragged >= 0 ? layout_.slotForItem(dragged) : -1;
  if (slotIndex < 0) return;
  // A copy, so that moving the ghost leaves the real layout untouched.
  WexoSwatchListSlot ghost = layout_.cells[static_cast<std::size_t>(slotIndex)];
  // Keeps the pointer at the height in the row where it was pressed. A press at 105 in a row
  // starting at 96 gives grabDY 9; with the pointer at 205 the ghost starts at 196, a shift of
  // 100.
  const double dy = drag_->y - drag_->grabDY - ghost.frame.y;
  // List rows move only up and down; a grid chip is centred on the pointer horizontally.
  const double dx = mode_ == 0 ? 0 : drag_->x - ghost.chip.x - ghost.chip.w / 2;
  for (WexoListRect* r : {&ghost.frame, &ghost.hit, &ghost.chip}) {
    r->x += dx;
    r->y += dy;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(0x46000000));
  // A translucent black shape, one point down and right, goes under the ghost as its shadow.
  p.drawRoundedRect(rectOf(mode_ == 0 ? ghost.frame : ghost.chip).translated(1, 1), 3, 3);
  p.restore();
  p.save();
  p.setOpacity(0.85);
  drawSlot(p, ghost, items_[static_cast<std::size_t>(dragged)], true);
  p.restore();
}

// Starts a new gesture. With control held no slot is recorded, so the release cannot count as a
// click and no drag can begin; on macOS Qt reports the Control key as MetaModifier.
void WexoSwatchesListView::press(double x, double y, int clicks, bool control) {
  relayoutIfNeeded();
  pressSlot_ = control ? -1 : layout_.slotAt(x, y);
  pressX_ = x;
  pressY_ = y;
  pressClicks_ = clicks;
  drag_.reset();
}

void WexoSwatchesListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  press(event->position().x(), event->position().y(), 1, event->modifiers() & Qt::MetaModifier);
  if (pressSlot_ >= 0 && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) setFocus();
}

void WexoSwatchesListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends this event in place of the second press, after the first release has already been
  // handled as a single click. The delegate therefore hears a click first and the double click on
  // the second release.
  press(event->position().x(), event->position().y(), 2, false);
}

void WexoSwatchesListView::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x(), y = event->position().y();
  if (!(event->buttons() & Qt::LeftButton)) return;
  if (!drag_) {
    if (pressSlot_ < 0 || pressSlot_ >= static_cast<std::int64_t>(layout_.cells.size()) || !reorderEnabled_) return;
    // Either axis is enough: 3 points across and 3 down is still a click, 4 down starts a drag.
    if (std::abs(x - pressX_) < kDragSlop && std::abs(y - pressY_) < kDragSlop) return;
    const WexoSwatchListSlot& slot = layout_.cells[static_cast<std::size_t>(pressSlot_)];
    // Headers can be drop targets but cannot be dragged themselves.
    if (slot.item < 0 || slot.item >= static_cast<std::int64_t>(items_.size()) || slot.isHeader) return;
    // The grab offset comes from the press position, not the current one, so the ghost does not
    // jump by the distance already moved.
    drag_ = Drag{items_[static_cast<std::size_t>(slot.item)].swatchId, pressY_ - slot.frame.y, x, y, std::nullopt};
    QToolTip::hideText();
  }
  // A hidden widget has an empty visible region, so the isVisible test below keeps each point from
  // counting as outside in that case.
  const QPoint at(static_cast<int>(x), static_cast<int>(y));
  // Past the list's shown part (its scroll area clips it), or past the list itself.
  if (!rect().contains(at) || (isVisible() && !visibleRegion().contains(at))) {
    // Out of the list the swatch travels as its id, for a canvas to paint with.
    const std::string id = drag_->swatchId;
    // The inner drag ends before exec, which does not return until the drop is over. The id was
    // copied first because this clears drag_, and clearing the pressed slot stops a later release
    // from counting as a click.
    cancelDrag();
    pressSlot_ = -1;
    auto* outside = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(id));
    outside->setMimeData(data);
    outside->exec(Qt::CopyAction);
    return;
  }
  drag_->x = x;
  drag_->y = y;
  // The target is worked out afresh on each move. Over empty space or the dragged swatch itself it
  // stays unset, and a release there does nothing.
  drag_->target.reset();
  const std::int64_t over = layout_.slotAt(x, y);
  if (over >= 0) {
    const WexoSwatchRowItem& item = items_[static_cast<std::size_t>(layout_.cells[static_cast<std::size_t>(over)].item)];
    if (item.isHeader) {
      drag_->target = DropTarget{{}, item.groupName.value_or("")};
    } else if (item.swatchId != drag_->swatchId) {
      drag_->target = DropTarget{item.swatchId, std::nullopt};
    }
  }
  // The whole list is repainted, since the ghost and the bar leave their old places as well as
  // taking new ones.
  update();
}

void WexoSwatchesListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (drag_) {
    // Copied because cancelDrag empties drag_. The drag is over before the delegate is called, so
    // a callback that replaces the items finds no gesture under way.
    const Drag drag = *drag_;
    cancelDrag();
    pressSlot_ = -1;
    if (drag.swatchId.empty() || !drag.target) return;
    if (drag.target->group) {
      // The target is checked against the current layout again, as the items may have changed
      // since the last move. A group with an empty name takes no drops.
      if (!drag.target->group->empty() && slotForTarget(*drag.target) >= 0 && delegate_.moveSwatchIntoGroup) {
        delegate_.moveSwatchIntoGroup(drag.swatchId, *drag.target->group);
      }
    } else if (itemForSwatch(drag.target->swatchId) >= 0 && delegate_.moveSwatchBefore) {
      delegate_.moveSwatchBefore(drag.swatchId, drag.target->swatchId);
    }
    return;
  }
  const std::int64_t pressed = pressSlot_;
  pressSlot_ = -1;
  // A click needs press and release on the same slot; sliding off it cancels the click.
  if (pressed < 0 || layout_.slotAt(event->position().x(), event->position().y()) != pressed) return;
  const WexoSwatchListSlot& slot = layout_.cells[static_cast<std::size_t>(pressed)];
  if (slot.item < 0 || slot.item >= static_cast<std::int64_t>(items_.size())) return;
  // Held by value: a callback that leads to setItems would leave a reference into items_ dangling.
  const WexoSwatchRowItem item = items_[static_cast<std::size_t>(slot.item)];
  if (item.isHeader) {
    const std::string group = item.groupName.value_or("");
    // A header toggles on both releases of a double click, and the second one then reports the
    // double click as well.
    if (delegate_.didToggleGroup) delegate_.didToggleGroup(group);
    if (pressClicks_ >= 2 && delegate_.didDoubleClickGroup) delegate_.didDoubleClickGroup(group);
  } else if (pressClicks_ >= 2) {
    if (delegate_.didDoubleClickSwatch) delegate_.didDoubleClickSwatch(item.swatchId);
  } else if (delegate_.didClickSwatch) {
    delegate_.didClickSwatch(item.swatchId);
  }
}

void WexoSwatchesListView::cancelDrag() {
  drag_.reset();
  update();
}

// Opening the menu ends any drag or pending press, so the button release that follows is not taken
// for a click.
void WexoSwatchesListView::contextMenuEvent(QContextMenuEvent* event) {
  cancelDrag();
  pressSlot_ = -1;
  relayoutIfNeeded();
  const std::int64_t slot = layout_.slotAt(event->pos().x(), event->pos().y());
  if (slot < 0) return;
  const std::int64_t index = layout_.cells[static_cast<std::size_t>(slot)].item;
  if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) return;
  const WexoSwatchRowItem item = items_[static_cast<std::size_t>(index)];
  QMenu* menu = nullptr;
  if (item.isHeader) {
    if (delegate_.menuForGroup) menu = delegate_.menuForGroup(item.groupName.value_or(""));
  } else {
    // Told before the menu is requested, so the delegate can bring its selection up to date first.
    if (delegate_.didRightPressSwatch) delegate_.didRightPressSwatch(item.swatchId);
    if (delegate_.menuForSwatch) menu = delegate_.menuForSwatch(item.swatchId);
  }
  // popup returns while the menu is still open, so the menu must outlive this call.
  if (menu) menu->popup(event->globalPos());
}

void WexoSwatchesListView::keyPressEvent(QKeyEvent* event) {
  // Other modifier bits, such as the keypad flag, are masked out, so Delete on the keypad works
  // too.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Escape during a drag stops only the drag, whatever modifiers are held. The selection is kept
  // until Escape is pressed again.
  if (drag_ && event->key() == Qt::Key_Escape) {
    cancelDrag();
    return;
  }
  if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
    if (delegate_.cancelSelection) delegate_.cancelSelection();
    clearFocus();
    return;
  }
  if (mods == Qt::NoModifier && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    if (delegate_.deleteSelection) delegate_.deleteSelection();
    return;
  }
  if (mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
    if (delegate_.selectAll) delegate_.selectAll();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool WexoSwatchesListView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    relayoutIfNeeded();
    const std::int64_t slot = layout_.slotAt(help->pos().x(), help->pos().y());
    std::string text;
    // No tip is shown during a drag, where it would cover the drop position.
    if (slot >= 0 && !drag_) {
      const WexoSwatchRowItem& item = items_[static_cast<std::size_t>(layout_.cells[static_cast<std::size_t>(slot)].item)];
      if (item.isHeader) {
        text = item.groupCollapsed ? "Show the swatches of this group" : "Hide the swatches of this group";
      } else {
        text = (mode_ != 0 ? item.gridTooltip : item.tooltip).value_or("");
      }
    }
    if (text.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
    }
    return true;
  }
  // Colours are read from the panel while painting, so a repaint is enough to pick up a new
  // palette.
  if (event->type() == QEvent::PaletteChange) update();
  return QWidget::event(event);
}

}  // namespace brenlow
