/*
 * Paints brush thumbnails in a grid under collapsible group headers and turns clicks, context
 * menus and tooltips into lookups on the same cells. New cells go through setCells, which lays
 * them out for the current width; painting and hit testing then share that layout, where rectangle
 * i belongs to cell i. Converted thumbnails are cached by brush id between paints. Actions leave
 * through optional callbacks, so an unset one makes its gesture do nothing.
 */
#include "Brenlow/palettes/brush/WexoDivuzBrushGridView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <set>

namespace brenlow {

WexoBrushGridScroll::WexoBrushGridScroll(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The grid takes the viewport's width, which is why no horizontal bar is needed; its minimum
  // height is what makes the area scroll vertically.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMinimumHeight(kLeastHeight);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize WexoBrushGridScroll::sizeHint() const { return {QScrollArea::sizeHint().width(), kPreferredHeight}; }

QSize WexoBrushGridScroll::minimumSizeHint() const { return {QScrollArea::minimumSizeHint().width(), kLeastHeight}; }

WexoDivuzBrushGridView::WexoDivuzBrushGridView(QWidget* parent) : QWidget(parent) {
  // The palette's background shows through.
  setAutoFillBackground(false);
}

QSize WexoDivuzBrushGridView::sizeHint() const {
  // Rounded up so that a fractional content height doesn't cut off the last row.
  return QSize(196, static_cast<int>(std::ceil(layout_.contentHeight())));
}

void WexoDivuzBrushGridView::setCells(std::vector<WexoDivuzBrushCellData> cells) {
  cells_ = std::move(cells);
  std::set<std::string> ids;
  for (const auto& c : cells_) ids.insert(c.brushId);
  // Drops cached images whose brush is no longer in the list, so the cache can't grow past the
  // current cells.
  std::erase_if(thumbs_, [&](const auto& entry) { return !ids.count(entry.first); });
  layout_.relayout(cells_, width());
  // A resizable scroll area would otherwise squeeze the grid into the viewport instead of
  // scrolling it.
  setMinimumHeight(static_cast<int>(std::ceil(layout_.contentHeight())));
  updateGeometry();
  update();
}

void WexoDivuzBrushGridView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_.relayout(cells_, width());
  update();
}

// Returns the cached image for a cell, converting it again when the cell carries a different
// thumbnail. The result is null for a missing or empty thumbnail, or when the buffer holds fewer
// than four bytes per pixel: 30 by 20 needs 2400. The pointer refers to the cache entry, so it
// must not be kept across setCells.
const QImage* WexoDivuzBrushGridView::thumbFor(const WexoDivuzBrushCellData& cell) {
  if (!cell.thumb || cell.thumb->width < 1 || cell.thumb->height < 1) return nullptr;
  auto& entry = thumbs_[cell.brushId];
  if (entry.first != cell.thumb || entry.second.isNull()) {
    const WexoTipImage& t = *cell.thumb;
    if (t.rgba.size() < static_cast<std::size_t>(t.width * t.height * 4)) return nullptr;
    entry.first = cell.thumb;
    // QImage only wraps the given bytes; copy() gives the cache its own pixels, which outlive the
    // source buffer.
    entry.second = QImage(t.rgba.data(), static_cast<int>(t.width), static_cast<int>(t.height),
                          static_cast<int>(t.width * 4), QImage::Format_RGBA8888)
                       .copy();
  }
  return &entry.second;
}

void WexoDivuzBrushGridView::paintEvent(QPaintEvent*) {
  // Rectangles are read by cell index below, so the two counts must match before the loop starts.
  if (layout_.rects().size() != cells_.size()) layout_.relayout(cells_, width());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor label = palette().color(QPalette::WindowText);
  QColor secondary = label;
  secondary.setAlpha(0x8C);
  QFont name_font = font();
  name_font.setPointSizeF(11);
  name_font.setWeight(QFont::DemiBold);
  QFont count_font = font();
  count_font.setPointSizeF(10);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const WexoDivuzBrushCellData& c = cells_[i];
    const WexoGridRect& r = layout_.rects()[i];
    if (c.isHeader) {
      const double cy = r.y + 10;
      QPainterPath tri;
      // A collapsed group gets a triangle pointing right, an open one a triangle pointing down.
      if (c.groupCollapsed) {
        tri.moveTo(11, cy - 3.5);
        tri.lineTo(15.5, cy);
        tri.lineTo(11, cy + 3.5);
      } else {
        tri.moveTo(9.5, cy - 2);
        tri.lineTo(13, cy + 2.5);
        tri.lineTo(16.5, cy - 2);
      }
      tri.closeSubpath();
      p.fillPath(tri, secondary);
      QPainterPath folder;
      folder.addRoundedRect(QRectF(23, r.y + 7, 11, 7.5), 1.5, 1.5);
      folder.addRoundedRect(QRectF(23, r.y + 5.5, 5, 3), 1, 1);
      p.fillPath(folder, secondary);
      const QString count = QString::number(c.groupCount);
      const QFontMetricsF count_metrics(count_font);
      const QFontMetricsF name_metrics(name_font);
      const double k = count_metrics.horizontalAdvance(count);
      // Room left for the name after the 8 px right margin, the 39 px start, the count and a 5 px
      // gap. With a row from 0 to 196 and a count 12 wide, that is 196 - 8 - 39 - 12 - 5 = 132. A
      // very narrow row gives 0 rather than a negative width.
      const double n = std::max(r.x + r.w - 8 - 39 - k - 5, 0.0);
      // Centres the text's full height on cy: with ascent 10, descent 3 and cy 10, the baseline
      // lands at 10 - 6.5 + 10 = 13.5.
      const double baseline = cy - (name_metrics.ascent() + name_metrics.descent()) / 2 + name_metrics.ascent();
      const QString name = QString::fromStdString(c.groupName);
      // The clip is for the name alone; without the restore it would also cut off the count drawn
      // after it.
      p.save();
      p.setClipRect(QRectF(39, r.y, n, 20));
      p.setFont(name_font);
      p.setPen(label);
      p.drawText(QPointF(39, baseline), name);
      p.restore();
      p.setFont(count_font);
      p.setPen(secondary);
      // The count follows the visible part of the name. A name 200 wide with room for 132 puts it
      // at 39 + 132 + 5 = 176, so a 12 px count ends at 188, right at the margin.
      p.drawText(QPointF(39 + std::min(name_metrics.horizontalAdvance(name), n) + 5, baseline), count);
      continue;
    }
    QPainterPath cell;
    cell.addRoundedRect(QRectF(r.x, r.y, 40, 40), 4, 4);
    p.fillPath(cell, QColor(0xF7, 0xF7, 0xF7));
    p.setPen(c.selected ? QPen(accent, 2) : QPen(QColor(0x80, 0x80, 0x80, 0x5A), 1));
    p.drawPath(cell);
    if (const QImage* thumb = thumbFor(c)) {
      // Fits the thumbnail into 30 by 30 without enlarging it. A 60 by 30 image gets k = 0.5, is
      // drawn 30 by 15 and sits 5 px from the left and 12.5 px from the top of the 40 px cell.
      const double k = std::min({30.0 / thumb->width(), 30.0 / thumb->height(), 1.0});
      const double w = k * thumb->width(), h = k * thumb->height();
      p.drawImage(QRectF(r.x + (40 - w) / 2, r.y + (40 - h) / 2, w, h), *thumb);
    }
  }
}

void WexoDivuzBrushGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::int64_t i = layout_.cellIndexAtPoint(event->position().x(), event->position().y());
  // A negative index means the point hit no cell, so it must be ruled out before the cast to an
  // unsigned index.
  if (i < 0) return;
  const WexoDivuzBrushCellData& c = cells_[static_cast<std::size_t>(i)];
  if (c.isHeader) {
    if (onToggleGroup) onToggleGroup(c.groupName);
  } else if (onSelect) {
    onSelect(c.brushId);
  }
}

void WexoDivuzBrushGridView::contextMenuEvent(QContextMenuEvent* event) {
  const std::int64_t i = layout_.cellIndexAtPoint(event->pos().x(), event->pos().y());
  if (i < 0) return;
  // Copied, so the cell stays intact even if building the menu replaces the list.
  const WexoDivuzBrushCellData c = cells_[static_cast<std::size_t>(i)];
  QMenu* menu = nullptr;
  if (c.isHeader && menuForGroup) menu = menuForGroup(c.groupName);
  if (!c.isHeader && menuForBrush) menu = menuForBrush(c.brushId);
  if (!menu) return;
  // popup() returns at once, so the menu has to delete itself when it closes; the callback must
  // hand over a heap-allocated menu that nobody else deletes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

// Tooltips are resolved per cell, since the whole grid is one widget. Empty space or a cell
// without text hides a tooltip left from a neighbour, and returning true keeps QWidget's own
// tooltip handling out.
bool WexoDivuzBrushGridView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::int64_t i = layout_.cellIndexAtPoint(help->pos().x(), help->pos().y());
    if (i >= 0 && !cells_[static_cast<std::size_t>(i)].tooltip.empty())
      QToolTip::showText(help->globalPos(), QString::fromStdString(cells_[static_cast<std::size_t>(i)].tooltip), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace brenlow
