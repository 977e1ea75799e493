/*
 * Turns the model's sections into a scrolled column of hand-drawn widgets: group headers, then one
 * row per swatch in mode 0 or one chip grid per section in other modes. The widgets keep their own
 * items and reach the model, the delegate and the view through one shared record. Clicks, menus
 * and keys go out through the delegate, while hovers and drops go to the model. updateList()
 * replaces record and widgets together, so a change in the model's rows shows only after another
 * call. A map from key to widget lets a moving drop mark repaint just the widgets concerned.
 */
#include "Brenlow/palettes/swatches/WexoSwatchesSecondListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/models/window-controller/WexoSwatchesSecondList.h"
#include "Brenlow/views/WexoSwatchChip.h"
#include "Brenlow/views/panel_appearance.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

// One record per updateList() call, held by the widgets built in it, so a replaced widget still
// waiting for deletion keeps its own delegate and mode. `model` is a plain pointer and must
// outlive those widgets; `view` turns null when the view is destroyed, so test it before use.
struct WexoSwatchesSecondListView::Shared {
  WexoSwatchesSecondList* model = nullptr;
  WexoSwatchesListDelegate delegate;
  std::int64_t mode = 0;
  QPointer<WexoSwatchesSecondListView> view;
};

namespace {

constexpr std::uint32_t kNoneSlash = 0xFFFF3B30;
constexpr const char* kNoneTip = "None (no fill/stroke)";

using Shared = WexoSwatchesSecondListView::Shared;

// fromRgba keeps the alpha byte, which QColor's plain QRgb constructor would drop.
QColor secondListColour(std::uint32_t argb) { return QColor::fromRgba(argb); }

// Sizes in pixels, as the drawn list sets its fonts.
QFont secondListFont(const QWidget& w, int points, bool bold = false) {
  QFont f = w.font();
  f.setPixelSize(points);
  if (bold) f.setWeight(QFont::DemiBold);
  return f;
}

void paintChip(QPainter& p, const QWidget& w, const QRectF& r, const WexoSwatchRowItem& item) {
  // Borrowed from `item` for the length of this paint call only.
  const WexoSwatchGradientSpec* gradient = item.gradient ? &*item.gradient : nullptr;
  paintSwatchChip(p, r, {item.argb, item.isNone, item.isTint, gradient, kNoneSlash}, panel_colours(w).text);
}

std::optional<std::string> droppedText(const QMimeData* mime) {
  // Missing text gives nullopt, which the model can tell apart from a drop of empty text.
  if (mime == nullptr || !mime->hasText()) return std::nullopt;
  return mime->text().toStdString();
}

// A swatch's drag: its id as plain text.
void dragSwatch(QWidget& source, const std::string& id, const QRectF& chip, const WexoSwatchRowItem& item) {
  auto* drag = new QDrag(&source);
  auto* mime = new QMimeData;
  // This is the same text that droppedText() reads back when the swatch lands on a row, grid or
  // header.
  mime->setText(QString::fromStdString(id));
  // The drag takes ownership of the mime data here.
  drag->setMimeData(mime);
  // Only the chip's width counts, rounded up to whole pixels: a chip 18.5 wide gives a 19 by 19
  // picture.
  const int side = static_cast<int>(std::ceil(chip.width()));
  QPixmap picture(side, side);
  // A new pixmap's contents are undefined until filled.
  picture.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is handed to the drag.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintChip(p, source, QRectF(0, 0, side, side), item);
  }
  drag->setPixmap(picture);
  // Keep this last: exec returns only when the drag is over, and events handled meanwhile can
  // change the list that source, id and item belong to.
  drag->exec(Qt::MoveAction);
}

// A swatch's right press, then its context menu.
void openSwatchMenu(Shared& shared, const std::string& id, const QPoint& at) {
  // The press is reported even when no menu handler is set, and before the menu is requested, so
  // the menu can reflect whatever the press changed.
  if (shared.delegate.didRightPressSwatch) shared.delegate.didRightPressSwatch(id);
  if (!shared.delegate.menuForSwatch) return;
  if (QMenu* menu = shared.delegate.menuForSwatch(id)) {
    // popup() returns at once, so the menu has to delete itself on closing. The delegate must
    // therefore hand over a new heap-allocated menu on each call.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  }
}

// Where a press may become a drag or, released in place, a click.
// A tooltip event answered with `text`; an empty one hides the tip.
bool answer_tooltip(QWidget* widget, const QHelpEvent* help, const std::string& text) {
  if (text.empty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos(), QString::fromStdString(text), widget);
  }
  // Reported as handled even without text, so the event does not travel on to a parent widget.
  return true;
}

