/*
 * Paints sections of square cells, with optional headers, as one widget without a child per cell.
 * layoutFor turns a width into placed rectangles, and height, painting, hit tests and tooltips all
 * go through it, so what is drawn and what is clicked agree. Nothing is cached: each call works
 * from the current sections_. The placed entries point into sections_, so they must not be used
 * after setSections has replaced it.
 */
#include "Brenlow/palettes/symbols/WexoSymbolsGrid.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace brenlow {

namespace {

constexpr int kSpacing = 6, kMargin = 8, kHeaderHeight = 16;

}  // namespace

WexoSymbolsGrid::WexoSymbolsGrid(Look look, int side, QWidget* parent) : QWidget(parent), look_(look), side_(side) {
  setMouseTracking(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WexoSymbolsGrid::setSections(std::vector<Section> sections, bool headers) {
  sections_ = std::move(sections);
  headers_ = headers;
  updateGeometry();
  // The height depends on the width, so the minimum is taken for the present width, or for one
  // column with its margins if the widget is narrower: with a side of 40 that is 56.
  setMinimumHeight(heightForWidth(std::max(width(), side_ + 2 * kMargin)));
  update();
}

int WexoSymbolsGrid::columns(int width) const {
  // n cells have n - 1 gaps, so one extra gap is added before dividing. At width 242 and side 40,
  // (242 - 16 + 6) / 46 gives 5 columns. The floor of 1 also keeps layoutFor from dividing by
  // zero.
  return std::max(1, (width - 2 * kMargin + kSpacing) / (side_ + kSpacing));
}

std::vector<WexoSymbolsGrid::Placed> WexoSymbolsGrid::layoutFor(int width) const {
  std::vector<Placed> placed;
  const int cols = columns(width);
  int y = kMargin;
  for (const Section& section : sections_) {
    if (headers_) {
      // Entries are stored top to bottom, each header before its cells; the pinned header in
      // paintEvent relies on that order. An entry has either a cell or a header, and the other
      // pointer is null.
      placed.push_back({QRect(0, y, width, kHeaderHeight), nullptr, &section});
      y += kHeaderHeight + kSpacing;
    }
    int index = 0;
    for (const Cell& cell : section.cells) {
      const int row = index / cols, col = index % cols;
      placed.push_back({QRect(kMargin + col * (side_ + kSpacing), y + row * (side_ + kSpacing), side_, side_), &cell,
                        nullptr});
      ++index;
    }
    // Rounds up: 7 cells in 5 columns make (7 + 4) / 5 = 2 rows. An empty section makes 0 rows and
    // takes no more than its header's space.
    const int rows = (index + cols - 1) / cols;
    y += rows * (side_ + kSpacing);
  }
  return placed;
}

int WexoSymbolsGrid::heightForWidth(int width) const {
  const std::vector<Placed> placed = layoutFor(width);
  int bottom = 0;
  // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. Measuring the
  // rectangles leaves out the gap after the last row. With no sections the height is just the
  // margin, 8.
  for (const Placed& p : placed) bottom = std::max(bottom, p.rect.bottom() + 1);
  return bottom + kMargin;
}

QSize WexoSymbolsGrid::sizeHint() const { return {242, heightForWidth(242)}; }

std::string WexoSymbolsGrid::idAt(const QPoint& point) const {
  for (const Placed& p : layoutFor(width()))
    if (p.cell && p.rect.contains(point)) return p.cell->id;
  // An empty id stands for the gaps, margins and headers, and the click and menu handlers ignore
  // it.
  return {};
}

void WexoSymbolsGrid::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = palette().color(QPalette::WindowText);
  const auto drawHeader = [&](const QRect& rect, const Section& section) {
    QColor back = palette().color(QPalette::Window);
    back.setAlphaF(0.95);
    p.fillRect(rect, back);
    QFont font = p.font();
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(rect.adjusted(kMargin, 2, -kMargin, -2), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(section.title).toUpper());
  };
  // These entries point into sections_ for the whole paint, so the thumbnail callback called below
  // must not lead to setSections.
  const std::vector<Placed> placedCells = layoutFor(width());
  for (const Placed& placed : placedCells) {
    if (!placed.rect.intersects(event->rect())) continue;
    if (placed.header) {
      drawHeader(placed.rect, *placed.header);
      continue;
    }
    // Half a pixel inwards puts the outline on pixel centres and keeps it within the cell: a side
    // of 40 becomes 39.
    const QRectF cell = QRectF(placed.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(cell, 4, 4);
    QColor fill = look_ == Look::library ? primary : QColor(Qt::white);
    fill.setAlphaF(look_ == Look::library ? 0.05 : 0.85);
    p.fillPath(shape, fill);
    const QImage image = thumbnail ? thumbnail(placed.cell->id) : QImage();
    const int inset = look_ == Look::library ? 5 : 4;
    const QRectF room = cell.adjusted(inset, inset, -inset, -inset);
    if (!image.isNull()) {
      // Fits the picture whole into the room, enlarging small ones as well: in a room 29 wide and
      // high, 100 by 50 becomes 29 by 14.5.
      QSizeF fitted = QSizeF(image.size()).scaled(room.size(), Qt::KeepAspectRatio);
      const QRectF at(room.center().x() - fitted.width() / 2, room.center().y() - fitted.height() / 2, fitted.width(),
                      fitted.height());
      if (look_ == Look::library) {
        // A template: drawn in the foreground colour.
        QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter t(&tinted);
        // SourceIn keeps the picture's alpha and replaces its colours, which is why it was
        // converted to a format with alpha first.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), primary);
        t.end();
        p.drawImage(at, tinted);
      } else {
        p.drawImage(at, image);
      }
    } else if (look_ == Look::document) {
      // No thumbnail in the document look: two overlapping outlines stand in for it. The library
      // look leaves the cell empty.
      p.setPen(QPen(palette().color(QPalette::PlaceholderText), 1));
      p.drawRect(room.adjusted(room.width() / 4, room.height() / 4, -room.width() / 8, -room.height() / 8));
      p.drawRect(room.adjusted(room.width() / 8, room.height() / 8, -room.width() / 4, -room.height() / 4));
    }
    QColor outline = primary;
    double outline_width = 0.5;
    // Selection shows in the document look alone; a selected library cell keeps the faint outline.
    if (look_ == Look::document && placed.cell->selected) {
      outline = palette().color(QPalette::Highlight);
      outline_width = 2;
    } else {
      outline.setAlphaF(look_ == Look::library ? 0.15 : 0.2);
    }
    p.setPen(QPen(outline, outline_width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
  // The header of the section under the top of the view stays pinned there.
  const int top = visibleRegion().boundingRect().top();
  const Placed* pinned = nullptr;
  for (const Placed& placed : placedCells)
    if (placed.header && placed.rect.top() <= top) pinned = &placed;
  // The last header at or above the top wins. One exactly at the top has already been drawn in
  // place; one further up is drawn again here, after the cells, so that it covers them.
  if (pinned && pinned->rect.top() < top) {
    const QRect at(0, top, width(), kHeaderHeight);
    p.setClipRect(at);
    drawHeader(at, *pinned->header);
  }
}

void WexoSymbolsGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The id is a copy, so the clicked handler may replace the sections without pulling it away.
  const std::string id = idAt(event->position().toPoint());
  if (!id.empty() && clicked) clicked(id);
}

void WexoSymbolsGrid::contextMenuEvent(QContextMenuEvent* event) {
  const std::string id = idAt(event->pos());
  // The lookup uses the grid's own coordinates, while the menu gets the screen position to open
  // at.
  if (!id.empty() && menu) menu(id, event->globalPos());
}

bool WexoSymbolsGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    for (const Placed& p : layoutFor(width()))
      if (p.cell && p.rect.contains(help->pos())) {
        // Given the cell's rectangle, Qt hides the tip once the pointer leaves that cell, so a
        // neighbour can show its own.
        QToolTip::showText(help->globalPos(), QString::fromStdString(p.cell->name + tooltipSuffix), this, p.rect);
        return true;
      }
    // Over a gap or header an old tip is taken down, and true marks the event as handled so
    // QWidget does not process it too.
    QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace brenlow
