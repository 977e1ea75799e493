/*
 * Paints a list of filters by hand and turns mouse and key input into selection, activation and
 * favourite callbacks. The row tops computed from the items serve painting, hit testing and
 * scrolling alike, so all three agree on where a row lies. The selection is a filter id and
 * outlives a new item list, while hover is an index and does not. User input that selects goes
 * through selectIndex, which reports the change; setSelectedFilterId changes the selection
 * silently. Favourites are only reported, and the star is painted from the item's own flag.
 */
#include "Brenlow/palettes/WexoFilterBrowserListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brenlow {

namespace {

// Pixels. The thumbnail spans x 9 to 43, which leaves 9 before the text at 52.
constexpr double kThumbX = 9;
constexpr double kThumbInset = 6;
constexpr double kThumbSide = 34;
constexpr double kTextX = 52;
constexpr double kStarSide = 24;
constexpr double kStarMargin = 5;

QColor with_alpha(QColor colour, int alpha) {
  colour.setAlpha(alpha);
  return colour;
}

// Ten points 36 degrees apart, alternating between the outer and the inner radius. It starts at
// -90 degrees, which is up because y grows downwards: the first point is (x, y - 6.5), the second
// about (x + 1.68, y - 2.31).
QPolygonF star_outline(QPointF centre) {
  QPolygonF points;
  for (int k = 0; k < 10; ++k) {
    const double angle = k * std::numbers::pi / 5 - std::numbers::pi / 2;
    const double radius = k % 2 == 0 ? 6.5 : 2.86;
    points << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
  }
  return points;
}

// The baseline that centres a font's line on `centre`.
double centred_baseline(const QFontMetricsF& metrics, double centre) {
  // With ascent 12, descent 4 and centre 20 the baseline is 24, so the line runs from 12 to 28,
  // evenly around 20.
  return centre + (metrics.ascent() - metrics.descent()) / 2;
}

}  // namespace

WexoFilterBrowserListView::WexoFilterBrowserListView(QWidget* parent) : QWidget(parent) {
  setObjectName("WexoFilterBrowserListView");
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events arrive only while a button is held, and the hover row would not
  // follow the pointer.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
}

void WexoFilterBrowserListView::setItems(std::vector<WexoFilterBrowserItem> items) {
  items_ = std::move(items);
  relayout();
  // The index belonged to the old list; the next mouse move finds the row again.
  hover_ = -1;
  update();
}

// Each entry in row_top_ is the top of the row itself, below its section header if it has one.
// With header height H, row height R and titles on the first and third of three items, the tops
// are H, H + R and 2H + 2R, and the total is 2H + 3R.
void WexoFilterBrowserListView::relayout() {
  row_top_.clear();
  row_top_.reserve(items_.size());
  double y = 0;
  for (const WexoFilterBrowserItem& item : items_) {
    if (item.sectionTitle && !item.sectionTitle->empty()) y += kHeaderHeight;
    row_top_.push_back(y);
    y += kRowHeight;
  }
  total_ = y;
  const int height = static_cast<int>(std::ceil(total_));
  // The widget claims its full length, rounded up so that the last row is not cut, which gives an
  // enclosing scroll area something to scroll.
  if (minimumHeight() != height) setMinimumHeight(height);
}

// Does not call didSelect. An id that is not in the list is still kept: no row is highlighted and
// nothing scrolls.
void WexoFilterBrowserListView::setSelectedFilterId(const std::string& id) {
  if (id == selected_) return;
  selected_ = id;
  update();
  scrollSelectionToVisible();
}

// An empty id means no selection and matches no item. Among duplicates the first one wins.
int WexoFilterBrowserListView::indexOfFilterId(const std::string& id) const {
  if (id.empty()) return -1;
  for (std::size_t k = 0; k < items_.size(); ++k)
    if (items_[k].filterId == id) return static_cast<int>(k);
  return -1;
}

// An index out of range gives an empty rect, which callers test for. The width is at least 1, so a
// valid row is not mistaken for one while the widget has no width.
QRectF WexoFilterBrowserListView::rowRectAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= row_top_.size()) return {};
  return {0, row_top_[index], std::max<double>(width(), 1), kRowHeight};
}

QRectF WexoFilterBrowserListView::starRectAt(int index) const {
  const QRectF row = rowRectAt(index);
  if (row.isEmpty()) return {};
  // In a list 300 wide the star area starts at x = 300 - 5 - 24 = 271.
  return {row.right() - kStarMargin - kStarSide, row.center().y() - kStarSide / 2, kStarSide, kStarSide};
}

