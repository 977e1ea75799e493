/*
 * Builds a self-dismissing strip as a child of the window and keeps it placed over the content. An
 * event filter on the parent re-places and raises it whenever the window changes, and a
 * single-shot timer or the close button leads to dismiss. The notice is found again by object name
 * among the top-level window's children, so it has to be parented to that window, as
 * present_open_notice does.
 */
#include "Brenlow/views/WexoOpenNotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brenlow {

namespace {

constexpr const char* kObjectName = "WexoOpenNotice";
constexpr int kMargin = 12;

// The part of the window the notice lies over: the content below the menu bar.
QRect content_rect(QWidget* window) {
  // The central widget's geometry is in the main window's coordinates, which are also the ones the
  // notice is placed in.
  if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
    return main->centralWidget()->geometry();
  return window->rect();
}

}  // namespace

WexoOpenNotice* WexoOpenNotice::of(QWidget* window) {
  if (!window) return nullptr;
  for (QObject* child : window->window()->children()) {
    // The class has no Q_OBJECT macro, which qobject_cast would need, hence dynamic_cast.
    auto* notice = dynamic_cast<WexoOpenNotice*>(child);
    if (notice && notice->objectName() == kObjectName) return notice;
  }
  return nullptr;
}

WexoOpenNotice::WexoOpenNotice(QWidget* window, const std::string& title, const std::string& text)
    : QWidget(window) {
  setObjectName(kObjectName);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAccessibleName(QString::fromStdString(title));
  QPalette tip = palette();
  // Labels draw with WindowText, so it takes the tooltip text colour to suit the ToolTipBase fill
  // in paintEvent.
  tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  setPalette(tip);
  title_ = new QLabel(QString::fromStdString(title), this);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  text_ = new QLabel(QString::fromStdString(text), this);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  close_ = new QToolButton(this);
  close_->setText(QString::fromUtf8("\u2715"));
  close_->setAutoRaise(true);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setToolTip("Close");
  close_->setAccessibleName("Close the note");
  connect(close_, &QToolButton::clicked, this, [this] { dismiss(); });
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  lines->addWidget(title_);
  lines->addWidget(text_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 6, 10);
  row->addLayout(lines, 1);
  row->addWidget(close_, 0, Qt::AlignTop);
  dismissal_ = new QTimer(this);
  dismissal_->setSingleShot(true);
  connect(dismissal_, &QTimer::timeout, this, [this] { dismiss(); });
  // The time runs from construction, not from the first show.
  dismissal_->start(kShowMilliseconds);
  if (window) window->installEventFilter(this);
  place();
}

// Stopping the timer and removing the filter keep the notice from being dismissed or placed again
// before it is deleted. Deletion is deferred because this can run inside the close button's own
// clicked signal.
void WexoOpenNotice::dismiss() {
  dismissal_->stop();
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  hide();
  deleteLater();
}

void WexoOpenNotice::place() {
  QWidget* window = parentWidget();
  if (!window) return;
  const QRect area = content_rect(window);
  // An area 1000 wide gives 640, one 400 wide gives 376; below 184 the floor of 160 wins over the
  // margins.
  const int width = std::max(160, std::min(kMaxWidth, area.width() - 2 * kMargin));
  // The wrapped text makes the height depend on the width; the size hint serves when the layout
  // gives no such height.
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry(area.left() + (area.width() - width) / 2, area.top() + kMargin, width, height);
  raise();
}

bool WexoOpenNotice::eventFilter(QObject* watched, QEvent* event) {
  // The window builds its content after the open (its canvas, rulers,
  // docked palettes): each new part would lie over the notice.
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
                                    event->type() == QEvent::ChildAdded || event->type() == QEvent::Show))
    place();
  // The event is only observed and still reaches the window.
  return QWidget::eventFilter(watched, event);
}

void WexoOpenNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Half a pixel in, so the one-pixel outline lies on pixel centres and is not cut at the edge.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  const QPalette& p = palette();
  painter.fillPath(shape, p.color(QPalette::ToolTipBase));
  painter.setPen(p.color(QPalette::Mid));
  painter.drawPath(shape);
}

void present_open_notice(QWidget* window, const std::string& display_name, const std::string& text) {
  // An open with nothing to tell leaves any earlier notice in place.
  if (!window || text.empty()) return;
  QWidget* top = window->window();
  if (WexoOpenNotice* last = WexoOpenNotice::of(top)) last->dismiss();
  auto* notice = new WexoOpenNotice(top, "\u201C" + display_name + "\u201D opened", text);
  notice->show();
}

}  // namespace brenlow
