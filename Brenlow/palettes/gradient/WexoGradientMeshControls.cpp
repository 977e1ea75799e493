/*
 * Shows a mesh gradient's size in two steppers and its corner colours in a grid of clickable
 * cells. Data comes in through show(), which rebuilds the grid; edits go out through onSizeStepped
 * and onCornerClicked. Stepping a size does not change the grid here: the host has to call show()
 * with the new mesh. Signals are blocked while show() sets the steppers, so host updates are not
 * reported back as edits.
 */
#include "Brenlow/palettes/gradient/WexoGradientMeshControls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

// One corner: its colour in a rounded rectangle, outlined faintly.
class MeshCornerCell : public QAbstractButton {
 public:
  MeshCornerCell(const std::string& hex, QWidget* parent) : QAbstractButton(parent) {
    const WexoRgb rgb = rgbFromHex(hex);
    colour_ = QColor::fromRgbF(rgb.r, rgb.g, rgb.b);
    setFixedSize(26, 22);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString::fromStdString(hex));
  }
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 0.25 inset is half the 0.5 pen width, so the outline stays inside the widget and is not
    // cut off.
    shape.addRoundedRect(QRectF(0.25, 0.25, width() - 0.5, height() - 0.5), 3, 3);
    p.fillPath(shape, colour_);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.35);
    p.setPen(QPen(line, 0.5));
    p.drawPath(shape);
  }

 private:
  QColor colour_;
};

QSpinBox* stepper(const QString& prefix, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setPrefix(prefix);
  box->setRange(1, WexoGradientMeshControls::kStepperMax);
  QFont font = box->font();
  font.setPointSizeF(11);
  box->setFont(font);
  return box;
}

}  // namespace

WexoGradientMeshControls::WexoGradientMeshControls(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* steppers = new QHBoxLayout();
  steppers->setSpacing(10);
  rows_ = stepper("Rows ", this);
  cols_ = stepper("Cols ", this);
  rows_->setObjectName("wexo.gradient.mesh.rows");
  cols_->setObjectName("wexo.gradient.mesh.cols");
  steppers->addWidget(rows_);
  steppers->addWidget(cols_);
  steppers->addStretch(1);
  column->addLayout(steppers);

  auto* scroll = strip_ = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  grid_ = new QWidget(scroll);
  gridRows_ = new QVBoxLayout(grid_);
  gridRows_->setContentsMargins(0, 0, 0, 0);
  gridRows_->setSpacing(4);
  gridRows_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll->setWidget(grid_);
  column->addWidget(scroll);

  // Either stepper reports both values, so the host gets the whole size each time. It also fires
  // for each value change while typing or stepping.
  auto stepped = [this] {
    if (onSizeStepped) onSizeStepped(rows_->value(), cols_->value());
  };
  connect(rows_, &QSpinBox::valueChanged, this, stepped);
  connect(cols_, &QSpinBox::valueChanged, this, stepped);
}

// Replaces all that is displayed; it does not make the widget visible.
void WexoGradientMeshControls::show(int rows, int cols, const std::vector<std::vector<std::string>>& colors) {
  {
    // setMaximum() can change the value as well as setValue(), so both are covered by the
    // blockers, which end with this scope.
    const QSignalBlocker quietRows(rows_), quietCols(cols_);
    // A mesh larger than the usual limit raises the maximum to fit, since setValue() would
    // otherwise clamp it. A later, smaller mesh brings the limit back to kStepperMax.
    rows_->setMaximum(std::max(kStepperMax, rows));
    cols_->setMaximum(std::max(kStepperMax, cols));
    rows_->setValue(rows);
    cols_->setValue(cols);
  }
  // takeAt() gives up ownership, and deleting a layout does not delete its widgets, so cells,
  // their items and the row go one by one. For a row, the item is the layout itself, so deleting
  // it ends the row.
  while (QLayoutItem* item = gridRows_->takeAt(0)) {
    if (QLayout* row = item->layout()) {
      while (QLayoutItem* cellItem = row->takeAt(0)) {
        delete cellItem->widget();
        delete cellItem;
      }
    }
    delete item;
  }
  cells_.clear();
  // The first row sets the width for all: shorter rows are filled with black and longer ones cut.
  // Rows of 3 and 1 colours give a second row of its one colour and two black cells; an empty
  // first row gives no cells.
  const std::size_t width = colors.empty() ? 0 : colors.front().size();
  for (std::size_t r = 0; r < colors.size() && width > 0; ++r) {
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    row->setAlignment(Qt::AlignHCenter);
    std::vector<QAbstractButton*> line;
    for (std::size_t c = 0; c < width; ++c) {
      auto* cell = new MeshCornerCell(c < colors[r].size() ? colors[r][c] : std::string("#000000"), grid_);
      // Captured by value, so each cell reports its own zero-based row and column.
      const int rr = static_cast<int>(r), cc = static_cast<int>(c);
      cell->setObjectName(QString("wexo.gradient.mesh.corner.%1.%2").arg(rr).arg(cc));
      connect(cell, &QAbstractButton::clicked, this, [this, rr, cc] {
        if (onCornerClicked) onCornerClicked(rr, cc);
      });
      row->addWidget(cell);
      line.push_back(cell);
    }
    gridRows_->addLayout(row);
    cells_.push_back(std::move(line));
  }
  grid_->adjustSize();
  // As high as the grid: the strip never grows vertically.
  strip_->setFixedHeight(grid_->sizeHint().height());
}

// Null outside the grid. The grid owns the cells, and the next show() deletes them, so do not keep
// the pointer beyond that.
QAbstractButton* WexoGradientMeshControls::cell(int row, int col) const {
  if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size())) return nullptr;
  const auto& line = cells_[static_cast<std::size_t>(row)];
  return col < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col)] : nullptr;
}

}  // namespace brenlow