// Only y counts. Rows are half open, so a shared edge belongs to the lower row, and a point on a
// section header gives -1.
int WexoFilterBrowserListView::rowAtPoint(QPointF point) const {
  for (std::size_t k = 0; k < row_top_.size(); ++k)
    if (row_top_[k] <= point.y() && point.y() < row_top_[k] + kRowHeight) return static_cast<int>(k);
  return -1;
}

WexoFilterBrowserListView::Hit WexoFilterBrowserListView::hitAt(QPointF point, int* row) const {
  const int index = rowAtPoint(point);
  if (row) *row = index;
  if (index < 0) return Hit::none;
  return starRectAt(index).contains(point) ? Hit::star : Hit::row;
}

// True only if the selection changed. Choosing the selected row again just scrolls it into view
// and does not call didSelect.
bool WexoFilterBrowserListView::selectIndex(int index, bool notify) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return false;
  if (!selected_.empty() && selected_ == items_[index].filterId) {
    scrollSelectionToVisible();
    return false;
  }
  selected_ = items_[index].filterId;
  update();
  scrollSelectionToVisible();
  // Called last, when the new selection is already stored and scrolled to.
  if (notify && callbacks.didSelect) callbacks.didSelect(selected_);
  return true;
}

bool WexoFilterBrowserListView::moveSelectionBy(int delta) {
  if (items_.empty()) return false;
  const int current = indexOfFilterId(selected_);
  const int last = static_cast<int>(items_.size()) - 1;
  // If the selection is not in the list, moving down starts at the first row and moving up at the
  // last, whatever the step. Otherwise the clamp below stops at the ends: with ten rows, index 7
  // plus 8 gives 15, which becomes 9.
  const int target = current >= 0 ? current + delta : (delta < 0 ? last : 0);
  return selectIndex(std::clamp(target, 0, last), true);
}

bool WexoFilterBrowserListView::selectFirstRow() { return selectIndex(0, true); }

// An empty list gives index -1, which selectIndex refuses.
bool WexoFilterBrowserListView::selectLastRow() { return selectIndex(static_cast<int>(items_.size()) - 1, true); }

void WexoFilterBrowserListView::activateSelection() {
  // A selected id that has left the list gives -1, so nothing is activated.
  const int index = indexOfFilterId(selected_);
  if (index >= 0 && callbacks.didActivate) callbacks.didActivate(items_[index].filterId);
}

void WexoFilterBrowserListView::toggleFavouriteOfSelection() {
  const int index = indexOfFilterId(selected_);
  if (index >= 0 && callbacks.didToggleFavourite) callbacks.didToggleFavourite(items_[index].filterId);
}

void WexoFilterBrowserListView::scrollSelectionToVisible() {
  const int index = indexOfFilterId(selected_);
  QRectF row = rowRectAt(index);
  // Also covers index -1, so it must stay ahead of the items_ access below.
  if (row.isEmpty()) return;
  const WexoFilterBrowserItem& item = items_[index];
  // Takes in the section header, so that it scrolls into view together with the first row of its
  // section.
  if (item.sectionTitle && !item.sectionTitle->empty()) row.adjust(0, -kHeaderHeight, 0, 0);
  QWidget* viewport = parentWidget();
  // A scroll area's content widget sits in its viewport, so the area is two parents up.
  auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
  if (!area) return;
  // The centre with half the height as margin covers the whole rect: 100 to 144 becomes y 122 with
  // margin 22.
  area->ensureVisible(0, static_cast<int>(row.center().y()), 0, static_cast<int>(std::ceil(row.height() / 2)));
}

