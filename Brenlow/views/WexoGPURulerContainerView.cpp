// Rulers, corner and ghost around the canvas, and their gestures.

#include "Brenlow/views/WexoGPURulerContainerView.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

#include "Brenlow/models/settings/ruler_units.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoCairoLayerWidget.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

// How far, on either axis, the pointer may stray from the press and still count as a click. The
// test is strict: from x 100, a release at 103 is still a click, at 104 it is a move.
constexpr double kClickSlop = 3;

}  // namespace

// Ties each model to the widget that paints it: the widget's paint callback renders the model, and
// the model's onNeedsRender asks that widget for a new frame. The canvas may be null, so later
// uses of skiaView_ test it first.
WexoGPURulerContainerView::WexoGPURulerContainerView(skiabridge::WexoSkiaViewWidget* canvas, QWidget* parent)
    : QWidget(parent), skiaView_(canvas) {
  // Without tracking, Qt sends moves only while a button is down, and the crosshair over the
  // corner would not appear on a plain hover.
  setMouseTracking(true);
  hModel_.setHorizontal(true);
  cornerModel_.setCornerOnly(true);
  auto ruler = [this](skiabridge::WexoSkiaRulerView* model) {
    auto* widget = new skiabridge::WexoCairoLayerWidget(
        [model](cairo_t* cr, double w, double h) { model->render(cr, w, h); }, true, this);
    model->onNeedsRender = [widget] { widget->setNeedsRender(); };
    return widget;
  };
  hRuler_ = ruler(&hModel_);
  vRuler_ = ruler(&vModel_);
  corner_ = ruler(&cornerModel_);
  if (canvas) canvas->setParent(this);
  ghostWidget_ = new skiabridge::WexoCairoLayerWidget(
      [this](cairo_t* cr, double, double) { ghostModel_.render(cr); }, false, this);
  // Shown only while it draws something, so that the canvas's own frames
  // are not blended under an empty overlay.
  ghostModel_.onNeedsRender = [this] {
    ghostWidget_->setVisible(ghostModel_.active());
    ghostWidget_->setNeedsRender();
  };
  ghostWidget_->hide();

  if (canvas) {
    // The rulers follow every camera change, before whoever held the block.
    skiabridge::WexoSkiaView& view = canvas->canvas();
    std::function<void()> previous = view.onCameraChanged;
    QPointer<WexoGPURulerContainerView> guard(this);
    // Chains onto the canvas's single camera callback instead of replacing it. The earlier
    // callback runs first and might destroy this container, so the guard is tested after it, not
    // before.
    view.onCameraChanged = [guard, previous] {
      if (previous) previous();
      if (!guard) return;
      guard->update_rulers();
      if (guard->onCameraChanged) guard->onCameraChanged();
    };
  }
  unitCode_ = std::string(utilities::CRPrefUIObj::shared().settings().ruler_unit());
  QPointer<WexoGPURulerContainerView> guard(this);
  // Runs on a settings change; comparing against unitCode_ leaves the rulers alone when some other
  // setting changed.
  settingsObserver_ = utilities::CRPrefUIObj::shared().add_observer([guard](const utilities::CRSettings& next) {
    if (!guard) return;
    const std::string code(next.ruler_unit());
    if (code == guard->unitCode_) return;
    guard->unitCode_ = code;
    // The record takes effect after the observers; redraw on the next turn.
    QTimer::singleShot(0, guard.data(), [guard] {
      if (guard) guard->update_rulers();
    });
  });
  // Comes last because layout_rulers uses the three ruler widgets and the ghost widget without
  // null tests.
  layout_rulers();
}

// Out of line: the canvas type is complete only here.
skiabridge::WexoSkiaViewWidget* WexoGPURulerContainerView::skiaView() const { return skiaView_; }

WexoGPURulerContainerView::~WexoGPURulerContainerView() {
  if (settingsObserver_) utilities::CRPrefUIObj::shared().remove_observer(*settingsObserver_);
  if (escapeFilter_) qApp->removeEventFilter(this);
}

QWidget* WexoGPURulerContainerView::horizontalRulerWidget() const { return hRuler_; }
QWidget* WexoGPURulerContainerView::verticalRulerWidget() const { return vRuler_; }
QWidget* WexoGPURulerContainerView::cornerWidget() const { return corner_; }

// Does not call onRulerOriginSet, so the owner can answer that callback by calling this without
// starting a loop.
void WexoGPURulerContainerView::setRulerOrigin(double x, double y) {
  if (x == originX_ && y == originY_) return;
  originX_ = x;
  originY_ = y;
  update_rulers();
}

void WexoGPURulerContainerView::setRulersVisible(bool visible) {
  if (visible == rulersVisible_) return;
  rulersVisible_ = visible;
  layout_rulers();
}