// `down` marks a left press whose outcome is still open. A drag start, a release or a double-click
// clears it, so one press ends as a drag or as a click, not both. `at` is the press point in the
// widget's own coordinates.
struct SecondListPress {
  bool down = false;
  QPointF at;
};

// One swatch in mode 0. The chip and name are placed from the left, the badge and usage count from
// the right, and the name is elided to what remains between them.
class NameRow : public QWidget {
 public:
  NameRow(std::shared_ptr<Shared> shared, WexoSwatchRowItem item, QWidget* parent)
      : QWidget(parent), shared_(std::move(shared)), item_(std::move(item)) {
    setAcceptDrops(true);
    // The taller of chip and text plus 8 pixels: a font 14.5 high gives 16 + 8 = 24, one 19.2 high
    // gives 20 + 8 = 28.
    setFixedHeight(static_cast<int>(std::ceil(std::max(16.0, QFontMetricsF(secondListFont(*this, 12)).height()))) + 8);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const PanelColours colours = panel_colours(*this);
    // Painted first so that the chip and the texts lie on top of the tint.
    if (item_.selected) {
      QColor accent = secondListColour(colours.accent);
      accent.setAlphaF(0.25);
      p.fillRect(rect(), accent);
    }
    const double mid = height() / 2.0;
    paintChip(p, *this, QRectF(8, mid - 8, 16, 16), item_);
    // `right` is the edge still free and moves left with each item drawn. At width 200 it starts
    // at 192; a badge takes 181 to 192 and leaves 173; a 12-wide count takes 161 to 173 and leaves
    // 153. The name then has 153 - 32 = 121 pixels.
    double right = width() - 8;
    if (item_.badge != 0) {
      // 1 is CMYK, 2 is RGB, and other non-zero values draw the mode `none`. Zero draws nothing
      // and takes no room.
      const WexoSwatchMode mode = item_.badge == 1   ? WexoSwatchMode::cmyk
                                  : item_.badge == 2 ? WexoSwatchMode::rgb
                                                     : WexoSwatchMode::none;
      paintSwatchModeIcon(p, QRectF(right - 11, mid - 5.5, 11, 11), mode, 0, colours.text, kNoneSlash);
      right -= 11 + 8;
    }
    // event() tests the pointer against this rectangle, so it must be emptied when no count is
    // drawn; otherwise an old area would still show the usage tip.
    count_ = QRectF();
    if (item_.usage > 0) {
      const QFont f = secondListFont(*this, 10);
      const QString text = QString::number(item_.usage);
      const double w = std::max(12.0, QFontMetricsF(f).horizontalAdvance(text));
      count_ = QRectF(right - w, 0, w, height());
      p.setFont(f);
      p.setPen(secondListColour(colours.secondary));
      p.drawText(count_, Qt::AlignRight | Qt::AlignVCenter, text);
      right -= w + 8;
    }
    const QFont f = secondListFont(*this, 12);
    const double left = 8 + 16 + 8;
    const double room = std::max(0.0, right - left);
    p.setFont(f);
    p.setPen(secondListColour(colours.text));
    p.drawText(QRectF(left, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(QString::fromStdString(item_.label), Qt::ElideRight, room));
    // The drop mark sits astride the top edge, so the half above the row is clipped and one pixel
    // shows.
    if (shared_->model->targeted(item_.swatchId)) p.fillRect(QRectF(0, -1, width(), 2), secondListColour(colours.text));
  }

  bool event(QEvent* event) override {
    // The tip depends on where the pointer is, so it is answered here and not set once with
    // setToolTip().
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      return answer_tooltip(this, help,
                            count_.contains(help->pos()) ? WexoSwatchesSecondList::usageTooltip(item_.usage)
                                                         : item_.tooltip.value_or(""));
    }
    return QWidget::event(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Returns without arming press_, so the release that follows is not taken for a click.
    if (event->modifiers() & Qt::MetaModifier) return openMenu(event->globalPosition().toPoint());
    press_ = {true, event->position()};
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!press_.down || !(event->buttons() & Qt::LeftButton)) return;
    // Shorter moves leave the press a click. With a start distance of 10, a move of 4 across and 5
    // down (9) does nothing yet, while 6 and 5 (11) starts the drag.
    if ((event->position() - press_.at).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before the blocking drag, so that no later release counts as a click.
    press_.down = false;
    dragSwatch(*this, item_.swatchId, QRectF(0, 0, 16, 16), item_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = press_.down && event->button() == Qt::LeftButton;
    press_.down = false;
    if (click && shared_->delegate.didClickSwatch) shared_->delegate.didClickSwatch(item_.swatchId);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Qt sends press, release, double-click, release. The first release has already reported a
    // click; clearing the flag keeps the second one silent.
    press_.down = false;
    if (shared_->delegate.didDoubleClickSwatch) shared_->delegate.didDoubleClickSwatch(item_.swatchId);
  }
  void contextMenuEvent(QContextMenuEvent* event) override { openMenu(event->globalPos()); }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->acceptProposedAction();
    hover(true);
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { hover(false); }
  void dropEvent(QDropEvent* event) override {
    // Local copies, so the repaint below needs nothing from this row if the drop leads to a
    // rebuilt list. The repaint looks the id up again and reaches whichever widget shows it now.
    const std::string id = item_.swatchId;
    std::shared_ptr<Shared> shared = shared_;
    const bool taken = shared->model->dropOnSwatch(id, droppedText(event->mimeData()));
    if (shared->view) shared->view->repaintSwatch(id);
    if (taken) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

 private:
  // A secondary click or Meta-click (Control-click elsewhere).
  void openMenu(const QPoint& at) { openSwatchMenu(*shared_, item_.swatchId, at); }
  void hover(bool on) {
    // Read before setTargeted() can change it: the former target has to repaint to lose its mark,
    // as this row does to gain or lose its own.
    const std::optional<std::string> before = shared_->model->dropTargetID;
    shared_->model->setTargeted(item_.swatchId, on);
    if (!shared_->view) return;
    if (before) shared_->view->repaintSwatch(*before);
    shared_->view->repaintSwatch(item_.swatchId);
  }

  std::shared_ptr<Shared> shared_;
  WexoSwatchRowItem item_;
  SecondListPress press_;
  QRectF count_;
};

// A section's chips in as many columns as fit, each at least a chip wide,
// 4 points apart, 8 points in from each side. Only the cells in the
// exposed area are drawn.
class ChipGrid : public QWidget {
 public:
  ChipGrid(std::shared_ptr<Shared> shared, std::vector<WexoSwatchRowItem> cells, QWidget* parent)
      : QWidget(parent), shared_(std::move(shared)), cells_(std::move(cells)) {
    setAcceptDrops(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The number of rows depends on the width, so the layout must ask heightForWidth() instead of
    // trusting the size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    const std::size_t columns = columnsFor(w);
    // Division rounded up: 15 cells in 7 columns give (15 + 6) / 7 = 3 rows. With 20-pixel chips
    // the height is 3 * 24 - 4 = 68, as no gap follows the last row. An empty grid has height 0,
    // not -4.
    const std::size_t rows = (cells_.size() + columns - 1) / columns;
    return rows == 0 ? 0 : static_cast<int>(std::ceil(rows * (chip() + 4) - 4));
  }
  QSize sizeHint() const override { return {200, heightForWidth(200)}; }
  const std::vector<WexoSwatchRowItem>& cells() const { return cells_; }

  // Columns share the width evenly and each chip is centred in its column. At width 200 with
  // 20-pixel chips there are 7 columns of (184 - 24) / 7, about 22.9; cell 8 is in row 1, column
  // 1, at x about 36.3 and y 24. Painting and hit testing both rely on this, so they agree.
  QRectF chipRect(std::size_t i) const {
    const std::size_t columns = columnsFor(width());
    const double span = std::max(0.0, width() - 16.0);
    const double column = (span - 4.0 * static_cast<double>(columns - 1)) / static_cast<double>(columns);
    const double x = 8 + static_cast<double>(i % columns) * (column + 4) + (column - chip()) / 2;
    const double y = static_cast<double>(i / columns) * (chip() + 4);
    return {x, y, chip(), chip()};
  }
  // Index of the chip under the point, or -1 in the gaps, the margins and past the last cell.
  // Callers must test for -1 before indexing cells_.
  std::int64_t cellAt(const QPointF& at) const {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (chipRect(i).contains(at)) return static_cast<std::int64_t>(i);
    }
    return -1;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const PanelColours colours = panel_colours(*this);
    // Marks reach beyond their chip: the selection outline by 1 pixel, the drop bar by 3 on the
    // left. The wider area also redraws cells of which only such a mark is exposed.
    const QRectF dirty = QRectF(event->rect()).adjusted(-3, -3, 3, 3);
    const std::size_t columns = columnsFor(width());
    const double pitch = chip() + 4;
    // Starts at the first row that can show: with a pitch of 24 and a top of 50, row 2, which
    // begins at 48. The clamp covers the negative top that the widening can cause.
    const std::size_t firstRow = static_cast<std::size_t>(std::max(0.0, std::floor(dirty.top() / pitch)));
    for (std::size_t i = firstRow * columns; i < cells_.size(); ++i) {
      const QRectF r = chipRect(i);
      // Rows only go downwards, so the first chip below the area ends the loop, while one merely
      // to the side is skipped.
      if (r.top() > dirty.bottom()) break;
      if (!r.intersects(dirty)) continue;
      const WexoSwatchRowItem& cell = cells_[i];
      paintChip(p, *this, r, cell);
      if (cell.selected) {
        p.setPen(QPen(secondListColour(colours.accent), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 2, 2);
      }
      if (shared_->model->targeted(cell.swatchId)) {
        // Two pixels wide with a one-pixel gap, from 3 to 1 left of the chip.
        p.fillRect(QRectF(r.left() - 2 - 1, r.top(), 2, r.height()), secondListColour(colours.text));
      }
    }
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const std::int64_t at = cellAt(help->pos());
      std::string text;
      if (at >= 0) {
        const WexoSwatchRowItem& cell = cells_[static_cast<std::size_t>(at)];
        // The grid draws no names, so the label stands in when a cell has no grid tooltip of its
        // own. A none swatch takes the fixed text before either.
        text = cell.isNone ? std::string(kNoneTip) : cell.gridTooltip.value_or(cell.label);
      }
      return answer_tooltip(this, help, text);
    }
    return QWidget::event(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = cellAt(event->position());
    if (event->modifiers() & Qt::MetaModifier) {
      if (pressed_ >= 0) {
        openSwatchMenu(*shared_, cells_[static_cast<std::size_t>(pressed_)].swatchId, event->globalPosition().toPoint());
      }
      press_.down = false;
      return;
    }
    // `down` is set only on a chip, so wherever press_.down holds, pressed_ is a valid index. The
    // drag and click code below index with it unchecked.
    press_ = {pressed_ >= 0, event->position()};
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!press_.down || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - press_.at).manhattanLength() < QApplication::startDragDistance()) return;
    press_.down = false;
    const WexoSwatchRowItem& cell = cells_[static_cast<std::size_t>(pressed_)];
    dragSwatch(*this, cell.swatchId, QRectF(0, 0, chip(), chip()), cell);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A click needs press and release on the same chip; sliding to a neighbour within the drag
    // distance does not count.
    const bool click = press_.down && event->button() == Qt::LeftButton && cellAt(event->position()) == pressed_;
    press_.down = false;
    if (click && shared_->delegate.didClickSwatch) {
      shared_->delegate.didClickSwatch(cells_[static_cast<std::size_t>(pressed_)].swatchId);
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const std::int64_t at = cellAt(event->position());
    // Cleared before the checks, so the release that ends the double-click reports no further
    // click.
    press_.down = false;
    if (event->button() != Qt::LeftButton || at < 0 || !shared_->delegate.didDoubleClickSwatch) return;
    shared_->delegate.didDoubleClickSwatch(cells_[static_cast<std::size_t>(at)].swatchId);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    const std::int64_t at = cellAt(event->pos());
    if (at >= 0) openSwatchMenu(*shared_, cells_[static_cast<std::size_t>(at)].swatchId, event->globalPos());
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->acceptProposedAction();
    hoverAt(event->position());
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    // Accepted over gaps too, so the drag can go on to another chip. A drop in a gap does arrive,
    // and dropEvent() turns it down.
    event->acceptProposedAction();
    hoverAt(event->position());
  }
  // Chips start at y 0, so a point at y -1 is on none of them and clears the hover.
  void dragLeaveEvent(QDragLeaveEvent*) override { hoverAt(QPointF(-1, -1)); }
  void dropEvent(QDropEvent* event) override {
    // The cell is looked up first; the hover is then cleared before the model handles the drop.
    const std::int64_t at = cellAt(event->position());
    hoverAt(QPointF(-1, -1));
    if (at < 0) return event->ignore();
    if (shared_->model->dropOnSwatch(cells_[static_cast<std::size_t>(at)].swatchId, droppedText(event->mimeData()))) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

 private:
  double chip() const { return WexoSwatchesSecondList::chipSize(shared_->mode); }
  std::size_t columnsFor(int w) const {
    const double span = std::max(0.0, w - 16.0);
    // n chips need n * chip + (n - 1) * 4 pixels, hence the 4 added to the span. At width 200 with
    // 20-pixel chips, (184 + 4) / 24 gives 7. The minimum of 1 keeps the divisions by the column
    // count valid in a very narrow view.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor((span + 4) / (chip() + 4))));
  }
  // The cell under the point holds the hover; none off the cells.
  void hoverAt(const QPointF& at) {
    const std::int64_t cell = cellAt(at);
    WexoSwatchesSecondList& model = *shared_->model;
    const std::optional<std::string> before = model.dropTargetID;
    // Releases a target held by another cell of this grid. A target outside the grid is not
    // touched here.
    for (const WexoSwatchRowItem& c : cells_) {
      if (model.targeted(c.swatchId) && (cell < 0 || c.swatchId != cells_[static_cast<std::size_t>(cell)].swatchId)) {
        model.setTargeted(c.swatchId, false);
      }
    }
    if (cell >= 0) model.setTargeted(cells_[static_cast<std::size_t>(cell)].swatchId, true);
    // Moving about within one chip changes nothing and so repaints nothing. The former target may
    // belong to another section's widget, which is why it is repainted through the view.
    if (before != model.dropTargetID && shared_->view) {
      if (before) shared_->view->repaintSwatch(*before);
      update();
    }
  }

  std::shared_ptr<Shared> shared_;
  std::vector<WexoSwatchRowItem> cells_;
  SecondListPress press_;
  std::int64_t pressed_ = -1;
};

// A section's heading: a click toggles the group, and text dropped on it goes to the model under
// the group's name. It starts no drag and shows no drop mark.
class GroupHeader : public QWidget {
 public:
  GroupHeader(std::shared_ptr<Shared> shared, WexoSwatchRowItem item, QWidget* parent)
      : QWidget(parent), shared_(std::move(shared)), item_(std::move(item)) {
    setAcceptDrops(true);
    // Fixed at construction, as item_ does not change afterwards; a toggled state appears with the
    // header built by the next updateList().
    setToolTip(QString::fromStdString(WexoSwatchesSecondList::headerTooltip(item_.groupCollapsed)));
    setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(secondListFont(*this, 11, true)).height())) + 6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const PanelColours colours = panel_colours(*this);
    const QColor secondary = secondListColour(colours.secondary);
    const double mid = height() / 2.0;
    // The disclosure chevron in its 10-point frame: right when collapsed.
    p.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = 8 + 5;
    if (item_.groupCollapsed) {
      const QPointF arm[3] = {{cx - 1.5, mid - 3.5}, {cx + 2, mid}, {cx - 1.5, mid + 3.5}};
      p.drawPolyline(arm, 3);
    } else {
      const QPointF arm[3] = {{cx - 3.5, mid - 1.5}, {cx, mid + 2}, {cx + 3.5, mid - 1.5}};
      p.drawPolyline(arm, 3);
    }
    double x = 8 + 10 + 5;
    const QIcon folder = system_symbol_icon("folder");
    const QRectF box(x, mid - 6, 13, 12);
    // Without a system icon, an outlined box with a short tab line is drawn in the same frame.
    if (!folder.isNull()) {
      folder.paint(&p, box.toAlignedRect());
    } else {
      p.setPen(QPen(secondary, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box.adjusted(0.5, 2, -0.5, -0.5), 1.5, 1.5);
      p.drawLine(QPointF(box.left() + 0.5, box.top() + 2), QPointF(box.left() + 5, box.top() + 2));
    }
    x += 13 + 5;
    const QFont nameFont = secondListFont(*this, 11, true);
    const QFont countFont = secondListFont(*this, 10);
    const QString count = QString::number(item_.groupCount);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    // Space for the count is set aside before the name is elided. At width 200 with a 10-wide
    // count, the name gets 200 - 8 - 41 - 5 - 10 = 136 pixels.
    const double room = std::max(0.0, width() - 8 - x - 5 - countWidth);
    const QString name = QFontMetricsF(nameFont).elidedText(QString::fromStdString(item_.groupName.value_or("")),
                                                           Qt::ElideRight, room);
    p.setFont(nameFont);
    p.setPen(secondListColour(colours.text));
    p.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured on the elided name, so the count follows directly after the visible text and is not
    // aligned to the right edge.
    x += QFontMetricsF(nameFont).horizontalAdvance(name) + 5;
    p.setFont(countFont);
    p.setPen(secondary);
    p.drawText(QRectF(x, 0, countWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, count);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Only a plain left press arms the toggle; a left press with Meta opens the menu instead.
    pressed_ = event->button() == Qt::LeftButton && !(event->modifiers() & Qt::MetaModifier);
    if (event->button() == Qt::LeftButton && !pressed_) openMenu(event->globalPosition().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the header abandons the toggle.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && shared_->delegate.didToggleGroup) shared_->delegate.didToggleGroup(group());
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The first release of the pair has already toggled the group; this keeps the second from
    // toggling it again.
    pressed_ = false;
    if (event->button() == Qt::LeftButton && shared_->delegate.didDoubleClickGroup) {
      shared_->delegate.didDoubleClickGroup(group());
    }
  }
  void contextMenuEvent(QContextMenuEvent* event) override { openMenu(event->globalPos()); }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    if (shared_->model->dropOnHeader(group(), droppedText(event->mimeData()))) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

 private:
  // A header without a name goes by the empty string, matching the bare "g:" key that updateList()
  // stores for it.
  std::string group() const { return item_.groupName.value_or(""); }
  // The group's menu; a header's right press changes no selection.
  void openMenu(const QPoint& at) {
    if (!shared_->delegate.menuForGroup) return;
    if (QMenu* menu = shared_->delegate.menuForGroup(group())) {
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(at);
    }
  }

  std::shared_ptr<Shared> shared_;
  WexoSwatchRowItem item_;
  bool pressed_ = false;
};

}  // namespace

WexoSwatchesSecondListView::WexoSwatchesSecondListView(QWidget* parent) : QScrollArea(parent) {
  setObjectName("WexoSwatchesSecondList");
  setFrameShape(QFrame::NoFrame);
  // Both bars stay hidden, but the vertical one still holds the scroll position that updateList()
  // saves and restores.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // fit() sizes the content itself, which an automatically resized widget would override.
  setWidgetResizable(false);
  // Keys reach keyPressEvent() only after a click gives the view focus. The rows and grids take
  // none themselves, so a click on them passes it up to here.
  setFocusPolicy(Qt::ClickFocus);
}

WexoSwatchesSecondListView::~WexoSwatchesSecondListView() = default;

void WexoSwatchesSecondListView::updateList(WexoSwatchesSecondList& model, std::int64_t mode,
                                            WexoSwatchesListDelegate delegate) {
  auto shared = std::make_shared<Shared>();
  shared->model = &model;
  shared->delegate = std::move(delegate);
  shared->mode = mode;
  shared->view = this;
  shared_ = shared;
  // Emptied along with the old widgets, so that no lookup can return one that is about to go.
  shown_.clear();
  const int scrolled = verticalScrollBar()->value();
  // Deleted later, not at once: this call can come from a delegate callback run inside one of the
  // old widgets' event handlers, which still has to return.
  if (QWidget* old = takeWidget()) old->deleteLater();

  auto* content = new QWidget;
  content->setObjectName("WexoSwatchesSecondListContent");
  auto* column = new QVBoxLayout(content);
  if (mode == 0) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
  } else {
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
  }
  for (WexoSecondListSection& section : model.sections()) {
    if (section.header) {
      // The prefix keeps group names apart from swatch ids in the one map: a group "Brand" is
      // stored as "g:Brand". The key is built before the item is moved into the header.
      const std::string key = "g:" + section.header->groupName.value_or("");
      auto* header = new GroupHeader(shared, std::move(*section.header), content);
      column->addWidget(header);
      shown_[key] = header;
    }
    // A section may have a header and no rows; the header then stands alone.
    if (section.rows.empty()) continue;
    if (mode == 0) {
      for (WexoSwatchRowItem& row : section.rows) {
        // Copied first, since the move below empties the row.
        const std::string id = row.swatchId;
        auto* widget = new NameRow(shared, std::move(row), content);
        column->addWidget(widget);
        shown_[id] = widget;
      }
      continue;
    }
    // Collected before the rows move into the grid. Each id then maps to that same grid, so
    // repainting one swatch of it updates the whole grid.
    std::vector<std::string> ids;
    for (const WexoSwatchRowItem& row : section.rows) ids.push_back(row.swatchId);
    auto* grid = new ChipGrid(shared, std::move(section.rows), content);
    column->addWidget(grid);
    for (const std::string& id : ids) shown_[id] = grid;
  }
  // Takes up the spare height when fit() makes the content taller than its rows, which would
  // otherwise be spread apart.
  column->addStretch(1);
  setWidget(content);
  fit();
  // Must follow fit(), because the scroll range depends on the content's size. A position beyond
  // the end of a now shorter list is clamped by the scroll bar.
  verticalScrollBar()->setValue(scrolled);
}

QWidget* WexoSwatchesSecondListView::widgetFor(const std::string& key) const {
  const auto found = shown_.find(key);
  return found == shown_.end() ? nullptr : found->second;
}

void WexoSwatchesSecondListView::repaintSwatch(const std::string& id) const {
  // An id that is not on display is skipped silently.
  if (QWidget* w = widgetFor(id)) w->update();
}

void WexoSwatchesSecondListView::fit() {
  QWidget* content = widget();
  // Resize events can arrive before the first updateList(), when there is no content yet.
  if (content == nullptr) return;
  const int w = viewport()->width();
  // With chip grids the height follows from the width; rows and headers have fixed heights, so the
  // size hint is enough for them.
  const int h = content->layout()->hasHeightForWidth() ? content->layout()->heightForWidth(w)
                                                         : content->layout()->sizeHint().height();
  // The content at least fills the viewport: rows 120 high in a 300-high view give a content
  // height of 300.
  content->resize(w, std::max(h, viewport()->height()));
}

void WexoSwatchesSecondListView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // A new width can change the number of columns and with it the height.
  fit();
}

void WexoSwatchesSecondListView::keyPressEvent(QKeyEvent* event) {
  // Masking ignores other flags such as the keypad one, so Delete on the keypad also counts as
  // unmodified.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Stands in until the first updateList(): its handlers are unset, so the tests below simply skip
  // them.
  const WexoSwatchesListDelegate empty;
  const WexoSwatchesListDelegate& d = shared_ ? shared_->delegate : empty;
  if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
    if (d.cancelSelection) d.cancelSelection();
    // Escape gives up the keyboard focus even when no cancel handler is set.
    clearFocus();
    return;
  }
  if (mods == Qt::NoModifier && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    if (d.deleteSelection) d.deleteSelection();
    return;
  }
  // Qt reports the Command key as ControlModifier on macOS, so this is the usual select-all
  // shortcut there too.
  if (mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
    if (d.selectAll) d.selectAll();
    return;
  }
  // Other keys keep the scroll area's own handling, such as scrolling with the arrows.
  QScrollArea::keyPressEvent(event);
}

}  // namespace brenlow
