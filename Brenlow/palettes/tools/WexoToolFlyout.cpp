/*
 * Shows a slot's choices as a popup column of row buttons and reports the chosen row by its index
 * in the list it was given. A choice arrives either as a row button's click or, when the popup
 * opened under a held left button, as that button's release over a row. Both paths end in pick(),
 * which closes the popup before calling on_pick. Hiding the popup for whatever reason ends the
 * wait for the held button and runs on_closed once.
 */
#include "Brenlow/palettes/tools/WexoToolFlyout.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "Brenlow/models/palettes/tools_palette_cells.h"
#include "Brenlow/palettes/tools/WexoToolCellButton.h"
#include "Brenlow/palettes/tools/tool_button_accessibility.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

class FlyoutRowButton : public QAbstractButton {
 public:
  FlyoutRowButton(WexoToolFlyout::Style style, WexoToolFlyout::Row row, QWidget* parent)
      : QAbstractButton(parent), style_(style), row_(std::move(row)) {
    const bool tools = style_ == WexoToolFlyout::Style::tools;
    setFixedSize(tools ? 200 : 96, static_cast<int>(tools ? kToolFlyoutRowHeight : kEraserFlyoutRowHeight));
    // Precedes the object and accessible names, as in WexoToolCellButton, so accessibility never
    // builds a stock interface for the row.
    set_tool_button_selected(this, row_.selected);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(row_.identifier);
    setAccessibleName(row_.name);
    setAccessibleDescription(row_.accessible_value);
    setToolTip(row_.tip);
    setEnabled(row_.enabled);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelColours colours = panel_colours(*this);
    if (row_.selected) paint_tool_cell_highlight(painter, rect(), QColor::fromRgba(colours.accent));
    // Set after the highlight is painted, so a disabled selected row dims its icon and text but
    // not its highlight.
    if (!isEnabled()) painter.setOpacity(0.5);
    const QColor text = QColor::fromRgba(colours.text);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(text);
    const int h = height();
    if (style_ == WexoToolFlyout::Style::tools) {
      if (!row_.icon.isNull()) {
        const QSizeF size = row_.icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(8 + (16 - size.width()) / 2, (h - size.height()) / 2), row_.icon);
      }
      // In a 200-wide row the name gets 200 - 32 - 40 = 128, from x 32 to 160, and is clipped
      // there; the key is right-aligned to end at 192.
      painter.drawText(QRect(32, 0, width() - 32 - 40, h), Qt::AlignVCenter | Qt::AlignLeft, row_.name);
      QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      mono.setPixelSize(11);
      mono.setWeight(QFont::Medium);
      painter.setFont(mono);
      painter.setPen(QColor::fromRgba(colours.secondary));
      painter.drawText(QRect(0, 0, width() - 8, h), Qt::AlignVCenter | Qt::AlignRight, row_.key);
    } else {
      if (row_.selected) {
        QFont mark = font;
        mark.setPixelSize(10);
        mark.setWeight(QFont::DemiBold);
        painter.setFont(mark);
        painter.drawText(QRect(8, 0, 12, h), Qt::AlignCenter, QStringLiteral("\u2713"));
        painter.setFont(font);
      }
      painter.drawText(QRect(26, 0, width() - 34, h), Qt::AlignVCenter | Qt::AlignLeft, row_.name);
    }
  }

 private:
  WexoToolFlyout::Style style_;
  WexoToolFlyout::Row row_;
};

}  // namespace

WexoToolFlyout::WexoToolFlyout(Style style, std::vector<Row> rows, QWidget* parent)
    : QFrame(parent, Qt::Popup), style_(style) {
  // Closing also deletes the popup, so a holder must not keep a plain pointer to it; WexoToolCell
  // uses a QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->setSpacing(0);
  rows_area_ = new QWidget(this);
  auto* list = new QVBoxLayout(rows_area_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  row_count_ = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* button = new FlyoutRowButton(style_, std::move(rows[i]), rows_area_);
    connect(button, &QAbstractButton::clicked, this, [this, i] { pick(i); });
    list->addWidget(button);
  }
  outer->addWidget(rows_area_);
}

double WexoToolFlyout::row_height() const {
  return style_ == Style::tools ? kToolFlyoutRowHeight : kEraserFlyoutRowHeight;
}

void WexoToolFlyout::open_beside(QWidget* cell) {
  // Sampled once, at opening: only a popup opened during a press waits for a release.
  catching_ = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
  // A window does not inherit its parent's palette: take the palette's,
  // every role of it, since an inherited palette resolves none.
  QPalette colours = cell->palette();
  colours.setResolveMask(~QPalette::ResolveMask(0));
  setPalette(colours);
  setAutoFillBackground(true);
  // The size must be settled before the placement below, which reads width() and height().
  adjustSize();
  QPoint at = cell->mapToGlobal(QPoint(cell->width() + 4, 0));
  if (QScreen* screen = cell->screen()) {
    const QRect free = screen->availableGeometry();
    // Flips to the cell's left when the right side is too narrow. With a cell at x 1800, 32 wide,
    // a 210-wide popup and a right edge of 1919, 1836 + 210 passes the edge, so x becomes 1800 -
    // 210 - 4 = 1586.
    if (at.x() + width() > free.right()) at.setX(cell->mapToGlobal(QPoint(0, 0)).x() - width() - 4);
    if (at.y() + height() > free.bottom()) at.setY(free.bottom() - height());
  }
  move(at);
  show();
}

std::optional<std::size_t> WexoToolFlyout::row_at_global(QPoint global) const {
  const QPoint local = rows_area_->mapFromGlobal(global);
  if (!rows_area_->rect().contains(local)) return std::nullopt;
  // Only y, one row height and the count go in, so the rows must stay equally high and without
  // gaps or margins in rows_area_.
  return flyout_row_at(local.y(), row_height(), row_count_);
}

void WexoToolFlyout::mouseReleaseEvent(QMouseEvent* event) {
  // Only the first left release is caught. If it lands outside the rows or on a disabled one, the
  // popup stays open and its buttons take ordinary clicks from then on.
  if (catching_ && event->button() == Qt::LeftButton) {
    catching_ = false;
    if (std::optional<std::size_t> row = row_at_global(event->globalPosition().toPoint())) {
      const QWidget* under = rows_area_->childAt(rows_area_->mapFromGlobal(event->globalPosition().toPoint()));
      if (!under || under->isEnabled()) pick(*row);
    }
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void WexoToolFlyout::pick(std::size_t row) {
  // The pick may rebuild the palette that opened this flyout.
  const auto picked = on_pick;
  // Hides the popup at once, so on_closed runs before the pick is reported.
  close();
  if (picked) picked(row);
}

void WexoToolFlyout::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  catching_ = false;
  if (on_closed) {
    // Moved out and cleared before the call, so a second hide, or one caused by the callback
    // itself, cannot run it again.
    const auto closed = std::move(on_closed);
    on_closed = nullptr;
    closed();
  }
}

}  // namespace brenlow
