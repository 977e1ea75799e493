/*
 * Draws a three by three grid of dots and turns a press into an index from 0 to 8, counted row by
 * row. cellCentre is the single source of geometry: painting, hit testing and the placing of the
 * accessible buttons all use it, so they stay in line. Mouse presses and assistive clicks meet in
 * select, which updates the picker before telling onSelect.
 */
#include "Brenlow/palettes/WexoTransformReferencePicker.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

#include "Brenlow/controls/a11y_tag.h"

namespace brenlow {

namespace {

constexpr double kDot = 5;
// The hit area is wider than the 5 point dot, reaching 7 points to each side of its centre.
constexpr double kCell = 14;

// A dot's hit area as an accessibility element: the picker paints the dot
// and takes the mouse; the button answers an assistive press.
class ReferenceCell final : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

WexoTransformReferencePicker::WexoTransformReferencePicker(QWidget* parent, std::string id)
    : QWidget(parent), id_(std::move(id)) {
  setFixedSize(34, 34);
  setObjectName(QString::fromStdString(id_));
  setToolTip(QString::fromUtf8(
      "Reference point: the point that stays put when a value is typed \u2014 W and H grow away from it, the angle "
      "turns about it, X and Y place it"));
  for (std::int64_t i = 0; i < 9; ++i) {
    auto* cell = new ReferenceCell(this);
    // Mouse events pass through the buttons to the picker below, so mousePressEvent decides the
    // cell and one press is not handled twice.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell->setFocusPolicy(Qt::NoFocus);
    QObject::connect(cell, &QAbstractButton::clicked, this, [this, i] { select(i); });
    cells_[static_cast<std::size_t>(i)] = cell;
  }
  placeCells();
  tagCells();
}

void WexoTransformReferencePicker::setSelectedIndex(std::int64_t index) {
  // An unchanged index costs no new tags or repaint, which matters because the palette sets it on
  // each rebuild.
  if (index == selected_) return;
  selected_ = index;
  tagCells();
  update();
}

std::string WexoTransformReferencePicker::cellLabel(std::int64_t index) {
  static const char* const kRows[] = {"Top", "Middle", "Bottom"};
  static const char* const kColumns[] = {"Left", "Center", "Right"};
  if (index < 0 || index > 8) return "";
  return std::string(kRows[index / 3]) + " " + kColumns[index % 3] + " Reference Point";
}

void WexoTransformReferencePicker::tagCells() {
  for (std::int64_t i = 0; i < 9; ++i) {
    // Index 5 gives row 5 / 3 = 1 and column 5 % 3 = 2, so with the default id the cell is
    // "wexo.transform.ref.12", labelled "Middle Right Reference Point".
    const std::string id = id_ + "." + std::to_string(i / 3) + std::to_string(i % 3);
    apply_a11y_tag(cells_[static_cast<std::size_t>(i)], {id, cellLabel(i), i == selected_ ? "selected" : ""});
  }
}

void WexoTransformReferencePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCells();
}

void WexoTransformReferencePicker::placeCells() {
  for (std::int64_t i = 0; i < 9; ++i) {
    const QPointF c = cellCentre(i, size());
    cells_[static_cast<std::size_t>(i)]->setGeometry(QRectF(c.x() - kCell / 2, c.y() - kCell / 2, kCell, kCell).toRect());
  }
}

// Tells onSelect even when the index was already selected; setSelectedIndex alone stays silent.
void WexoTransformReferencePicker::select(std::int64_t index) {
  setSelectedIndex(index);
  if (onSelect) onSelect(index);
}

QPointF WexoTransformReferencePicker::cellCentre(std::int64_t index, QSizeF size) {
  const double column = static_cast<double>(index % 3), row = static_cast<double>(index / 3);
  // Keeps the outer dots one point inside the edge. At a width of 34 the first centre is 2.5 + 1 =
  // 3.5 and the step is (34 - 7) / 2 = 13.5, giving 3.5, 17 and 30.5.
  return {kDot / 2 + 1 + (size.width() - kDot - 2) / 2 * column, kDot / 2 + 1 + (size.height() - kDot - 2) / 2 * row};
}

std::int64_t WexoTransformReferencePicker::cellAt(QPointF point) const {
  for (std::int64_t i = 0; i < 9; ++i) {
    const QPointF c = cellCentre(i, size());
    // At 34 points the 14 point cells overlap by half a point, and the lower index wins: x = 10.25
    // is 6.75 from both 3.5 and 17 and goes to the left column.
    if (std::abs(point.x() - c.x()) <= kCell / 2 && std::abs(point.y() - c.y()) <= kCell / 2) return i;
  }
  return -1;
}

void WexoTransformReferencePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1.0 : 0.5);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(Qt::NoBrush);
  // The inset of 3.5 runs the frame through the centres of the outer dots, which are painted over
  // it afterwards.
  painter.drawRect(QRectF(3.5, 3.5, width() - 7, height() - 7));
  painter.setPen(Qt::NoPen);
  for (std::int64_t i = 0; i < 9; ++i) {
    const QPointF c = cellCentre(i, size());
    painter.setBrush(i == selected_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText));
    painter.drawRoundedRect(QRectF(c.x() - kDot / 2, c.y() - kDot / 2, kDot, kDot), 0.5, 0.5);
  }
}

void WexoTransformReferencePicker::mousePressEvent(QMouseEvent* event) {
  const std::int64_t cell = cellAt(event->position());
  if (cell >= 0) select(cell);
}

}  // namespace brenlow