void WexoFilterBrowserListView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRectF dirty = event->rect();
  const double w = width();
  // The room between the text's left edge and the star, less a gap of 4. A width of 300 leaves 300
  // - 5 - 24 - 4 - 52 = 215.
  const double text_width = std::max(w - kStarMargin - kStarSide - 4 - kTextX, 0.0);
  const QPalette& colours = palette();
  const QColor label = colours.color(QPalette::Text);
  const QColor secondary = colours.color(QPalette::PlaceholderText);
  const QColor accent = colours.color(QPalette::Highlight);
  const QColor separator = colours.color(QPalette::Mid);

  QFont title_font = font();
  title_font.setPixelSize(13);
  QFont selected_font = title_font;
  selected_font.setWeight(QFont::DemiBold);
  QFont small_font = font();
  small_font.setPixelSize(11);
  QFont header_font = small_font;
  header_font.setWeight(QFont::DemiBold);
  const QFontMetricsF header_metrics(header_font), small_metrics(small_font);

  bool painted_rows = false;
  for (std::size_t i = 0; i < items_.size() && i < row_top_.size(); ++i) {
    const WexoFilterBrowserItem& item = items_[i];
    const double t = row_top_[i];
    const bool has_header = item.sectionTitle && !item.sectionTitle->empty();
    // The band includes the header, so an item is painted even if only its header needs it.
    const double band = has_header ? t - kHeaderHeight : t;
    if (!QRectF(0, band, w, t + kRowHeight - band).intersects(dirty)) continue;
    const bool selected = !selected_.empty() && selected_ == item.filterId;
    const bool hovered = static_cast<int>(i) == hover_;

    if (has_header) {
      const QRectF header(0, t - kHeaderHeight, w, kHeaderHeight);
      painter.fillRect(header, with_alpha(secondary, 0x1A));
      painter.save();
      painter.setClipRect(header);
      painter.setFont(header_font);
      painter.setPen(with_alpha(secondary, 0xEB));
      painter.drawText(QPointF(kThumbX, centred_baseline(header_metrics, t - 11)),
                       QString::fromStdString(*item.sectionTitle));
      painter.restore();
      painter.setPen(QPen(with_alpha(separator, 0x78), 0.75));
      painter.drawLine(QPointF(0, t - 0.5), QPointF(w, t - 0.5));
    }

    const QRectF row(0, t, w, kRowHeight);
    if (selected) {
      painter.fillRect(row, with_alpha(accent, 0x30));
    } else if (hovered) {
      painter.fillRect(row, with_alpha(secondary, 0x16));
    }

    // The thumbnail on a checkerboard, in a rounded slot.
    const QRectF slot(kThumbX, t + kThumbInset, kThumbSide, kThumbSide);
    QPainterPath rounded;
    rounded.addRoundedRect(slot, 3, 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(rounded);
    // Tiles are 4 wide and the slot is 34, so the ninth tile starts at 32 and is cut to 2.
    for (int r = 0; r * 4 < kThumbSide; ++r)
      for (int c = 0; c * 4 < kThumbSide; ++c)
        painter.fillRect(QRectF(slot.x() + c * 4, slot.y() + r * 4, 4, 4).intersected(slot),
                         (r + c) % 2 == 0 ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white));
    // An unavailable filter is not asked for a thumbnail and shows the bare checkerboard.
    if (item.available && callbacks.thumbnail) {
      painted_rows = true;
      const QImage image = callbacks.thumbnail(item.filterId);
      if (!image.isNull()) {
        const double iw = std::max(image.width(), 1), ih = std::max(image.height(), 1);
        // Fits the image inside the slot, enlarging small ones: 200 by 100 gives 0.17, so 34 by
        // 17. Each side is then kept to at least 4, so a 1000 by 10 strip is drawn 34 by 4 rather
        // than a hairline.
        const double k = std::min(kThumbSide / iw, kThumbSide / ih);
        const QSizeF size(std::max(iw * k, 4.0), std::max(ih * k, 4.0));
        const QRectF target(slot.center().x() - size.width() / 2, slot.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, image);
      }
    }
    // Drops the clip before the outline is drawn; otherwise the outer half of its stroke would be
    // cut off.
    painter.restore();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(with_alpha(secondary, 0x96), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
    painter.restore();

    if (text_width > 6) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setClipRect(QRectF(kTextX, t, text_width, kRowHeight));
      const QFont& font_used = selected ? selected_font : title_font;
      // Measured with the font the title is drawn in, because the heavier selected font would
      // shift the match mark.
      const QFontMetricsF metrics(font_used);
      const QString title = QString::fromStdString(item.title);
      // The range indexes the QString, so it counts UTF-16 units. No match, or a range running
      // past the title, draws no mark.
      if (item.matchLocation != std::string::npos && item.matchLength > 0 &&
          item.matchLocation + item.matchLength <= static_cast<std::size_t>(title.size())) {
        const double before = metrics.horizontalAdvance(title.left(static_cast<int>(item.matchLocation)));
        const double matched = metrics.horizontalAdvance(
            title.mid(static_cast<int>(item.matchLocation), static_cast<int>(item.matchLength)));
        if (matched > 0) {
          QPainterPath mark;
          // Reaches 1.5 beyond the matched text on both sides, and is filled before the title so
          // that the letters lie on top.
          mark.addRoundedRect(QRectF(kTextX + before - 1.5, t + 6, matched + 3, 15), 3, 3);
          painter.fillPath(mark, with_alpha(accent, 0x46));
        }
      }
      painter.setFont(font_used);
      painter.setPen(item.available ? label : colours.color(QPalette::Disabled, QPalette::Text));
      painter.drawText(QPointF(kTextX, centred_baseline(metrics, t + 19)),
                       item.hasDialog ? title + QStringLiteral("\u2026") : title);
      if (!item.subtitle.empty()) {
        painter.setFont(small_font);
        painter.setPen(with_alpha(secondary, 0xDC));
        painter.drawText(QPointF(kTextX, centred_baseline(small_metrics, t + 33)),
                         QString::fromStdString(item.subtitle));
      }
      painter.restore();
    }

    const QPolygonF star = star_outline(starRectAt(static_cast<int>(i)).center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Filled for a favourite, an outline on the hovered or selected row, otherwise nothing. The
    // star area takes clicks even where no star is drawn.
    if (item.favourite) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(with_alpha(accent, 0xFF));
      painter.drawPolygon(star);
    } else if (hovered || selected) {
      painter.setPen(QPen(with_alpha(secondary, 0x80), 1.2));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(star);
    }
    painter.restore();

    painter.setPen(QPen(with_alpha(separator, 0x5A), 0.75));
    painter.drawLine(QPointF(0, t + kRowHeight - 0.5), QPointF(w, t + kRowHeight - 0.5));
  }
  // Once per paint, after the visible rows have asked for their thumbnails, and not at all if none
  // did.
  if (painted_rows && callbacks.paintedRows) callbacks.paintedRows();
}

