/*
 * Draws the vector face of the palette and turns its clicks into calls on the model. The two
 * buttons set the active paint on the info-panel model, and a swatch cell passes its own string to
 * WexoColorsFace::applySwatch. The way back is the model's observer, which asks for a deferred
 * refresh that reads the active paint again and checks the matching button. That observer is added
 * once the buttons exist and is removed in the destructor.
 */
#include "Brenlow/palettes/WexoColorsPaletteView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/windowing/painted_frame.h"

namespace brenlow {

namespace {

constexpr int kCell = 22;

class SwatchCell : public QAbstractButton {
 public:
  // The body reads the member, not the parameter, because the parameter has already been moved
  // from. The same string serves as tooltip, object name suffix and colour.
  SwatchCell(std::string swatch, QWidget* parent) : QAbstractButton(parent), swatch_(std::move(swatch)) {
    setFixedSize(kCell, kCell);
    setToolTip(QString::fromStdString(swatch_));
    setObjectName(QString::fromStdString("wexo.colors.swatch." + swatch_));
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    frame_.paint(*this, {}, [this](QPainter& painter) { draw(painter); });
  }

 private:
  void draw(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the width of the 0.5 outline drawn below, so the outline runs from 0 to 22
    // and is not cut off at the edge of the cell.
    const QRectF box(0.25, 0.25, kCell - 0.5, kCell - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    if (swatch_ == "none") {
      painter.fillPath(shape, Qt::white);
      QPen red(QColor(255, 0, 0), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
      red.setMiterLimit(10);
      painter.setPen(red);
      // These end points are fixed numbers that suit a 22 pixel cell; they do not follow kCell.
      painter.drawLine(QPointF(20, 0), QPointF(0, 20));
    } else {
      const WexoDisplayColor c = colorFromHex(swatch_);
      painter.fillPath(shape, QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                                               static_cast<float>(c.b), static_cast<float>(c.a)));
    }
    // The outline takes the palette's text colour, so a swatch close to the background still shows
    // an edge in both light and dark palettes.
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.35f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }

  std::string swatch_;
  WexoPaintedFrame frame_;
};

}  // namespace

WexoColorsPaletteView::WexoColorsPaletteView(std::shared_ptr<SVGInfoPanelVM> vm, QWidget* parent)
    : QWidget(parent), face_(std::move(vm)) {
  setObjectName("wexo.colors.vector");
  setFixedWidth(180);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* title = new QLabel("Color", this);
  QFont font = title->font();
  font.setPointSizeF(11);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);

  auto* switcher = new QHBoxLayout();
  switcher->setSpacing(0);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  fill_ = new QPushButton("Fill", this);
  stroke_ = new QPushButton("Stroke", this);
  fill_->setObjectName("wexo.colors.fill");
  stroke_->setObjectName("wexo.colors.stroke");
  for (QPushButton* button : {fill_, stroke_}) {
    button->setCheckable(true);
    group->addButton(button);
    switcher->addWidget(button, 1);
  }
  column->addLayout(switcher);
  QObject::connect(fill_, &QPushButton::clicked, this,
                   [this] { face_.vm().set_active_paint(SVGPanelEnumColorType::fill); });
  QObject::connect(stroke_, &QPushButton::clicked, this,
                   [this] { face_.vm().set_active_paint(SVGPanelEnumColorType::stroke); });

  auto* grid = new QGridLayout();
  grid->setSpacing(4);
  const std::vector<std::string>& swatches = WexoColorsFace::swatches();
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    auto* cell = new SwatchCell(swatches[i], this);
    // The click handler keeps its own copy of the string. The grid place comes from the index:
    // with five columns, index 7 would go to row 1, column 2.
    const std::string swatch = swatches[i];
    QObject::connect(cell, &QAbstractButton::clicked, this, [this, swatch] { face_.applySwatch(swatch); });
    grid->addWidget(cell, static_cast<int>(i) / WexoColorsFace::kColumns, static_cast<int>(i) % WexoColorsFace::kColumns);
    cells_.push_back(cell);
  }
  auto* centred = new QHBoxLayout();
  centred->addStretch(1);
  centred->addLayout(grid);
  centred->addStretch(1);
  column->addLayout(centred);

  std::weak_ptr<bool> alive = alive_;
  // The model is shared and can outlive this widget, so the id is kept for the destructor to
  // remove the observer.
  vm_observer_ = face_.vm().add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoColorsPaletteView::~WexoColorsPaletteView() {
  *alive_ = false;
  face_.vm().remove_observer(vm_observer_);
}

void WexoColorsPaletteView::refresh() {
  refresh_soon_.cancel();
  const bool stroke = face_.vm().active_paint() == SVGPanelEnumColorType::stroke;
  // In an exclusive group Qt ignores unchecking the checked button. When stroke becomes active the
  // first call therefore does nothing, and checking stroke_ is what releases fill_.
  fill_->setChecked(!stroke);
  stroke_->setChecked(stroke);
}

}  // namespace brenlow
