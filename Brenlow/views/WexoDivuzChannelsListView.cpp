/*
 * Draws the channel rows and reports presses, eye drags and menu requests through the delegate by
 * row key. It changes no channel state itself: a new selection or visibility shows once setRowData
 * hands in fresh rows. Thumbnails live in a cache under the same keys, filled by the refill queue,
 * which asks rowNeedsWork and then runs regenerate against a weakly held model. Painting only
 * reads that cache, so a row can be drawn before its picture exists.
 */
#include "Brenlow/views/WexoDivuzChannelsListView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Brenlow/views/list_row_glyphs.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

WexoDivuzChannelsListView::WexoDivuzChannelsListView(QWidget* parent)
    : QWidget(parent),
      refill_([this](std::int64_t row) { return rowNeedsWork(row); },
              [this](std::int64_t row) {
                regenerate(row);
                // The key may have moved or gone since it was queued, so its position is looked up
                // now and only that row's strip is repainted.
                std::int64_t index = chIndexOfRow(row);
                if (index >= 0) update(QRect(0, static_cast<int>(index * kRowHeight), width(), static_cast<int>(kRowHeight)));
              }) {
  // The vertical policy is fixed because setRowData sets the height from the row count.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double WexoDivuzChannelsListView::backingScale() const { return widget_backing_scale(*this); }

// The pointer leads into rows_ and is good only until setRowData replaces them. If keys repeat,
// the first match wins.
const WexoDivuzChannelsRowData* WexoDivuzChannelsListView::chDataForRow(std::int64_t row) const {
  for (const auto& r : rows_) {
    if (r.row == row) return &r;
  }
  return nullptr;
}

std::int64_t WexoDivuzChannelsListView::chIndexOfRow(std::int64_t row) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].row == row) return static_cast<std::int64_t>(i);
  }
  return -1;
}

const ThumbEntry* WexoDivuzChannelsListView::thumbEntry(std::int64_t row) const {
  auto found = cache_.find(row);
  return found == cache_.end() ? nullptr : &found->second;
}

// The name takes what is left after x 89, less a 6-point right margin: a width of 200 gives 105.
// In a narrow list it stops at 0 and does not go negative.
ChannelRowRects WexoDivuzChannelsListView::chRectsForIndex(std::int64_t index) const {
  double y = static_cast<double>(index) * kRowHeight, W = width();
  return {{0, y, W, kRowHeight}, {6, y + 17, 18, 18}, {30, y + 4, 54, 44}, {89, y, std::max(W - 95, 0.0), kRowHeight}};
}

// Only y decides the row: 51.9 is row 0 and 52 is row 1. The range is tested while the index is
// still a double, so a far-off y never reaches the integer cast.
int WexoDivuzChannelsListView::chHitAt(double x, double y, const WexoDivuzChannelsRowData** row) const {
  if (row != nullptr) *row = nullptr;
  double fi = std::floor(y / kRowHeight);
  if (fi < 0 || fi >= static_cast<double>(rows_.size())) return 0;
  auto index = static_cast<std::int64_t>(fi);
  if (row != nullptr) *row = &rows_[static_cast<std::size_t>(index)];
  return chRectsForIndex(index).eyeRect.contains(x, y) ? 2 : 1;
}

void WexoDivuzChannelsListView::setRowData(std::vector<WexoDivuzChannelsRowData> rows) {
  rows_ = std::move(rows);
  std::unordered_set<std::int64_t> keys;
  for (const auto& row : rows_) keys.insert(row.row);
  // Pictures of keys that are gone are dropped, while those of surviving keys are kept even if
  // their rows moved.
  std::erase_if(cache_, [&](const auto& entry) { return !keys.contains(entry.first); });
  for (const auto& row : rows_) {
    if (rowNeedsWork(row.row)) refill_.enqueue(row.row);
  }
  // The height is set before the scrolling below, so that a newly added row already lies inside
  // the widget.
  int height = static_cast<int>(std::ceil(contentHeight()));
  if (this->height() != height) resize(width(), height);
  auto quickMask = std::find_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.isQuickMask; });
  bool hasQuickMask = quickMask != rows_.end();
  // Scrolls only when the Quick Mask appears, not on each reload while it stays, which would undo
  // the user's own scrolling.
  if (hasQuickMask && !hadQuickMask_) scrollToIndex(quickMask - rows_.begin());
  hadQuickMask_ = hasQuickMask;
  // Growth of a list that already had rows brings the active row into view. The first fill does
  // not scroll here, and if a Quick Mask arrived too, this later request follows its own.
  if (lastRowCount_ > 0 && rows_.size() > lastRowCount_) {
    auto active = std::find_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.isActive; });
    if (active != rows_.end()) scrollToIndex(active - rows_.begin());
  }
  lastRowCount_ = rows_.size();
  refill_.arm();
  update();
}

