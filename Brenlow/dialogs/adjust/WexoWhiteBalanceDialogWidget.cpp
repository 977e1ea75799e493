/*
 * Sets a colour shift either by a puck on a hue wheel, drawn over a small vectorscope, or by hue
 * and strength rows. Both ways write to the model; sync() then copies the model back to the
 * controls, with syncing_ set so that their signals do not write to it again. The scope follows
 * later: each such change restarts a timer, and refreshScope() samples the composite when it runs
 * out. The wheel works in unit coordinates, x to the right and y up, with length 1 at the rim.
 */
#include "Brenlow/dialogs/adjust/WexoWhiteBalanceDialogWidget.h"

#include <QCheckBox>
#include <QConicalGradient>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "Brenlow/views/panel_drawing.h"

namespace brenlow {

namespace {

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Copies into an image that owns its memory, so the result outlives the surface. The format makes
// Qt read each value as premultiplied ARGB.
QImage surface_image(const PanelSurface& surface) {
  QImage image(surface.pixel_width(), surface.pixel_height(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < surface.pixel_height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < surface.pixel_width(); ++x) row[x] = surface.pixel(x, y);
  }
  return image;
}

// Returns the slider and hands the spin box back through box. Both get the range 0 to most, so
// each can show what the other holds.
QSlider* slider_row(QVBoxLayout* column, QWidget* parent, const char* title, int most, QSpinBox** box,
                    const char* name) {
  auto* row = new QHBoxLayout();
  auto* label = new QLabel(title, parent);
  label->setFixedWidth(104);
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, most);
  slider->setObjectName(name);
  *box = new QSpinBox(parent);
  (*box)->setRange(0, most);
  (*box)->setFixedWidth(64);
  row->addWidget(label);
  row->addWidget(slider, 1);
  row->addWidget(*box);
  column->addLayout(row);
  return slider;
}

}  // namespace

QImage compactVectorscopeImage(const std::vector<std::uint8_t>& rgba, std::int64_t width, std::int64_t height,
                               double size) {
  if (width <= 0 || height <= 0) return {};
  std::unique_ptr<PanelSurface> surface =
      WexoScopeSkiaRenderer::vectorscopeCompactWithRGBA(rgba, width, height, size, size, 2);
  return surface && surface->ok() ? surface_image(*surface) : QImage();
}

WexoWhiteBalanceWheelView::WexoWhiteBalanceWheelView(QWidget* parent) : QWidget(parent) {
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
  setObjectName("wexo.whitebalance.wheel");
}

// Does not call onMoved, so sync() can place the puck without starting another change. The unit
// circle limit is applied in the drag, not here.
void WexoWhiteBalanceWheelView::setPuck(double x, double y) {
  x_ = x;
  y_ = y;
  update();
}

void WexoWhiteBalanceWheelView::setScope(QImage scope) {
  scope_ = std::move(scope);
  update();
}

void WexoWhiteBalanceWheelView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A radius of 160 in a 350-point square leaves 15 points on each side, room for the puck's ring
  // of radius 8 at the rim.
  const QPointF c(kSize / 2, kSize / 2);
  const QRectF disc(c.x() - kRadius, c.y() - kRadius, 2 * kRadius, 2 * kRadius);
  QPainterPath circle;
  circle.addEllipse(disc);
  p.save();
  p.setClipPath(circle);
  // Red at the top, clockwise magenta, blue, cyan, green, yellow; the
  // conical gradient turns counter-clockwise, so its stops run backwards.
  QConicalGradient ring(c, 90);
  for (int i = 0; i <= 12; ++i) {
    // Hue and stop position come out equal: i = 2 puts hue 10/12, magenta, at stop 10/12, 60
    // degrees clockwise from the top. Hue 1 wraps to 0, so both end stops are red and the ring
    // closes without a seam.
    double hue = 1.0 - i / 12.0;
    hue -= std::floor(hue);
    ring.setColorAt(1.0 - i / 12.0, QColor::fromHsvF(static_cast<float>(hue), 0.85f, 0.95f));
  }
  p.fillPath(circle, ring);
  QRadialGradient fade(c, kRadius);
  fade.setColorAt(0, QColor(20, 20, 20, 235));
  fade.setColorAt(1, QColor(20, 20, 20, 120));
  p.fillPath(circle, fade);
  if (!scope_.isNull()) p.drawImage(disc, scope_);
  // Ends the clip, which would otherwise cut the outline's outer half and a puck near the rim.
  p.restore();
  p.setPen(QPen(QColor(190, 190, 190, 128), 1));
  p.drawEllipse(disc);
  p.drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
  // Widget y grows downward, so y is subtracted: (0, 1) lands at (175, 15), the top of the disc.
  const QPointF puck(c.x() + x_ * kRadius, c.y() - y_ * kRadius);
  p.setPen(QPen(QColor(0, 0, 0, 96), 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(puck, 8, 8);
  p.setPen(QPen(QColor(255, 255, 255, 235), 1.6));
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(puck, 7, 7);
}

void WexoWhiteBalanceWheelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  grabFrom_ = event->position();
  grabX_ = x_;
  grabY_ = y_;
}

