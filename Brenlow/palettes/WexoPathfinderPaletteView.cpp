/*
 * Draws the Pathfinder buttons itself and lets the operand counts of the active document decide
 * which of them can be clicked. A change in the manager or the info panel requests a deferred
 * refresh(), which moves the observer to the current document, asks the counts into face_ and has
 * apply_face() redraw the buttons and the hint. A click goes through run() to the window's roads,
 * whose completion callback refreshes again. Callbacks hold a weak reference to alive_, so one
 * that comes after the view has gone does nothing.
 */
#include "Brenlow/palettes/WexoPathfinderPaletteView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoPathfinderRoads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"

namespace brenlow {

namespace {

constexpr int kIconWidth = 22;
constexpr int kIconHeight = 18;

QLabel* section_header(const char* text) {
  // Made without a parent; the layout it is added to gives it one.
  auto* label = new QLabel(QString::fromUtf8(text));
  QFont font = label->font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

struct IconInk {
  QColor base, faint, outline;
};

// With an opaque text colour, the enabled inks have alpha 1, 0.3 and 0.75 for base, faint and
// outline. Disabled, the base and the outline drop to 0.55 and faint to 0.55 × 0.3 = 0.165.
IconInk ink(bool enabled, const QPalette& palette) {
  QColor primary = palette.color(QPalette::WindowText);
  QColor secondary = primary;
  secondary.setAlphaF(0.55);
  const QColor c = enabled ? primary : secondary;
  auto with = [](QColor colour, double alpha) {
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
  };
  return {c, with(c, 0.3), enabled ? with(primary, 0.75) : secondary};
}

// The cell of a button: its rounded frame with the icon centred.
QPixmap cell(const std::string& op, bool enabled, const QPalette& palette, double scale) {
  const int side = WexoPathfinderPaletteView::kCellSize;
  // The size is in device pixels, so 30 points at scale 2 make 60 pixels. Setting the ratio below
  // lets the painting code go on working in points.
  QPixmap pixmap(static_cast<int>(side * scale), static_cast<int>(side * scale));
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Comes on top of the paler ink, so a disabled base colour ends at 0.55 × 0.5 = 0.275.
  if (!enabled) p.setOpacity(0.5);
  p.setPen(QPen(palette.color(QPalette::Mid), 1));
  p.setBrush(palette.color(QPalette::Button));
  // The half-point inset keeps the one-point pen inside the pixmap: its line covers 0 to 1 and 29
  // to 30.
  p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 4, 4);
  // Centred at (30 − 22) / 2 = 4 across and (30 − 18) / 2 = 6 down.
  p.drawPixmap(QPointF((side - kIconWidth) / 2.0, (side - kIconHeight) / 2.0),
               WexoPathfinderPaletteView::icon(op, enabled, palette, scale));
  return pixmap;
}

}  // namespace

QPixmap WexoPathfinderPaletteView::icon(const std::string& op, bool enabled, const QPalette& palette, double scale) {
  QPixmap pixmap(static_cast<int>(kIconWidth * scale), static_cast<int>(kIconHeight * scale));
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const IconInk colours = ink(enabled, palette);
  QPainterPath a, b;
  // Two 13-point squares, a at the lower left and b at the upper right, overlapping in a 5 × 9
  // area. Their edges run from 0.5 to 21.5 and from 0.5 to 17.5, so a one-point outline just fits
  // the 22 × 18 icon.
  a.addRect(QRectF(0.5, 4.5, 13, 13));
  b.addRect(QRectF(8.5, 0.5, 13, 13));
  // Both squares as separate subpaths, not their union: the fill rule decides what happens to the
  // overlap, and stroking also draws the edges inside it.
  QPainterPath both = a;
  both.addPath(b);
  QPen outline(colours.outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  outline.setMiterLimit(10);
  QPen dashed = outline;
  // Dash lengths count in pen widths, here two points on and two off.
  dashed.setDashPattern({2, 2});
  auto fill = [&p](const QPainterPath& path, const QColor& colour, Qt::FillRule rule = Qt::WindingFill) {
    QPainterPath shape = path;
    shape.setFillRule(rule);
    p.fillPath(shape, colour);
  };
  auto stroke = [&p](const QPainterPath& path, const QPen& pen) {
    p.strokePath(path, pen);
  };
  const QPainterPath a_minus_b = a.subtracted(b);
  const QPainterPath b_minus_a = b.subtracted(a);
  const QPainterPath overlap = a.intersected(b);
  if (op == "unite") {
    fill(both, colours.base);
  } else if (op == "subtract") {
    fill(a_minus_b, colours.base);
    stroke(b, outline);
  } else if (op == "subtract_back") {
    fill(b_minus_a, colours.base);
    stroke(a, outline);
  } else if (op == "intersect") {
    fill(overlap, colours.base);
    stroke(a, outline);
    stroke(b, outline);
  } else if (op == "exclude") {
    // The overlap is covered twice, so the odd-even rule leaves it empty, where the winding rule
    // used for unite fills it.
    fill(both, colours.base, Qt::OddEvenFill);
    stroke(a, outline);
    stroke(b, outline);
  } else if (op == "divide") {
    fill(a_minus_b, colours.faint);
    fill(b_minus_a, colours.faint);
    fill(overlap, colours.base);
    stroke(a, outline);
    stroke(b, outline);
  } else if (op == "trim") {
    fill(a_minus_b, colours.faint);
    fill(b, colours.base);
  } else if (op == "merge") {
    fill(both, colours.faint);
    fill(overlap, colours.base);
    stroke(both, outline);
  } else if (op == "crop") {
    fill(overlap, colours.base);
    stroke(a, outline);
    stroke(b, dashed);
  } else {
    // An operation not listed above shows just the two outlines.
    stroke(both, outline);
  }
  return pixmap;
}

WexoPathfinderPaletteView::WexoPathfinderPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.pathfinder");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  // Five cells, the four gaps between them and the 8-point margins on both sides: 150 + 16 + 16 =
  // 182.
  setFixedWidth(5 * kCellSize + 4 * kGridSpacing + 16);
  auto add_row = [this, column](bool extended) {
    auto* row = new QHBoxLayout();
    row->setSpacing(kGridSpacing);
    for (const WexoPathfinderOp& op : WexoPathfinderOp::all()) {
      if (op.extended != extended) continue;
      auto* button = new QToolButton(this);
      button->setObjectName(QString::fromStdString("wexo.pathfinder." + op.op));
      button->setAccessibleName(QString::fromStdString(op.title));
      button->setFixedSize(kCellSize, kCellSize);
      button->setIconSize(QSize(kCellSize, kCellSize));
      button->setAutoRaise(true);
      // The pixmap from cell() already contains the frame, so the button must not draw its own.
      button->setStyleSheet("QToolButton { border: none; padding: 0; }");
      // Keeps keyboard focus where it was when a button is clicked.
      button->setFocusPolicy(Qt::NoFocus);
      // The handler keeps the key and looks the operation up at the click; if it is not found,
      // nothing runs.
      const std::string key = op.op;
      connect(button, &QToolButton::clicked, this, [this, key] {
        if (const WexoPathfinderOp* row_op = WexoPathfinderOp::find(key)) run(*row_op);
      });
      buttons_[op.op] = button;
      row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
  };
  column->addWidget(section_header("Shape Modes"));
  add_row(false);
  column->addSpacing(2);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setStyleSheet("color: rgba(128,128,128,0.45);");
  column->addWidget(divider);
  column->addSpacing(2);
  column->addWidget(section_header("Pathfinders"));
  add_row(true);
  hint_ = new QLabel(this);
  hint_->setObjectName("wexo.pathfinder.hint");
  hint_->setWordWrap(true);
  QFont small = hint_->font();
  small.setPixelSize(10);
  hint_->setFont(small);
  column->addWidget(hint_);
  column->addStretch(1);

  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  apply_face();
  refresh();
}

WexoPathfinderPaletteView::~WexoPathfinderPaletteView() {
  *alive_ = false;
  if (observed_info_) observed_info_->remove_observer(info_observer_);
  // manager_ is called only if it is still the existing manager; the comparison takes just its
  // address.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

QToolButton* WexoPathfinderPaletteView::button(const std::string& op) const {
  auto it = buttons_.find(op);
  return it == buttons_.end() ? nullptr : it->second;
}

void WexoPathfinderPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The icons depend on the widget's palette and pixel ratio, which can change once it sits in a
  // window, so showing it redraws them as well as asking the counts.
  refresh();
}

void WexoPathfinderPaletteView::observe_active_document() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  std::shared_ptr<SVGInfoPanelVM> info = doc ? doc->palettes().svg_info_panel_sui_vm() : nullptr;
  // The same panel, or none before and now, needs no change; going on would register a second
  // observer on it.
  if (info == observed_info_) return;
  // info_observer_ belongs to the old panel, so it is removed there before both are overwritten.
  if (observed_info_) observed_info_->remove_observer(info_observer_);
  observed_info_ = info;
  if (!info) return;
  std::weak_ptr<bool> alive = alive_;
  // Told before the selection changes: ask after it did.
  info_observer_ = info->add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
}

void WexoPathfinderPaletteView::refresh() {
  // A request still waiting would only repeat what is done here.
  refresh_soon_.cancel();
  observe_active_document();
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  // Another window's counts start from zero.
  if (doc != shown_doc_.lock()) face_.counts = {};
  // Held weakly, so the palette does not keep a closed window's session alive.
  shown_doc_ = doc;
  face_.has_document = doc != nullptr;
  if (!doc) {
    face_.counts = {};
  } else if (std::optional<WexoPathfinderOperandCounts> counts = doc->roads().pathfinder_roads().askOperands()) {
    face_.counts = *counts;
    doc->roads().pathfinder_roads().storeOperands(*counts);
  } else {
    // No engine: the window's own counts stay as they are.
    face_.counts = {};
  }
  apply_face();
}

void WexoPathfinderPaletteView::apply_face() {
  setEnabled(face_.has_document);
  // At least two pixels per point on a plain display: ratio 1 draws at 2, while 1.5 stays 1.5.
  const double scale = devicePixelRatioF() > 1 ? devicePixelRatioF() : 2.0;
  for (const WexoPathfinderOp& op : WexoPathfinderOp::all()) {
    // at() throws for a missing key. Each operation has a button because the two add_row() calls
    // cover both values of extended.
    QToolButton* b = buttons_.at(op.op);
    const bool on = face_.enabled(op);
    QIcon icon;
    // Both states are supplied, so Qt does not derive its own greyed version from the normal
    // pixmap.
    icon.addPixmap(cell(op.op, true, palette(), scale), QIcon::Normal);
    icon.addPixmap(cell(op.op, false, palette(), scale), QIcon::Disabled);
    b->setIcon(icon);
    b->setEnabled(on);
    b->setToolTip(QString::fromStdString(face_.help(op)));
  }
  // In the frame's colours, which the palette takes once it sits in it.
  QPalette grey = palette();
  QColor secondary = grey.color(QPalette::WindowText);
  secondary.setAlphaF(0.6);
  grey.setColor(QPalette::WindowText, secondary);
  hint_->setPalette(grey);
  hint_->setText(QString::fromStdString(face_.hint()));
}

void WexoPathfinderPaletteView::run(const WexoPathfinderOp& op) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc) return;
  std::weak_ptr<bool> alive = alive_;
  // Runs when the road reports back: tick_ goes up then, and the counts are asked again because
  // the operation may have changed the shapes.
  auto done = [this, alive] {
    if (!alive.lock()) return;
    ++tick_;
    refresh();
  };
  if (op.extended) {
    doc->roads().pathfinder_roads().run_pathfinder_ex(op.op, done);
  } else {
    doc->roads().pathfinder_roads().run_pathfinder(op.op, done);
  }
}

}  // namespace brenlow
