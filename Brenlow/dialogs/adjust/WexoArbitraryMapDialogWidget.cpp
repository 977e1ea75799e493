/*
 * Lets the user draw a tone map by hand: a panel painted in code, a square editor that follows the
 * pointer, and a footer with buttons for loading, saving, resetting and smoothing. All of them
 * work on one WexoArbitraryMapDialog model, which the dialog widget shares ownership of while the
 * panel and the editor view hold plain references. A pointer event goes through the view to its
 * editor_ helper, whose callbacks change the model, and the changed callback then runs refresh()
 * to repaint. Painting is done in design points under a scaled painter, so pointer positions are
 * divided by the scale on the way in.
 */
#include "Brenlow/dialogs/adjust/WexoArbitraryMapDialogWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/adjustments/arbitrary_map_operations.h"

namespace brenlow {

namespace {

// The dialog's dark tones; none follows the system appearance.
namespace ArbitraryMapColors {
QColor grey(double level) { return QColor::fromRgbF(level, level, level); }
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
// Each tone is built on first use and then returned by reference, so repeated paints do not build
// it again.
const QColor& windowBackground() { static const QColor c = grey(0.30); return c; }
const QColor& panelFill() { static const QColor c = grey(0.25); return c; }
const QColor& field() { static const QColor c = grey(0.22); return c; }
const QColor& hairline() { static const QColor c = white(0.16); return c; }
const QColor& plotFrame() { static const QColor c = white(0.48); return c; }
const QColor& primaryText() { static const QColor c = white(0.88); return c; }
const QColor& secondaryText() { static const QColor c = white(0.68); return c; }
}  // namespace ArbitraryMapColors

namespace C = ArbitraryMapColors;

// Design geometry of the scaled content, in points.
constexpr double kContentWidth = 590, kContentHeight = 600;
// Covers x from 35 to 555 and y from 24 to 584. The content starts at 53, which leaves 18 points
// of margin, and the rule beside the channel popup keeps the same 18 on the right.
constexpr QRectF kPanel{35, 24, 520, 560};
constexpr double kInnerX = 53, kReadoutY = 42, kChannelY = 80, kEditorRowY = 124;
constexpr double kToolWidth = 104, kToolHeight = 378;
// Works out to 53 + 104 + 10 = 167 for the vertical gradient and 167 + 20 + 10 = 197 for the
// editor, 20 being the width of the gradient bar drawn in paintEvent.
constexpr double kAxisX = kInnerX + kToolWidth + 10, kMapX = kAxisX + 20 + 10;
// Comes to 124 + 378 + 16 = 518. The message box is 40 high and so ends at 558, inside the panel's
// lower edge at 584.
constexpr double kValidationY = kEditorRowY + kToolHeight + 16;

// Converts design points to whole widget pixels for child widgets, whose geometry takes integers.
// Painted parts use the painter's scale instead, so the two can differ by a fraction of a pixel.
int scaled(double v) { return static_cast<int>(std::lround(v * WexoArbitraryMapDialogWidget::kScale)); }

// Sets the size in pixels and not in typographic points, so that text grows with the painter's
// scale like the shapes around it and does not depend on the screen's resolution setting.
QFont design_font(double size, bool semibold = false) {
  QFont font;
  font.setPixelSize(static_cast<int>(std::lround(size)));
  if (semibold) font.setWeight(QFont::DemiBold);
  return font;
}

// Draws a 16-point label, a 6-point gap and a 46-point box, 68 in all; the caller uses that 68 to
// place the second readout. An absent value leaves the box empty, so it cannot be mistaken for
// level 0.
void draw_readout_box(QPainter& p, double x, double y, const char* label, const std::optional<std::int64_t>& value) {
  p.setFont(design_font(13));
  p.setPen(C::secondaryText());
  const QRectF labelRect(x, y, 16, 22);
  p.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter, label);
  const QRectF box(x + 22, y, 46, 22);
  p.fillRect(box, C::field());
  p.setPen(QPen(C::hairline(), 1));
  p.drawRect(box);
  p.setPen(C::primaryText());
  QFont digits = design_font(13);
  digits.setStyleHint(QFont::Monospace);
  digits.setFamily("monospace");
  p.setFont(digits);
  p.drawText(box.adjusted(6, 3, -6, -3), Qt::AlignRight | Qt::AlignVCenter,
             value ? QString::number(*value) : QString());
}

// Saves and restores the painter because it moves the origin and changes pen and brush, which
// would otherwise shift everything painted after it. The 40-point size is repeated in the panel's
// tooltip test, so change both together.
void draw_pencil_icon(QPainter& p, double x, double y) {
  const double w = 40, h = 40;
  p.save();
  p.translate(x, y);
  QPainterPath frame;
  // The half-point inset puts the centre of the 1-point outline inside the square, so the whole
  // line stays within the 40 points.
  frame.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
  p.fillPath(frame, C::white(0.05));
  p.setPen(QPen(C::white(0.22), 1));
  p.drawPath(frame);
  p.setPen(Qt::NoPen);
  p.setBrush(C::white(0.78));
  const QPointF body[] = {{11, h - 10}, {16, h - 5}, {w - 4, 17}, {w - 9, 12}};
  p.drawPolygon(body, 4);
  p.setBrush(C::white(0.86));
  // Begins with the last two corners of the body, (31, 12) and (36, 17), so that the tip joins it
  // without a gap.
  const QPointF tip[] = {{w - 9, 12}, {w - 4, 17}, {w - 1, 9}};
  p.drawPolygon(tip, 3);
  p.restore();
}

// The vertical bar runs from white at the top to black at the bottom because levels rise upwards
// in the editor; the horizontal one runs from black on the left to white on the right.
void draw_axis(QPainter& p, const QRectF& r, bool vertical) {
  QLinearGradient g = vertical ? QLinearGradient(r.topLeft(), r.bottomLeft()) : QLinearGradient(r.topLeft(), r.topRight());
  g.setColorAt(0, vertical ? Qt::white : Qt::black);
  g.setColorAt(1, vertical ? Qt::black : Qt::white);
  p.fillRect(r, g);
  p.setPen(QPen(C::hairline(), 1));
  // Without an empty brush, drawRect could fill the bar and cover the gradient.
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

// The panel's drawn parts; its controls are child widgets.
class ArbitraryMapPanel : public QWidget {
 public:
  // Keeps a reference to the model, so the panel may paint only while the dialog widget or another
  // owner holds it. The fixed size matters because the child controls are placed at absolute
  // positions and not by a layout.
  ArbitraryMapPanel(WexoArbitraryMapDialog& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setFixedSize(scaled(kContentWidth), scaled(kContentHeight));
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      // The pencil is only painted and has no widget of its own to carry a tooltip. Its square is
      // therefore rebuilt here in widget pixels, the units of help->pos(), by scaling the design
      // position.
      const QRectF icon(kInnerX * WexoArbitraryMapDialogWidget::kScale, kEditorRowY * WexoArbitraryMapDialogWidget::kScale,
                        40 * WexoArbitraryMapDialogWidget::kScale, 40 * WexoArbitraryMapDialogWidget::kScale);
      if (icon.contains(help->pos()))
        QToolTip::showText(help->globalPos(), tr("Pencil: drag to draw the map, \u21e7 for a straight line from the last point"), this);
      else
        QToolTip::hideText();
      // Reports the event as handled in both cases, so QWidget's own tooltip handling does not
      // follow.
      return true;
    }
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Filled before the scale is set, because rect() is in widget pixels while everything after it
    // is in design points.
    p.fillRect(rect(), C::windowBackground());
    p.scale(WexoArbitraryMapDialogWidget::kScale, WexoArbitraryMapDialogWidget::kScale);
    p.fillRect(kPanel, C::panelFill());
    p.setPen(QPen(C::hairline(), 1));
    p.drawRect(kPanel);
    const WexoArbitraryMapConfiguration& c = dialog_.current();
    draw_readout_box(p, kInnerX, kReadoutY, "X:", c.xLevel);
    draw_readout_box(p, kInnerX + 68 + 22, kReadoutY, "Y:", c.yLevel);
    p.setFont(design_font(20, true));
    p.setPen(C::primaryText());
    p.drawText(QRectF(kInnerX, kChannelY, 90, 28), Qt::AlignLeft | Qt::AlignVCenter, tr("Channel:"));
    // Adds the label, a gap, the popup and another gap: 53 + 90 + 10 + 172 + 10 = 335. The rule
    // then runs 202 points to x = 537. The label and popup widths are repeated where channel_ is
    // placed.
    const double ruleX = kInnerX + 90 + 10 + 172 + 10;
    p.fillRect(QRectF(ruleX, kChannelY + 13.5, kPanel.right() - 18 - ruleX, 1), C::hairline());
    draw_pencil_icon(p, kInnerX, kEditorRowY);
    p.setFont(design_font(16, true));
    p.setPen(C::secondaryText());
    p.drawText(QRectF(kInnerX, kEditorRowY + kToolHeight - 22, kToolWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Output:"));
    // The offset of 7 and the length of 312 are written out here, while the editor takes its
    // square from kInset and squareSide(). If either of those changes, these numbers must follow
    // or the gradients no longer line up with the plot.
    draw_axis(p, QRectF(kAxisX, kEditorRowY + 7, 20, 312), true);
    const double axisY = kEditorRowY + WexoArbitraryMapEditorView::kDesignSide + 8;
    draw_axis(p, QRectF(kMapX + 7, axisY, 312, 20), false);
    p.setFont(design_font(16, true));
    p.setPen(C::secondaryText());
    p.drawText(QRectF(kMapX + 7, axisY + 28, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, tr("Input:"));
    // The message is read from the model on each paint, so it appears or disappears with the next
    // refresh() and needs no state here.
    if (const auto& message = dialog_.validationMessage()) {
      p.setFont(design_font(15));
      p.setPen(QColor::fromRgbF(1, 0.23, 0.19, 0.9));
      p.drawText(QRectF(kInnerX, kValidationY, 484, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                 QString::fromStdString(*message));
    }
  }

 private:
  WexoArbitraryMapDialog& dialog_;
};

}  // namespace

// ---- The editor ----

WexoArbitraryMapEditorView::WexoArbitraryMapEditorView(WexoArbitraryMapDialog& dialog, std::function<void()> changed,
                                                       QWidget* parent)
    : QWidget(parent),
      dialog_(dialog),
      changed_(std::move(changed)),
      editor_({[this](std::optional<ArbitraryMapPoint> point) {
                 // The levels go into the model first and the repaint is requested second, so the
                 // readouts show the new position. An empty optional is passed on as it is.
                 dialog_.updateLevels(point);
                 if (changed_) changed_();
               },
               [this](ArbitraryMapCanvasPoint from, ArbitraryMapCanvasPoint to) { dialog_.drawCanvasLine(from, to); },
               [this] { return dialog_.current().previousCanvasPoint; },
               [this](bool active) {
                 if (active)
                   setCursor(Qt::CrossCursor);
                 else
                   unsetCursor();
               }}) {
  // Without tracking, Qt sends move events only while a button is held, and hoverChanged() would
  // get no positions between drags.
  setMouseTracking(true);
  setAccessibleName("Arbitrary map curve");
}

// Uses the width alone, so the view has to be kept square. A width of 0 counts as 1, which keeps
// the scale above zero for the mouse handlers that divide by it.
double WexoArbitraryMapEditorView::designScale() const { return std::max(width(), 1) / kDesignSide; }

// Repaints the whole plot from the model, back to front: ground, grid, ticks, map, markers and
// frame. Nothing is cached, so update() is enough after any change.
void WexoArbitraryMapEditorView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.scale(designScale(), designScale());
  const double side = kDesignSide;
  const double s = WexoArbitraryMapEditor::squareSide(side, side);
  const double minX = WexoArbitraryMapEditor::kInset, minY = minX, maxX = minX + s, maxY = minY + s;
  p.fillRect(QRectF(minX, minY, s, s), C::field());
  QPainterPath grid;
  // Eleven lines each way, a tenth of the side apart; the first and the last fall on the edges of
  // the square.
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0 * s;
    grid.moveTo(minX + t, minY);
    grid.lineTo(minX + t, maxY);
    grid.moveTo(minX, minY + t);
    grid.lineTo(maxX, minY + t);
  }
  p.strokePath(grid, QPen(QColor::fromRgbF(0, 0, 0, 0.26), 1));
  QPainterPath ticks;
  for (const ArbitraryMapRulerTick& tick : arbitraryMapRulerTicks()) {
    // Levels 0 to 255 span the full side. Level 51 is 51 / 255 = 0.2 of the side, measured from
    // the left for x but up from the bottom for y, since widget coordinates grow downwards.
    const double y = maxY - tick.level / 255.0 * s, x = minX + tick.level / 255.0 * s;
    const double t = static_cast<double>(tick.length);
    ticks.moveTo(minX - 2 - t, y);
    ticks.lineTo(minX - 2, y);
    ticks.moveTo(maxX + 2, y);
    ticks.lineTo(maxX + 2 + t, y);
    ticks.moveTo(x, minY - 2 - t);
    ticks.lineTo(x, minY - 2);
    ticks.moveTo(x, maxY + 2);
    ticks.lineTo(x, maxY + 2 + t);
  }
  p.strokePath(ticks, QPen(C::white(0.36), 1));
  QPainterPath dots;
  // One dot is as wide as 1/256 of the side but at least 1 point, so the map stays visible in a
  // small square. A side of 312 would give about 1.22.
  const double d = std::max(s / 256.0, 1.0);
  // Canvas points already count y downwards from the top, so y is added to minY here, whereas the
  // ticks and markers subtract a level from maxY. Half of d is taken off to centre the dot on its
  // point.
  for (const ArbitraryMapCanvasPoint& point : arbitraryMapCanvasPoints(dialog_.selectedMap()))
    dots.addRect(minX + point.x / 255.0 * s - d / 2, minY + point.y / 255.0 * s - d / 2, d, d);
  p.fillPath(dots, C::white(0.92));
  const WexoArbitraryMapConfiguration& c = dialog_.current();
  // Drawn only when both levels are present. The marks lie 2 to 7 points outside the square, so
  // they never cover the map.
  if (c.xLevel && c.yLevel) {
    QPainterPath markers;
    const double x = minX + *c.xLevel / 255.0 * s, y = maxY - *c.yLevel / 255.0 * s;
    markers.moveTo(x, minY - 7);
    markers.lineTo(x, minY - 2);
    markers.moveTo(x, maxY + 2);
    markers.lineTo(x, maxY + 7);
    markers.moveTo(minX - 7, y);
    markers.lineTo(minX - 2, y);
    markers.moveTo(maxX + 2, y);
    markers.lineTo(maxX + 7, y);
    p.strokePath(markers, QPen(C::white(0.48), 1));
  }
  p.setPen(QPen(C::plotFrame(), 1));
  p.setBrush(Qt::NoBrush);
  // The frame sits 1 point outside the square, which leaves the dots at levels 0 and 255
  // uncovered.
  p.drawRect(QRectF(minX - 1, minY - 1, s + 2, s + 2));
}

// Converts the position to design points, so the editor always sees a square of the same size
// whatever the widget's scale. The line callback changes the model without asking for a repaint,
// so changed_ is called here once the drag step is done.
void WexoArbitraryMapEditorView::sample(QMouseEvent* event) {
  const double k = designScale();
  editor_.dragChanged(event->position().x() / k, event->position().y() / k, kDesignSide, kDesignSide,
                      event->modifiers().testFlag(Qt::ShiftModifier));
  if (changed_) changed_();
}

// The press is sampled as well, so a click without any movement already counts as a drag step.
void WexoArbitraryMapEditorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  sample(event);
}

void WexoArbitraryMapEditorView::mouseMoveEvent(QMouseEvent* event) {
  // Either drags or hovers, never both for one event; sample() has the editor handle the position
  // during a drag.
  if (dragging_) return sample(event);
  const double k = designScale();
  editor_.hoverChanged(event->position().x() / k, event->position().y() / k, kDesignSide, kDesignSide);
}

// Ends only a drag that began here with the left button; letting go of another button meanwhile
// leaves it running.
void WexoArbitraryMapEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  editor_.dragEnded();
}