// Places the children, then ends in update_rulers, which also shows or hides the rulers. At 800 by
// 600 with rulers on, the canvas gets 784 by 584 at (16, 16); a container smaller than a ruler
// gives it a size of 0, not a negative one.
void WexoGPURulerContainerView::layout_rulers() {
  const int w = width(), h = height();
  const int inner_w = std::max(w - kRuler, 0), inner_h = std::max(h - kRuler, 0);
  if (rulersVisible_) {
    corner_->setGeometry(0, 0, kRuler, kRuler);
    hRuler_->setGeometry(kRuler, 0, inner_w, kRuler);
    vRuler_->setGeometry(0, kRuler, kRuler, inner_h);
    if (skiaView_) skiaView_->setGeometry(kRuler, kRuler, inner_w, inner_h);
  } else {
    corner_->setGeometry(0, 0, 0, 0);
    hRuler_->setGeometry(0, 0, 0, 0);
    vRuler_->setGeometry(0, 0, 0, 0);
    if (skiaView_) skiaView_->setGeometry(0, 0, w, h);
  }
  ghostWidget_->setGeometry(0, 0, w, h);
  // The ghost covers the whole container and has to stay above its siblings, so that a guide or
  // cross is drawn over the rulers and the canvas alike.
  ghostWidget_->raise();
  update_rulers();
}

void WexoGPURulerContainerView::update_rulers() {
  if (!rulersVisible_) {
    hRuler_->hide();
    vRuler_->hide();
    corner_->hide();
    return;
  }
  hRuler_->show();
  vRuler_->show();
  corner_->show();
  double zoom = 0, origin_x = 0, origin_y = 0;
  skiabridge::WexoSkiaView* view = skiaView_ ? &skiaView_->canvas() : nullptr;
  if (view && view->rulerZoom(&zoom, &origin_x, &origin_y) && zoom > 0) {
    const int unit = current_ruler_unit();
    const double resolution = view->navigation().rulerDocumentDPI();
    // Each ruler's scale is worked out from the page's extent along its own axis, so the two are
    // set separately.
    hModel_.setUnitScale(ruler_unit_scale(unit, resolution, view->pageWidth()));
    vModel_.setUnitScale(ruler_unit_scale(unit, resolution, view->pageHeight()));
    // The ruler origin is in document units, so it is scaled by the zoom before the camera's
    // offset is added: offset 100, origin 50 and zoom 2 give a base of 200. No 16-point correction
    // is needed, since each ruler starts level with the canvas along its own axis.
    hModel_.updateWithBase(origin_x + originX_ * zoom, zoom);
    vModel_.updateWithBase(origin_y + originY_ * zoom, zoom);
  } else {
    // With no canvas, or no usable zoom from it, the rulers fall back to an unshifted scale of 1.
    hModel_.setUnitScale(1);
    vModel_.setUnitScale(1);
    hModel_.updateWithBase(0, 1);
    vModel_.updateWithBase(0, 1);
  }
}

// A code that ruler_unit_index doesn't know changes nothing. This only stores the setting; the
// redraw is left to the settings observer added in the constructor.
void WexoGPURulerContainerView::pickRulerUnit(const std::string& code) {
  if (std::optional<int> unit = ruler_unit_index(code)) set_ruler_unit(*unit);
}

void WexoGPURulerContainerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_rulers();
}

// Must match the canvas geometry set in layout_rulers, because it decides whether a drag has
// reached the canvas.
QRectF WexoGPURulerContainerView::contentRect() const {
  if (!rulersVisible_) return QRectF(0, 0, width(), height());
  return QRectF(kRuler, kRuler, std::max(width() - kRuler, 0), std::max(height() - kRuler, 0));
}

// Removes the canvas's position first: with rulers shown, container point (116, 66) is (100, 50)
// in the canvas. Without a canvas the point is returned unchanged.
QPointF WexoGPURulerContainerView::documentPoint(QPointF container_point) const {
  if (!skiaView_) return container_point;
  const QPointF local = container_point - QPointF(skiaView_->pos());
  const skiabridge::WexoPoint world = skiaView_->canvas().worldFromView({local.x(), local.y()});
  return {world.x, world.y};
}

void WexoGPURulerContainerView::startDrag(const std::string& kind, QPointF at) {
  dragKind_ = kind;
  dragStart_ = at;
  draggedOut_ = false;
  dragCancelled_ = false;
  if (!escapeFilter_) {
    // Key events go to the focused widget, which need not be this one, so Escape is watched for on
    // the whole application. escapeFilter_ records that the filter is installed, and resetDrag
    // takes it out again.
    qApp->installEventFilter(this);
    escapeFilter_ = true;
  }
}

void WexoGPURulerContainerView::resetDrag() {
  if (escapeFilter_) {
    qApp->removeEventFilter(this);
    escapeFilter_ = false;
  }
  dragKind_.reset();
  draggedOut_ = false;
  dragCancelled_ = false;
}