void WexoDivuzChannelsListView::scrollToIndex(std::int64_t index) {
  PanelRect rect{0, static_cast<double>(index) * kRowHeight, std::max(static_cast<double>(width()), 1.0), kRowHeight};
  if (scrollRequest_) {
    scrollRequest_(rect);
    return;
  }
  for (QWidget* p = parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
      // Aims at the row's centre with half a row, 26 points, as vertical margin, so the whole row
      // is brought into view.
      scroll->ensureVisible(static_cast<int>(rect.x + rect.w / 2), static_cast<int>(rect.y + rect.h / 2), 0,
                            static_cast<int>(rect.h / 2));
      return;
    }
  }
}

void WexoDivuzChannelsListView::setModel(std::weak_ptr<WexoListThumbnailModel> model) {
  // The comparison needs the old model, so it comes before the move. The new pointer is stored
  // either way, but the cache is kept when the source is the same.
  const bool other = is_other_thumbnail_source(model_, model);
  model_ = std::move(model);
  if (!other) return;
  cache_.clear();
  refill_.clear();
  for (const auto& row : rows_) refill_.enqueue(row.row);
  refill_.arm();
  update();
}

// A row needs work when its content epoch differs from the cached one, or when it has no image and
// none was tried. The tried flag keeps a failed thumbnail from being requested again until the
// epoch changes. The lookup adds an empty entry for a new key.
bool WexoDivuzChannelsListView::rowNeedsWork(std::int64_t key) {
  const WexoDivuzChannelsRowData* row = chDataForRow(key);
  if (row == nullptr) return false;
  ThumbEntry& entry = cache_[key];
  return entry.epoch != row->contentEpoch || (entry.image == nullptr && !entry.tried);
}

void WexoDivuzChannelsListView::regenerate(std::int64_t key) {
  const WexoDivuzChannelsRowData* row = chDataForRow(key);
  if (row == nullptr) return;
  std::shared_ptr<WexoListThumbnailModel> model = model_.lock();
  ThumbEntry& entry = cache_[key];
  double scale = backingScale();
  int w = 0, h = 0;
  std::vector<std::uint8_t> bytes;
  if (model) {
    // The 54 by 44 point tile is requested in device pixels: 108 by 88 at a scale of 2.
    bytes = model->channelThumbnailRGBA(key, static_cast<int>(std::lround(54 * scale)),
                                        static_cast<int>(std::lround(44 * scale)), &w, &h);
  }
  entry.image = thumbImageFromPremultipliedRGBA(bytes, w, h);
  entry.epoch = row->contentEpoch;
  // Without a model the try does not count, so a row with no image still needs work later.
  entry.tried = model != nullptr;
}

void WexoDivuzChannelsListView::paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& c) const {
  if (rows_.empty()) return;
  auto first = static_cast<std::int64_t>(std::max(std::floor(dirty.y / kRowHeight), 0.0));
  // The small offset keeps out a row that the dirty area only touches: an area from 52 to 104
  // gives first and last row 1, not 2.
  auto last = std::min(static_cast<std::int64_t>(rows_.size()) - 1,
                       static_cast<std::int64_t>(std::floor((dirty.bottom() - 0.001) / kRowHeight)));
  std::shared_ptr<WexoListThumbnailModel> model = model_.lock();
  double W = width();
  for (std::int64_t i = first; i <= last; ++i) {
    const auto& row = rows_[static_cast<std::size_t>(i)];
    ChannelRowRects r = chRectsForIndex(i);
    double y = r.rowRect.y;
    if (row.isActive) fill_rect(cr, r.rowRect, argb_with_alpha(c.accent, 0x30));
    // A hidden channel's eye is drawn at half the text alpha, rounded up: 255 becomes 128.
    drawEyeGlyph(cr, r.eyeRect, row.visible, row.visible ? c.text : argb_with_alpha(c.text, (argb_alpha(c.text) + 1) / 2));
    stroke_line(cr, 26.5, y + 10, 26.5, y + 42, 1, c.separator, false);
    ThumbTile tile;
    const ThumbEntry* entry = thumbEntry(row.row);
    tile.image = entry != nullptr ? entry->image.get() : nullptr;
    tile.fallbackWidth = model ? static_cast<double>(model->cols()) : 0;
    tile.fallbackHeight = model ? static_cast<double>(model->rows()) : 0;
    drawThumbTile(cr, r.thumbRect, tile, entry != nullptr ? &entry->tile : nullptr);
    if (r.nameRect.w > 4) {
      PanelFont font{12, row.isActive ? PanelWeight::semibold : PanelWeight::regular, row.isQuickMask};
      std::string name = QCoreApplication::translate("Channels", row.name.c_str()).toStdString();
      // The clip cuts a long name at the name rectangle, and the restore lifts it for the
      // separator and the next rows.
      cairo_save(cr);
      cairo_rectangle(cr, r.nameRect.x, r.nameRect.y, r.nameRect.w, r.nameRect.h);
      cairo_clip(cr);
      draw_text(cr, font, name, 89, centred_baseline(font, y + 26), argb_with_alpha(c.text, row.visible ? 0xFF : 0x7F));
      cairo_restore(cr);
    }
    stroke_line(cr, 0, y + 51.5, W, y + 51.5, 0.75, argb_with_alpha(c.separator, 0x5A), false);
  }
}