void WexoArbitraryMapEditorView::leaveEvent(QEvent*) {
  // The pointer may leave the view in the middle of a drag, and since Qt keeps sending the moves
  // to the pressed widget, hover state is left alone until the drag is over.
  if (!dragging_) editor_.hoverEnded();
}

// ---- The dialog ----

WexoArbitraryMapDialogWidget::WexoArbitraryMapDialogWidget(std::shared_ptr<WexoArbitraryMapDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The callbacks below capture this plain pointer. It stays valid while model_ holds the model,
  // so model_ must not be replaced during the widget's life.
  WexoArbitraryMapDialog* m = model_.get();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The dark ground of the scaled content reaches both window edges.
  auto* ground = new QWidget(this);
  // A plain child widget does not paint its own background, so without this the palette colour set
  // below would not show.
  ground->setAutoFillBackground(true);
  QPalette dark = ground->palette();
  dark.setColor(QPalette::Window, C::windowBackground());
  ground->setPalette(dark);
  auto* centred = new QHBoxLayout(ground);
  centred->setContentsMargins(0, 0, 0, 0);
  panel_ = new ArbitraryMapPanel(*m, ground);
  centred->addWidget(panel_, 0, Qt::AlignHCenter);
  column->addWidget(ground);
  channel_ = new QComboBox(panel_);
  for (const std::string& title : m->channelTitles()) channel_->addItem(tr(title.c_str()));
  // Placed by hand over the gap the panel leaves between its label and its rule. The height is 22
  // real pixels and is not scaled.
  channel_->setGeometry(scaled(kInnerX + 100), scaled(kChannelY) + 1, scaled(172), 22);
  channel_->setAccessibleName("Channel");
  // activated reports only the user's choices. refresh() sets the index from code, and with
  // currentIndexChanged that would come back here and select the band again.
  connect(channel_, &QComboBox::activated, this, [this, m](int index) {
    m->selectBandIndex(index);
    refresh();
  });
  // refresh() uses channel_, panel_ and editor_ without checks, so all three must exist before the
  // callback or the call at the end of the constructor can run.
  editor_ = new WexoArbitraryMapEditorView(*m, [this] { refresh(); }, panel_);
  editor_->setGeometry(scaled(kMapX), scaled(kEditorRowY), scaled(WexoArbitraryMapEditorView::kDesignSide),
                       scaled(WexoArbitraryMapEditorView::kDesignSide));

  auto* extra = new QWidget(this);
  auto* buttons = new QHBoxLayout(extra);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  const std::vector<std::string>& titles = WexoArbitraryMapDialog::footerButtons();
  // Matched to the footer titles by position: load, save, reset, smooth. The loop below does not
  // check the length of this array, so a title that is added or moved needs the same change here.
  const std::function<void()> actions[] = {[this] { load(); }, [this] { save(); },
                                           [this, m] {
                                             m->resetSelectedBand();
                                             refresh();
                                           },
                                           [this, m] {
                                             m->smoothSelectedBand();
                                             refresh();
                                           }};
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto* button = new QPushButton(tr(titles[i].c_str()), extra);
    dialogButtonStyle(button, 52);
    connect(button, &QPushButton::clicked, this, actions[i]);
    buttons->addWidget(button);
  }
  WexoAdjustDialogFooter::Config config;
  config.previewEnabled = {[m] { return m->previewEnabled(); },
                           [this, m](bool on) {
                             m->setPreviewEnabled(on);
                             refresh();
                           }};
  config.onOK = [m] { m->apply(); };
  // One callback serves both meanings and leaves the choice to the model. The refresh shows the
  // map as it stands afterwards, in case the dialog stays open.
  config.onCancelOrReset = [this, m] {
    m->cancelOrReset();
    refresh();
  };
  footer_ = new WexoAdjustDialogFooterWidget(config, extra, this);
  footer_->setContentsMargins(16, 12, 16, 12);
  column->addWidget(footer_);
  // Both sides have to hear of the key: the model, which decides between cancel and reset, and the
  // footer. The tracker is created after footer_ because its callback uses it.
  new WexoOptionKeyTracker(this, [this, m](bool held) {
    m->setOptionHeld(held);
    footer_->setOptionHeld(held);
  });
  refresh();
}

// Copies the selected band into the popup and schedules repaints; the panel and the editor read
// the rest from the model as they paint. The footer is not updated here.
void WexoArbitraryMapDialogWidget::refresh() {
  channel_->setCurrentIndex(static_cast<int>(model_->selectedBandIndex()));
  panel_->update();
  editor_->update();
}

void WexoArbitraryMapDialogWidget::load() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Load Arbitrary Map"), QString(),
                                                    tr("Arbitrary maps (*.amp);;All files (*)"));
  // A cancelled file dialog gives an empty path, and the map and any message then stay as they
  // were.
  if (path.isEmpty()) return;
  model_->loadMapFile(path.toStdString());
  refresh();
}

void WexoArbitraryMapDialogWidget::save() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Save Arbitrary Map"), "Arbitrary Map.amp",
                                                    tr("Arbitrary maps (*.amp);;All files (*)"));
  if (path.isEmpty()) return;
  model_->saveMapFile(path.toStdString());
  // Saving is followed by a refresh too, so a validation message left by the model becomes
  // visible.
  refresh();
}

}  // namespace brenlow
