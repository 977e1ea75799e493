/*
 * Paints a slider model and passes left-button positions back to it; the value and the drag state
 * live in the model. The model may be shared with an owner, so changes made elsewhere arrive
 * through an observer, which resets the height and accessible text and schedules a repaint.
 * Pointer handlers do not repaint by themselves but rely on that notification.
 */
#include "Brenlow/controls/WexoSliderWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brenlow {

WexoSliderWidget::WexoSliderWidget(WexoSlider::Config config, QWidget* parent)
    : WexoSliderWidget(std::make_shared<WexoSlider>(std::move(config)), parent) {}

WexoSliderWidget::WexoSliderWidget(std::shared_ptr<WexoSlider> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName("Slider");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  observer_ = model_->add_observer([this] { show_model(); });
  show_model();
}

// A shared model can outlive this widget, and the observer captures this, so it must be taken off
// here.
WexoSliderWidget::~WexoSliderWidget() { model_->remove_observer(observer_); }

void WexoSliderWidget::show_model() {
  setFixedHeight(static_cast<int>(model_->geometry().height));
  setAccessibleDescription(QString::fromStdString(model_->accessibilityValue()));
  update();
}

QSize WexoSliderWidget::sizeHint() const { return {110, static_cast<int>(model_->geometry().height)}; }
QSize WexoSliderWidget::minimumSizeHint() const { return {12, static_cast<int>(model_->geometry().height)}; }

void WexoSliderWidget::paintEvent(QPaintEvent*) {
  const WexoSlider::Geometry g = model_->geometry();
  // Keeps the width handed to the model at 1 or more, even before the widget has a real size.
  const double w = width() <= 1 ? 1 : width();
  const double knob = model_->knobX(w);
  const QColor ink = palette().color(QPalette::WindowText);
  auto faded = [&](double opacity) {
    QColor c = ink;
    c.setAlphaF(static_cast<float>(opacity));
    return c;
  };
  auto capsule = [](QPainter& p, QRectF r) {
    // Half the shorter side makes the ends full semicircles whichever way the shape is longer.
    const double radius = std::min(r.width(), r.height()) / 2;
    p.drawRoundedRect(r, radius, radius);
  };

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  p.setPen(Qt::NoPen);
  const double t = g.track_thickness;
  p.setBrush(faded(0.22));
  capsule(p, QRectF(0, g.center_y - t / 2, w, t));
  // The filled part reaches the knob's centre but is never shorter than the track is thick, so it
  // keeps its round ends: with a thickness of 4 and the knob at 1 it is 4 wide.
  const double m = std::max(knob, t);
  p.setBrush(faded(0.45));
  capsule(p, QRectF(0, g.center_y - t / 2, m, t));

  const QRectF knob_rect(knob - g.knob_width / 2, g.center_y - g.knob_height / 2, g.knob_width, g.knob_height);
  p.setBrush(QColor(0, 0, 0, 64));
  // The knob's shadow is the same shape, half a pixel lower and half a pixel larger on each side,
  // so it must be drawn before the knob.
  capsule(p, knob_rect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(0, 0, 0, 46), 0.5));
  capsule(p, knob_rect);

  if (g.scale_line) {
    QPen dashes(faded(0.5), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths: with a pen of 2 this is 3 pixels drawn and 5 left open.
    dashes.setDashPattern({1.5, 2.5});
    dashes.setMiterLimit(10);
    p.setPen(dashes);
    p.drawLine(QPointF(0, g.scale_line_y), QPointF(w, g.scale_line_y));
  }
}

void WexoSliderWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // A press already counts as a drag step, so a click without movement reaches the model too.
  model_->dragChanged(event->position().x(), width());
}

void WexoSliderWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  model_->dragChanged(event->position().x(), width());
}

void WexoSliderWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  model_->endDrag();
}

void WexoSliderWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden widget may get no release event, so the model is told here that the drag is over.
  model_->endAppKitDragOnDisappear();
}

void WexoSliderWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Also runs when a parent is enabled or disabled, since Qt sends this event to the affected
  // children.
  if (event->type() == QEvent::EnabledChange) model_->set_enabled(isEnabled());
}

}  // namespace brenlow