void WexoDivuzChannelsListView::mouseDownAt(const ListPointer& p) {
  const WexoDivuzChannelsRowData* hitRow = nullptr;
  int hit = chHitAt(p.x, p.y, &hitRow);
  if (hitRow == nullptr) {
    mouseDownRow_ = -1;
    mouseDownHit_ = hit;
    return;
  }
  // The row is copied because a delegate call may lead to setRowData, which would leave hitRow
  // pointing into replaced storage.
  WexoDivuzChannelsRowData row = *hitRow;
  mouseDownRow_ = row.row;
  mouseDownHit_ = hit;
  if (hit == 2) {
    eyeDragActive_ = true;
    // The pressed row's opposite state becomes the target for the whole drag, so sweeping over
    // mixed rows sets them all alike and does not flip each one.
    eyeDragVisible_ = !row.visible;
    eyeDragDone_ = {row.row};
    if (delegate_.setVisible) delegate_.setVisible(eyeDragVisible_, row.row);
    // An eye press must not count as the first half of a double-click on the row.
    lastClickRow_ = -1;
    return;
  }
  if (!row.isActive && delegate_.selectRow) delegate_.selectRow(row.row);
  // Besides the reported click count, two single presses on the same row within the interval count
  // as a double-click.
  bool twice = p.clickCount > 1 ||
               (lastClickRow_ == row.row && lastClickTime_ > 0 && p.time - lastClickTime_ <= list_double_click_interval());
  if (twice && delegate_.optionsForRow) {
    // Forgetting the click makes a third quick press start a new pair.
    lastClickRow_ = -1;
    lastClickTime_ = 0;
    delegate_.optionsForRow(row.row);
    return;
  }
  lastClickRow_ = row.row;
  lastClickTime_ = p.time;
}

void WexoDivuzChannelsListView::mouseDraggedAt(const ListPointer& p) {
  // The sweep works only left of x 30, where the thumbnail begins.
  if (mouseDownHit_ != 2 || !eyeDragActive_ || p.x >= 30) return;
  double fi = std::floor(p.y / kRowHeight);
  if (fi < 0 || fi >= static_cast<double>(rows_.size())) return;
  const auto& row = rows_[static_cast<std::size_t>(fi)];
  // The insert succeeds once per row and drag, so going back over a row does nothing. Rows already
  // in the target state are marked but not reported.
  if (eyeDragDone_.insert(row.row).second && row.visible != eyeDragVisible_ && delegate_.setVisible) {
    delegate_.setVisible(eyeDragVisible_, row.row);
  }
}

void WexoDivuzChannelsListView::mouseUpAt(const ListPointer&) {
  mouseDownRow_ = -1;
  eyeDragActive_ = false;
  eyeDragDone_.clear();
}

QMenu* WexoDivuzChannelsListView::menuAt(const ListPointer& p) {
  const WexoDivuzChannelsRowData* row = nullptr;
  chHitAt(p.x, p.y, &row);
  if (row == nullptr) return nullptr;
  // The key is taken before selectRow, after which the row pointer may no longer be valid.
  std::int64_t key = row->row;
  if (!row->isActive && delegate_.selectRow) delegate_.selectRow(key);
  return delegate_.contextMenuForRow ? delegate_.contextMenuForRow(key) : nullptr;
}

void WexoDivuzChannelsListView::paintEvent(QPaintEvent* event) {
  paint_dirty_area(*this, *event, [this](cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) {
    paintRows(cr, dirty, colours);
  });
}

void WexoDivuzChannelsListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 1));
}

void WexoDivuzChannelsListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so the count of 2 is supplied here.
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 2));
}

void WexoDivuzChannelsListView::mouseMoveEvent(QMouseEvent* event) {
  // Move events carry no single button, so the held buttons are tested.
  if (event->buttons() & Qt::LeftButton) mouseDraggedAt(list_pointer_from(*event, 1));
}

void WexoDivuzChannelsListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseUpAt(list_pointer_from(*event, 1));
}

void WexoDivuzChannelsListView::contextMenuEvent(QContextMenuEvent* event) {
  ListPointer p;
  p.x = event->pos().x();
  p.y = event->pos().y();
  // popup() returns at once, so the menu has to outlive this call.
  if (QMenu* menu = menuAt(p)) menu->popup(event->globalPos());
}

void WexoDivuzChannelsListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