void WexoWhiteBalanceWheelView::mouseMoveEvent(QMouseEvent* event) {
  if (!grabFrom_) return;
  // Each move is worked out from the start of the drag, so rounding does not build up. Moving 40
  // points to the right adds 40 / 160 = 0.25 to x.
  double x = grabX_ + (event->position().x() - grabFrom_->x()) / kRadius;
  double y = grabY_ + (grabFrom_->y() - event->position().y()) / kRadius;
  const double length = std::hypot(x, y);
  // Past the rim the direction is kept and the length cut to 1: (1.2, 0.9) has length 1.5 and
  // becomes (0.8, 0.6).
  if (length > 1) {
    x /= length;
    y /= length;
  }
  setPuck(round3(x), round3(y));
  if (onMoved) onMoved(x_, y_);
}

void WexoWhiteBalanceWheelView::mouseReleaseEvent(QMouseEvent*) { grabFrom_.reset(); }

void WexoWhiteBalanceWheelView::mouseDoubleClickEvent(QMouseEvent*) {
  // With no drag open, moving before the button is let go leaves the puck centred.
  grabFrom_.reset();
  setPuck(0, 0);
  if (onMoved) onMoved(0, 0);
}

WexoWhiteBalanceDialogWidget::WexoWhiteBalanceDialogWidget(std::shared_ptr<WexoWhiteBalanceDialog> model,
                                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  wheel_ = new WexoWhiteBalanceWheelView(this);
  column->addWidget(wheel_, 0, Qt::AlignHCenter);
  auto* rows = new QVBoxLayout();
  rows->setSpacing(10);
  hue_ = slider_row(rows, this, "Hue", 360, &hueBox_, "wexo.whitebalance.hue");
  strength_ = slider_row(rows, this, "Saturation", 100, &strengthBox_, "wexo.whitebalance.saturation");
  column->addLayout(rows);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  WexoAdjustDialogFooter::Config footer;
  footer.previewEnabled = {[this] { return model_->previewEnabled(); },
                           [this](bool on) { model_->setPreviewEnabled(on); }};
  footer.onOK = [this] { model_->ok(); };
  footer.onCancelOrReset = [this] {
    // Read before the call, so the choice rests on the state at the click, whatever
    // cancelOrReset() does to it.
    const bool resetting = model_->optionHeld();
    model_->cancelOrReset();
    if (resetting) sync();
  };
  footer_ = new WexoAdjustDialogFooterWidget(footer, nullptr, this);
  footer_->okButton()->setObjectName("wexo.whitebalance.ok");
  footer_->previewBox()->setObjectName("wexo.whitebalance.preview");
  column->addWidget(footer_);
  new WexoOptionKeyTracker(this, [this](bool held) {
    model_->setOptionHeld(held);
    footer_->setOptionHeld(held);
  });
  setFixedWidth(430);

  // The scope follows the previewed picture a moment after the last change.
  scopeTimer_ = new QTimer(this);
  scopeTimer_->setSingleShot(true);
  // start() on a running timer begins the 80 ms again, so a drag with closer moves renders the
  // scope once, after it pauses.
  scopeTimer_->setInterval(80);
  QObject::connect(scopeTimer_, &QTimer::timeout, this, [this] { refreshScope(); });
  wheel_->onMoved = [this](double x, double y) {
    model_->setPuck(x, y);
    sync();
    scopeTimer_->start();
  };
  const auto hueChanged = [this](int value) {
    // Without this check, loading one control in sync() would write its whole-number value into
    // the model.
    if (syncing_) return;
    model_->setHue(value);
    sync();
    scopeTimer_->start();
  };
  const auto strengthChanged = [this](int value) {
    if (syncing_) return;
    model_->setStrength(value);
    sync();
    scopeTimer_->start();
  };
  QObject::connect(hue_, &QSlider::valueChanged, this, hueChanged);
  QObject::connect(hueBox_, &QSpinBox::valueChanged, this, hueChanged);
  QObject::connect(strength_, &QSlider::valueChanged, this, strengthChanged);
  QObject::connect(strengthBox_, &QSpinBox::valueChanged, this, strengthChanged);
  sync();
  refreshScope();
}

QCheckBox* WexoWhiteBalanceDialogWidget::previewBox() const { return footer_->previewBox(); }

// The casts drop any fraction: a hue of 47.6 would show as 47 while the model keeps its own.
// setValue() signals before it returns, so the flag covers every signal raised here.
void WexoWhiteBalanceDialogWidget::sync() {
  syncing_ = true;
  const WexoWhiteBalanceValues& v = model_->values();
  wheel_->setPuck(v.globalX, v.globalY);
  hue_->setValue(static_cast<int>(model_->hue()));
  hueBox_->setValue(static_cast<int>(model_->hue()));
  strength_->setValue(static_cast<int>(model_->strength()));
  strengthBox_->setValue(static_cast<int>(model_->strength()));
  syncing_ = false;
}

void WexoWhiteBalanceDialogWidget::refreshScope() {
  std::optional<WexoWhiteBalanceDialog::Composite> composite = model_->sampleComposite();
  if (!composite || composite->width <= 0 || composite->height <= 0) {
    wheel_->setScope(QImage());
    return;
  }
  // The size is the disc's diameter, 320 points, matching the rectangle paintEvent() draws the
  // scope into.
  wheel_->setScope(compactVectorscopeImage(composite->rgba, composite->width, composite->height,
                                           WexoWhiteBalanceWheelView::kRadius * 2));
}

}  // namespace brenlow