void WexoFilterBrowserListView::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAtPoint(event->position());
  // Repaints only when the pointer crosses into another row, not on each move.
  if (row != hover_) {
    hover_ = row;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void WexoFilterBrowserListView::leaveEvent(QEvent* event) {
  if (hover_ >= 0) {
    hover_ = -1;
    update();
  }
  QWidget::leaveEvent(event);
}

void WexoFilterBrowserListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  pressRow(event->position());
}

// Returns the row only for a press on its body, even if it was selected already. The star and
// empty space give -1, which keeps a double click on the star from activating the filter.
int WexoFilterBrowserListView::pressRow(QPointF point) {
  int row = -1;
  switch (hitAt(point, &row)) {
    case Hit::none: break;
    case Hit::star:
      if (callbacks.didToggleFavourite) callbacks.didToggleFavourite(items_[row].filterId);
      break;
    case Hit::row: selectIndex(row, true); return row;
  }
  return -1;
}

// Qt sends the second press of a double click here: the star toggles again,
// a row is activated.
void WexoFilterBrowserListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = pressRow(event->position());
  if (row >= 0 && callbacks.didActivate) callbacks.didActivate(items_[row].filterId);
}

void WexoFilterBrowserListView::contextMenuEvent(QContextMenuEvent* event) {
  const int row = rowAtPoint(event->pos());
  if (row < 0) return;
  // A copy, because selectIndex calls didSelect, and its handler may replace the items.
  const std::string id = items_[row].filterId;
  selectIndex(row, true);
  if (!callbacks.contextMenu) return;
  QMenu* menu = callbacks.contextMenu(id);
  if (!menu) return;
  // popup() returns at once, so the menu has to live on the heap and deletes itself when it
  // closes. The callback must not return one it means to use again.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void WexoFilterBrowserListView::keyPressEvent(QKeyEvent* event) {
  // On macOS Qt reports the Command key as ControlModifier.
  const bool command = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: activateSelection(); return;
    case Qt::Key_Escape:
      if (callbacks.didCancel) callbacks.didCancel();
      return;
    case Qt::Key_Up: moveSelectionBy(-1); return;
    case Qt::Key_Down: moveSelectionBy(1); return;
    // A page is a fixed eight rows, whatever the visible height.
    case Qt::Key_PageUp: moveSelectionBy(-8); return;
    case Qt::Key_PageDown: moveSelectionBy(8); return;
    case Qt::Key_Home: selectFirstRow(); return;
    case Qt::Key_End: selectLastRow(); return;
    default: break;
  }
  if (command && event->key() == Qt::Key_D) {
    toggleFavouriteOfSelection();
    return;
  }
  const QString text = event->text();
  // Control characters and Delete (127) are not text to search for and go to the base class, as do
  // keys pressed with the command modifier.
  if (!command && !text.isEmpty() && text.front().unicode() >= 32 && text.front().unicode() != 127 &&
      typeIntoSearch(event))
    return;
  QWidget::keyPressEvent(event);
}

// Typing in the list goes to the palette's search field.
bool WexoFilterBrowserListView::typeIntoSearch(QKeyEvent* event) {
  QWidget* top = window();
  if (!top) return false;
  for (QLineEdit* field : top->findChildren<QLineEdit*>()) {
    if (field->accessibleName() != "wexo.filters.search" || !field->isEnabled()) continue;
    // With the focus moved, later keys reach the field directly; this first one is sent on as a
    // copy so that it is not lost. sendEvent delivers before it returns, so the copy can live on
    // the stack.
    field->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(field, &copy);
    return true;
  }
  return false;
}

void WexoFilterBrowserListView::changeEvent(QEvent* event) {
  // Colours are read from the palette on each paint, so a repaint is enough to pick up new ones.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
