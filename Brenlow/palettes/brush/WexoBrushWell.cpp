/*
 * Draws the brush button and connects it to the shared popover host. Tooltip, accessibility value
 * and face are worked out from the options on each refresh or paint, so the well stores no brush
 * values. A child anchor as large as the button reports its showing, hiding and destruction to the
 * host, which is how a plain toggle() on click finds the right place.
 */
#include "Brenlow/palettes/brush/WexoBrushWell.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/models/brushes/brush_well_face.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/brush/WexoBrushPopoverHost.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// Alpha is in the top byte, then red, green and blue: 0x80FF0000 is red with alpha 128.
QColor qcolour(Argb c) { return QColor::fromRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24); }

}  // namespace

WexoBrushWellAnchor::WexoBrushWellAnchor(WexoToolOptionsModel& options, QWidget* parent)
    : QWidget(parent), options_(options) {
  // Clicks go to the well in front of it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

// A Hide sent while the base class is being destroyed no longer reaches this class's event(), so
// the host is told here.
WexoBrushWellAnchor::~WexoBrushWellAnchor() { WexoBrushPopoverHost::shared().detach(this); }

bool WexoBrushWellAnchor::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Showing and hiding track the window the anchor is on screen in.
  if (event->type() == QEvent::Show)
    WexoBrushPopoverHost::shared().attach(this);
  else if (event->type() == QEvent::Hide)
    WexoBrushPopoverHost::shared().detach(this);
  return handled;
}

WexoBrushWell::WexoBrushWell(QWidget* parent) : WexoBrushWell(WexoToolOptionsModel::shared(), parent) {}

WexoBrushWell::WexoBrushWell(WexoToolOptionsModel& options, QWidget* parent)
    : QAbstractButton(parent), options_(options) {
  setFixedSize(kBrushWellWidth, kBrushWellHeight);
  setFocusPolicy(Qt::TabFocus);
  anchor_ = new WexoBrushWellAnchor(options_, this);
  anchor_->setGeometry(rect());
  anchor_->lower();
  connect(this, &QAbstractButton::clicked, this, [] { WexoBrushPopoverHost::shared().toggle(); });
  observer_ = options_.add_observer([this] { refresh_soon_.request(); });
  // The observer reports only later changes, so the first tooltip and accessibility value are set
  // directly.
  refresh();
}

WexoBrushWell::~WexoBrushWell() { options_.remove_observer(observer_); }

void WexoBrushWell::refresh() {
  const WexoBrushWellValues values = WexoBrushWellValues::read(options_);
  setToolTip(QString::fromStdString(values.tooltip()));
  apply_a11y_tag(this, {kBrushWellAxID, "Brush", values.accessibilityValue()});
  update();
}

QSize WexoBrushWell::sizeHint() const { return {kBrushWellWidth, kBrushWellHeight}; }

void WexoBrushWell::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  anchor_->setGeometry(rect());
}

bool WexoBrushWell::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WexoBrushWell::paintEvent(QPaintEvent*) {
  const WexoBrushWellValues values = WexoBrushWellValues::read(options_);
  const PanelColours colours = panel_colours(*this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.45);
  // The half-pixel inset centres the 1 pixel edge on whole pixels and keeps it inside the widget:
  // at width 38 the box runs from 0.5 to 37.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath rounded;
  rounded.addRoundedRect(box, 3, 3);
  p.fillPath(rounded, qcolour(colours.text_background));
  QPen edge(qcolour(colours.separator), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  edge.setMiterLimit(10);
  p.strokePath(rounded, edge);

  const WexoBrushPreviewDot dot = values.dot();
  const double s = dot.size();
  const QPointF centre = QRectF(rect()).center();
  const QColor primary = qcolour(colours.text);
  // The radius is held at 0.5 or more so that a tiny dot does not give a gradient without extent.
  QRadialGradient fill(centre, std::max(s / 2, 0.5));
  QColor rim = primary;
  // A solid dot keeps the text colour out to its rim. A soft one fades to clear from half the
  // radius on: at size 16 it is full to 4 and gone at 8.
  rim.setAlphaF(dot.solid() ? primary.alphaF() : 0);
  fill.setColorAt(0, primary);
  fill.setColorAt(0.5, primary);
  fill.setColorAt(1, rim);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(centre, s / 2, s / 2);
}

}  // namespace brenlow
