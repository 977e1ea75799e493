/*
 * Opens, places, follows and closes one popover frame. open() builds a new frame and form, notes
 * them with their anchor, starts the monitors, then places and shows the frame; close() takes all
 * of that back. Two anchors are kept: anchor_ is the one attached last, shown_anchor_ the one the
 * popover stands at, and they can differ while an options row is being swapped. The single
 * eventFilter() serves the frame as well as the whole application, so it deals with the frame's
 * own closing before it looks at presses and keys.
 */
#include "Brenlow/palettes/brush/WexoBrushPopoverHost.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/palettes/brush/WexoBrushPopoverContent.h"
#include "Brenlow/palettes/brush/WexoBrushWell.h"

namespace brenlow {

namespace {

constexpr Qt::WindowFlags kPopoverFlags = Qt::Tool | Qt::FramelessWindowHint;
// A press this close around the well is the well's own.
constexpr int kWellSlop = 2;

// Null counts as not on screen, so a QPointer that has gone empty can be passed in directly.
bool on_screen(const QWidget* view) { return view && view->isVisible() && view->window()->isVisible(); }

}  // namespace

WexoBrushPopoverHost& WexoBrushPopoverHost::shared() {
  // Never deleted, so an anchor destroyed late in shutdown still finds a host to detach from.
  static WexoBrushPopoverHost* host = new WexoBrushPopoverHost;
  return *host;
}

WexoBrushPopoverHost::WexoBrushPopoverHost() = default;

WexoBrushPopoverHost::~WexoBrushPopoverHost() { removeMonitors(); }

bool WexoBrushPopoverHost::isShown() const { return popover_ && popover_->isVisible(); }

void WexoBrushPopoverHost::toggle() {
  if (isShown())
    close();
  else
    open();
}

void WexoBrushPopoverHost::open() {
  close();
  QWidget* anchor = anchor_;
  if (!on_screen(anchor)) return;
  // The form needs an options model, and the well's anchor is the type that carries one; another
  // kind of widget gets no popover.
  auto* well_anchor = dynamic_cast<WexoBrushWellAnchor*>(anchor);
  if (!well_anchor) return;

  auto* frame = new QFrame(anchor->window(), kPopoverFlags);
  frame->setObjectName(QStringLiteral("wexo.brush.popover"));
  frame->setAttribute(Qt::WA_DeleteOnClose);
  // Non-grabbing: the document keeps the keyboard until the user clicks in.
  frame->setAttribute(Qt::WA_ShowWithoutActivating);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->installEventFilter(this);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(1, 1, 1, 1);
  QPointer<WexoBrushPopoverHost> self(this);
  layout->addWidget(new WexoBrushPopoverContent(
      well_anchor->options(),
      [self] {
        // Queued because the form calls this from its button's click: the handler returns before
        // the frame closes. The host is tested again when the queued call runs, as it may have
        // gone in between.
        if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->close(); }, Qt::QueuedConnection);
      },
      frame));
  QSize fitting = frame->sizeHint();
  // The wrapped note needs the height its width gives it.
  if (frame->hasHeightForWidth()) fitting.setHeight(std::max(fitting.height(), frame->heightForWidth(fitting.width())));
  if (fitting.width() > 1 && fitting.height() > 1) frame->resize(fitting);

  // Both pointers are set before the next two calls: installMonitors() takes the watched window
  // from shown_anchor_, and place() moves popover_.
  popover_ = frame;
  shown_anchor_ = anchor;
  installMonitors();
  place(anchor);
  frame->show();
}

void WexoBrushPopoverHost::close() {
  // The state is cleared and the filter taken off before the frame closes, so its Hide and Close
  // events do not come back into eventFilter() and isShown() is already false for code that runs
  // meanwhile.
  removeMonitors();
  QPointer<QWidget> taken = popover_;
  popover_ = nullptr;
  shown_anchor_ = nullptr;
  if (taken) {
    taken->removeEventFilter(this);
    taken->close();
  }
}

void WexoBrushPopoverHost::place(QWidget* anchor) {
  QWidget* frame = popover_;
  if (!frame || !anchor) return;
  if (frame->parentWidget() != anchor->window()) {
    const bool visible = frame->isVisible();
    // Changing a widget's parent hides it, so a visible frame has to be shown again.
    frame->setParent(anchor->window(), kPopoverFlags);
    if (visible) frame->show();
  }
  const QSize size = frame->size();
  const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
  // Centred under the well: for a 38 wide well at x 500 and a frame 270 wide, the middle is 519
  // and the left edge 384.
  QPoint at(below.x() - size.width() / 2, below.y());
  if (QScreen* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    // Below the well, or above it where the screen ends first.
    if (at.y() + size.height() > area.bottom() + 1) {
      // QRect::bottom() is the last row inside, hence the 1 added above. With 1000 rows from 0, a
      // 200 high frame at y 850 would end at 1050, so it goes above the well's top, 828 - 200 =
      // 628. Without room there either it stays below.
      const int above = anchor->mapToGlobal(QPoint(0, 0)).y() - size.height();
      if (above >= area.top()) at.setY(above);
    }
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow; a frame wider than the screen starts at its left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
  }
  frame->move(at);
}