bool WexoGPURulerContainerView::eventFilter(QObject* watched, QEvent* event) {
  if (dragKind_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // The drag is only marked here. dragKind_ stays set until the button is released, so further
    // moves draw nothing and the release ends the drag without a callback.
    dragCancelled_ = true;
    ghostModel_.hideGuide();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WexoGPURulerContainerView::showUnitsMenu(QPoint global) {
  if (unitsMenu_) unitsMenu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const int current = current_ruler_unit();
  const std::vector<WexoRulerUnit>& table = ruler_unit_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    QAction* action = menu->addAction(QString::fromStdString(utilities::localized(table[i].title)));
    action->setCheckable(true);
    // A row's position in the table is its unit index, which is what current_ruler_unit returns.
    action->setChecked(static_cast<int>(i) == current);
    action->setData(QString::fromUtf8(table[i].code.data(), static_cast<int>(table[i].code.size())));
    QPointer<WexoGPURulerContainerView> guard(this);
    connect(action, &QAction::triggered, this, [guard, action] {
      if (guard) guard->pickRulerUnit(action->data().toString().toStdString());
    });
  }
  unitsMenu_ = menu;
  menu->popup(global);
}

void WexoGPURulerContainerView::press(QMouseEvent* event, bool double_click) {
  const QPointF p = event->position();
  auto in = [&p](QWidget* w) { return w->isVisible() && w->geometry().contains(p.toPoint()); };
  const bool on_corner = rulersVisible_ && in(corner_);
  const bool on_h = rulersVisible_ && in(hRuler_);
  const bool on_v = rulersVisible_ && in(vRuler_);
  if (!on_corner && !on_h && !on_v) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // On macOS, Qt by default reports the Control key as MetaModifier, so a Control-click opens the
  // menu there too.
  if (event->button() == Qt::RightButton ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier))) {
    showUnitsMenu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (on_corner) {
    if (double_click) {
      resetDrag();
      ghostModel_.hideGuide();
      // Only reports the reset; originX_ and originY_ keep their values until the owner calls
      // setRulerOrigin.
      if (onRulerOriginSet) onRulerOriginSet(0, 0);
      return;
    }
    startDrag("origin", p);
    return;
  }
  startDrag(on_h ? "h" : "v", p);
}

void WexoGPURulerContainerView::mousePressEvent(QMouseEvent* event) { press(event, false); }

void WexoGPURulerContainerView::mouseDoubleClickEvent(QMouseEvent* event) { press(event, true); }

void WexoGPURulerContainerView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  if (!dragKind_) {
    if (rulersVisible_ && corner_->geometry().contains(p.toPoint())) setCursor(Qt::CrossCursor);
    else unsetCursor();
    QWidget::mouseMoveEvent(event);
    return;
  }
  if (dragCancelled_) return;
  if (*dragKind_ == "origin") {
    draggedOut_ = true;
    ghostModel_.showCrossAt(p.x(), p.y(), {0, 0, static_cast<double>(width()), static_cast<double>(height())});
    return;
  }
  const QRectF content = contentRect();
  if (content.contains(p)) {
    // Stays set for the rest of the drag. Going back over the ruler hides the guide, but the
    // release there no longer counts as a click.
    draggedOut_ = true;
    ghostModel_.showGuideKind(*dragKind_, p.x(), p.y(), {content.x(), content.y(), content.width(), content.height()});
  } else {
    ghostModel_.hideGuide();
  }
}

void WexoGPURulerContainerView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragKind_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QPointF p = event->position();
  ghostModel_.hideGuide();
  // The drag's state is copied out before resetDrag clears it, so the drag is already over when a
  // callback runs, even one that opens a dialog.
  const std::string kind = *dragKind_;
  const bool cancelled = dragCancelled_;
  const bool dragged_out = draggedOut_;
  resetDrag();
  if (cancelled) return;
  const bool moved = std::fabs(p.x() - dragStart_.x()) > kClickSlop || std::fabs(p.y() - dragStart_.y()) > kClickSlop;
  if (kind == "origin") {
    if (!moved) return;
    const QPointF doc = documentPoint(p);
    if (onRulerOriginSet) onRulerOriginSet(doc.x(), doc.y());
    return;
  }
  // A release over the canvas makes a guide, even after a move of 2 points if that crossed from
  // ruler to canvas. A press that neither moved nor left the ruler opens the dialog. Sliding along
  // the ruler, or going out and back, does neither.
  if ((moved || dragged_out) && contentRect().contains(p)) {
    const QPointF doc = documentPoint(p);
    if (onGuideCreateContent) onGuideCreateContent(kind, kind == "h" ? doc.y() : doc.x());
  } else if (!moved && !dragged_out) {
    // The dialog is offered the document position at the middle of the canvas, rounded to a whole
    // unit and not below 0. In an 800 by 600 container with rulers, that is container point (408,
    // 308).
    QPointF centre(0, 0);
    if (skiaView_) centre = QPointF(skiaView_->pos()) + QPointF(skiaView_->width() / 2.0, skiaView_->height() / 2.0);
    const QPointF doc = documentPoint(centre);
    const double position = std::max(0.0, std::round(kind == "h" ? doc.y() : doc.x()));
    if (onGuideDialog) onGuideDialog("guide:new-" + kind, position);
  }
}

}  // namespace brenlow
