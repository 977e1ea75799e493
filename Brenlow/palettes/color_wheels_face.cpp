/*
 * Draws one colour wheel and turns mouse and keyboard input into positions in the shared
 * WexoColorWheelsVM. The puck is not stored here: painting reads the wheel at index_ from the
 * model, and drags, double clicks and arrow keys write through setWheelPosition and then ask for a
 * repaint. Wheel positions are fractions of kPuckRadius with y pointing up, while widget
 * coordinates have y pointing down, so the sign of y flips on the way in and out. Pressing or
 * focusing a wheel also makes it the active one.
 */
#include "Brenlow/palettes/color_wheels_face.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

#include "Brenlow/models/palettes/WexoColorWheelsVM.h"

namespace brenlow {

namespace {

// Half of the fixed 140 by 140 widget size; the two have to change together.
constexpr double kCentre = 70;

struct WheelLook {
  double centreGrey;
  QColor tint;
};

// Indexed by index_, which therefore has to be 0 to 3.
const WheelLook kLooks[4] = {
    {0.34, QColor(0, 0, 0, 36)},
    {0.52, QColor(0, 0, 0, 13)},
    {0.96, QColor(255, 255, 255, 41)},
    {0.6, QColor(0, 0, 0, 0)},
};

QColor grey(double level, double alpha = 1) {
  return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level),
                          static_cast<float>(alpha));
}

// Red at the top, then clockwise magenta, blue, cyan, green, yellow.
// QConicalGradient runs counter-clockwise from its angle, so the stops go
// the other way round.
const QConicalGradient& hue_ring() {
  static const QConicalGradient ring = [] {
    QConicalGradient g(QPointF(kCentre, kCentre), 90);
    for (int i = 0; i <= 12; ++i) {
      // Hue falls as i rises: i = 4 gives hue 2/3, blue, at stop 2/3, which is 240 degrees
      // counter-clockwise or 120 clockwise from the top, where the B label sits. At i = 0 the hue
      // 1.0 wraps to 0, so both ends are the same red and no seam shows.
      double hue = 1.0 - i / 12.0;
      hue -= std::floor(hue);
      // Stop at fraction t counter-clockwise equals clockwise step 12 - i.
      g.setColorAt(1.0 - i / 12.0, QColor::fromHsvF(static_cast<float>(hue), 0.85f, 0.95f));
    }
    return g;
  }();
  return ring;
}

struct Label {
  const char* text;
  // Clockwise from the right, as y points down: -90 is the top.
  double degrees;
};
constexpr Label kLabels[] = {{"R", -90}, {"Mg", -30}, {"B", 30}, {"C", 90}, {"Gr", 150}, {"Yl", 210}};

}  // namespace

WexoColorWheelFace::WexoColorWheelFace(WexoColorWheelsVM& vm, int index, QWidget* parent)
    : QWidget(parent), vm_(vm), index_(index) {
  setFixedSize(140, 140);
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QString("wexo.colorwheels.face.%1").arg(index));
}

QPointF WexoColorWheelFace::puckCentre() const {
  const WexoColorWheelsVM::Wheel& w = vm_.wheels()[static_cast<std::size_t>(index_)];
  return {kCentre + w.x * kPuckRadius, kCentre - w.y * kPuckRadius};
}

void WexoColorWheelFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(kCentre - kDiscRadius, kCentre - kDiscRadius, 2 * kDiscRadius, 2 * kDiscRadius);
  QPainterPath circle;
  circle.addEllipse(disc);
  p.save();
  p.setClipPath(circle);
  // The fourth wheel shows the scope image instead of the hue ring once there is one; labels and
  // puck are drawn over either.
  if (index_ == 3 && !scope_.isNull()) {
    p.fillPath(circle, grey(0.075));
    p.drawImage(disc, scope_);
  } else {
    p.fillPath(circle, hue_ring());
    const WheelLook& look = kLooks[index_];
    QRadialGradient fade(QPointF(kCentre, kCentre), kDiscRadius);
    fade.setColorAt(0, grey(look.centreGrey));
    fade.setColorAt(1, grey(look.centreGrey, 0));
    p.fillPath(circle, fade);
    p.fillPath(circle, look.tint);
  }
  p.restore();
  p.setPen(QPen(grey(0.75, 0.5), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(disc);
  p.setPen(QPen(grey(0.7, 0.45), 1));
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    p.drawLine(QPointF(kCentre + (kDiscRadius + 1.5) * std::cos(a), kCentre + (kDiscRadius + 1.5) * std::sin(a)),
               QPointF(kCentre + (kDiscRadius + 4.5) * std::cos(a), kCentre + (kDiscRadius + 4.5) * std::sin(a)));
  }
  QFont font = p.font();
  font.setPointSizeF(7);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(grey(0.28));
  for (const Label& label : kLabels) {
    const double a = label.degrees * M_PI / 180;
    const QPointF at(kCentre + (kDiscRadius - 8) * std::cos(a), kCentre + (kDiscRadius - 8) * std::sin(a));
    p.drawText(QRectF(at.x() - 10, at.y() - 6, 20, 12), Qt::AlignCenter, label.text);
  }
  const QPointF puck = puckCentre();
  p.setPen(QPen(QColor(0, 0, 0, 64), 2.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(puck, 6.2, 6.2);
  p.setPen(QPen(QColor(255, 255, 255, 230), 1.4));
  p.setBrush(QColor(0, 0, 0, 31));
  p.drawEllipse(puck, 5.5, 5.5);
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
  }
}

void WexoColorWheelFace::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  vm_.setActiveWheel(index_);
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  // The drag surface leaves a 4-point margin inside the disc.
  const QPointF at = event->position();
  if (std::hypot(at.x() - kCentre, at.y() - kCentre) > kDiscRadius) return;
  const WexoColorWheelsVM::Wheel& w = vm_.wheels()[static_cast<std::size_t>(index_)];
  // Keeps the wheel position and the pointer at the press, so that a drag moves the puck by the
  // pointer's travel and the puck does not jump to where the press was.
  grab_ = Grab{w.x, w.y, at};
}

void WexoColorWheelFace::mouseMoveEvent(QMouseEvent* event) {
  if (!grab_) return;
  const QPointF at = event->position();
  // Worked out from the press and not from the previous move, so rounding does not add up. Moving
  // up from y 60 to 50 adds 10 / kPuckRadius.
  vm_.setWheelPosition(index_, grab_->x + (at.x() - grab_->from.x()) / kPuckRadius,
                       grab_->y + (grab_->from.y() - at.y()) / kPuckRadius);
  update();
}

void WexoColorWheelFace::mouseReleaseEvent(QMouseEvent*) { grab_.reset(); }

void WexoColorWheelFace::mouseDoubleClickEvent(QMouseEvent*) {
  // Ends any drag first, so moves before the next release do not pull the puck off centre again.
  grab_.reset();
  if (!isEnabled()) return;
  vm_.setWheelPosition(index_, 0, 0);
  update();
}

// dx and dy are in points with dy upwards, so a step of 1 asks for a shift of one point on screen.
void WexoColorWheelFace::nudge(double dx, double dy) {
  if (!isEnabled()) return;
  const WexoColorWheelsVM::Wheel& w = vm_.wheels()[static_cast<std::size_t>(index_)];
  vm_.setWheelPosition(index_, w.x + dx / kPuckRadius, w.y + dy / kPuckRadius);
  update();
}

void WexoColorWheelFace::keyPressEvent(QKeyEvent* event) {
  const double step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
  switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0); break;
    case Qt::Key_Right: nudge(step, 0); break;
    case Qt::Key_Up: nudge(0, step); break;
    case Qt::Key_Down: nudge(0, -step); break;
    // Other keys go to the base class, and the return skips accept() so that the event can travel
    // on to the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void WexoColorWheelFace::focusInEvent(QFocusEvent* event) {
  vm_.setActiveWheel(index_);
  QWidget::focusInEvent(event);
  update();
}

void WexoColorWheelFace::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace brenlow