void WexoBrushPopoverHost::attach(QWidget* anchor) {
  anchor_ = anchor;
  if (isShown() && shown_anchor_ != anchor && on_screen(anchor)) reposition(anchor);
}

void WexoBrushPopoverHost::reposition(QWidget* anchor) {
  if (!isShown() || !on_screen(anchor)) return;
  place(anchor);
  shown_anchor_ = anchor;
  // Installed again so that the watched window is the new anchor's; shown_anchor_ must be set
  // first.
  installMonitors();
}

void WexoBrushPopoverHost::detach(QWidget* anchor) {
  // A new well may have attached before the old one leaves, and its anchor must not be cleared
  // here.
  if (anchor_ == anchor) anchor_ = nullptr;
  if (!isShown() || shown_anchor_ != anchor) return;
  // A rebuilt row brings its new well in after the old one leaves: decide one
  // turn later.
  QPointer<WexoBrushPopoverHost> self(this);
  QPointer<QWidget> left(anchor);
  QTimer::singleShot(0, this, [self, left] {
    if (!self || !self->isShown()) return;
    // A different shown anchor means that another well has taken the popover over. If the old one
    // was destroyed, both pointers are empty and the decision still has to be made.
    if (left ? self->shown_anchor_ != left : !self->shown_anchor_.isNull()) return;
    if (on_screen(self->anchor_))
      self->reposition(self->anchor_);
    else if (on_screen(left))
      self->reposition(left);
    else
      self->close();
  });
}

void WexoBrushPopoverHost::installMonitors() {
  // Makes a repeated call harmless to the count: the old state connection goes before a new one is
  // made.
  removeMonitors();
  qApp->installEventFilter(this);
  monitoring_ = true;
  QPointer<WexoBrushPopoverHost> self(this);
  state_observer_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                     [self](Qt::ApplicationState state) {
                                       if (self && state != Qt::ApplicationActive) self->close();
                                     });
  QWidget* anchor = shown_anchor_ ? shown_anchor_.data() : anchor_.data();
  if (on_screen(anchor)) watched_window_ = anchor->window();
}

void WexoBrushPopoverHost::removeMonitors() {
  // qApp is null once the application object is gone.
  if (monitoring_ && qApp) qApp->removeEventFilter(this);
  monitoring_ = false;
  QObject::disconnect(state_observer_);
  state_observer_ = {};
  watched_window_ = nullptr;
}

void WexoBrushPopoverHost::handleMouseDown(QWidget* receiver, const QPointF& globalPos) {
  if (!isShown()) return;
  QWidget* window = receiver->window();
  if (window == popover_->window()) return;
  QWidget* anchor = anchor_ ? anchor_.data() : shown_anchor_.data();
  if (!anchor) {
    close();
    return;
  }
  if (anchor->window() == window) {
    const QPoint local = anchor->mapFromGlobal(globalPos.toPoint());
    // The well's click will call toggle(). Closing on the press would make that click open the
    // popover again. For a 38 by 22 well the slop accepts x from -2 to 39 and y from -2 to 23.
    if (anchor->rect().adjusted(-kWellSlop, -kWellSlop, kWellSlop, kWellSlop).contains(local)) return;
  }
  close();
}

bool WexoBrushPopoverHost::handleKeyDown(int key) {
  if (!isShown() || key != Qt::Key_Escape) return false;
  close();
  return true;
}

bool WexoBrushPopoverHost::eventFilter(QObject* watched, QEvent* event) {
  // The popover closing by itself (the window system took it away).
  if (popover_ && watched == popover_.data() && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
    // The frame is already going away, so only the host's state is cleared and close() is not
    // called on it again.
    removeMonitors();
    popover_ = nullptr;
    shown_anchor_ = nullptr;
    return false;
  }
  if (!monitoring_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // A press travelling up the parents is seen again; it decides the same.
      if (auto* widget = qobject_cast<QWidget*>(watched))
        handleMouseDown(widget, static_cast<QMouseEvent*>(event)->globalPosition());
      break;
    case QEvent::KeyPress:
      // The filter sees a key at the native window object as well as at the widget; only the
      // widget's is acted on.
      if (qobject_cast<QWidget*>(watched) && handleKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
      break;
    case QEvent::Close:
      if (watched_window_ && watched == watched_window_.data()) close();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace brenlow
