/*
 * Runs a floating palette window from construction to teardown and steers the mouse and key
 * presses that land in it. Coming to the front goes through the frontmost gate, which may hold the
 * request back and call it again later. Losing activation hides the panel and records its parent
 * window, and regaining activation uses that record to show and reattach it. One application-wide
 * event filter serves the panels, reaching the document and its canvas through the current frame
 * host. Observers and deferred calls hold the panel by QPointer, so a late one finds null instead
 * of a deleted panel.
 */
#include "Brenlow/palettes/WexoPalettePanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QVBoxLayout>

#include "Brenlow/palettes/palette_frame_host.h"
#include "Brenlow/palettes/WexoUITextSizeScope.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/key_events.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_levels.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

// Shared by the flat fill, the painted backdrop and the window mask; if they differed, the corners
// would be cut off or show gaps.
constexpr double kCornerRadius = 9;
// A click this close to the edited field still counts as inside it.
constexpr int kOutsideClickSlack = 3;

// Null for a widget whose top-level window is not a palette, so a popup with its own window does
// not count as part of the palette that opened it.
WexoPalettePanel* panel_of(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget ? dynamic_cast<WexoPalettePanel*>(widget->window()) : nullptr;
}

// An attached panel comes forward by being removed from its parent and added again, which makes it
// the newest child. The level is read first and written back last, so reattaching cannot change
// it. A panel without a parent goes through order_front.
void raise_clicked_panel(WexoPalettePanel* panel) {
  if (!panel->isVisible() || !WexoAppActivation::shared().is_active()) return;
  WexoChildWindows& children = WexoChildWindows::shared();
  QWidget* parent = children.parent_of(panel);
  if (parent) {
    if (children.is_front_of_level(panel)) return;
    const int level = window_level(panel);
    children.remove_child(panel);
    children.add_child(parent, panel);
    set_window_level(panel, level);
    return;
  }
  panel->order_front();
}

// After the press went to its widget: a click away from the field being
// edited ends the editing and gives the keyboard back to the document.
void end_editing_on_outside_click(QPointer<WexoPalettePanel> panel, QPoint global) {
  // This runs from the event queue, so the panel may have been deleted since the press.
  if (!panel) return;
  QWidget* focus = panel->focusWidget();
  if (!focus || !is_editing_text(panel)) return;
  QRect field(focus->mapTo(panel, QPoint(0, 0)), focus->size());
  // A field covering x 20 to 119 accepts clicks from 17 to 122, so a near miss does not end the
  // editing.
  field.adjust(-kOutsideClickSlack, -kOutsideClickSlack, kOutsideClickSlack, kOutsideClickSlack);
  if (field.contains(panel->mapFromGlobal(global))) return;
  focus->clearFocus();
  if (WexoPaletteFrameHost* host = WexoPaletteFrameHost::current()) host->handKeyboardToDocument();
}

// Returns true when the key was used up, which makes the filter stop its delivery. The canvas
// cases use the pointer unchecked and rely on palette_key_route choosing them only when has_canvas
// is set.
bool route_key(WexoPalettePanel* panel, QKeyEvent* event) {
  WexoPaletteFrameHost* host = WexoPaletteFrameHost::current();
  skiabridge::WexoSkiaViewWidget* canvas = host ? host->activeCanvas() : nullptr;
  WexoPaletteKeyContext context;
  context.editing_text = is_editing_text(panel, &context.text_can_undo, &context.text_can_redo);
  QWidget* focus = panel->focusWidget();
  context.owns_list_key_chords = focus && focus->property("wexo_ownsListKeyChords").toBool();
  context.has_canvas = canvas != nullptr;
  switch (palette_key_route(wexo_key_event(*event), context)) {
    // Through the canvas, as Edit > Undo goes: a typing burst or an open pen
    // path is closed or taken back before the document steps.
    case WexoPaletteKeyRoute::undo_in_canvas:
      // Without a handler for undo on this canvas the key is left to the focused widget.
      if (!canvas->canvas().onDocumentUndo) return false;
      canvas->canvas().editCommands().undo();
      return true;
    case WexoPaletteKeyRoute::redo_in_canvas:
      if (!canvas->canvas().onDocumentRedo) return false;
      canvas->canvas().editCommands().redo();
      return true;
    case WexoPaletteKeyRoute::forward_to_canvas: {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                     static_cast<ushort>(event->count()));
      // sendEvent returns after the canvas has handled the copy, so its accepted flag is already
      // final. A key the canvas ignores goes on to the palette's own widget.
      QApplication::sendEvent(canvas, &copy);
      return copy.isAccepted();
    }
    case WexoPaletteKeyRoute::standard:
      break;
  }
  return false;
}

class PaletteEventRouting : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        // Qt also sends the press to the window's QWindow object, which is not a widget and must
        // not be handled as one.
        if (!watched->isWidgetType()) break;
        WexoPalettePanel* panel = panel_of(watched);
        if (!panel) break;
        raise_clicked_panel(panel);
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
          QPointer<WexoPalettePanel> guarded(panel);
          const QPoint global = press->globalPosition().toPoint();
          // The filter sees the press before the clicked widget does. Queuing the check lets that
          // widget take focus first, so the focus examined is the one the click left behind.
          QMetaObject::invokeMethod(qApp, [guarded, global] { end_editing_on_outside_click(guarded, global); },
                                    Qt::QueuedConnection);
        }
        break;
      }
      case QEvent::KeyPress: {
        if (!watched->isWidgetType()) break;
        WexoPalettePanel* panel = panel_of(watched);
        // The press reaches the filter once per widget on its way up; only
        // the first delivery decides.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : panel;
        if (panel && watched == first && route_key(panel, static_cast<QKeyEvent*>(event))) {
          return true;
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// Each panel's constructor calls this, but only the first call with an application object installs
// the filter. A call made before qApp exists leaves the pointer null, so a later one can still
// succeed.
void WexoPalettePanel::install_event_routing() {
  static PaletteEventRouting* routing = nullptr;
  if (routing || !qApp) return;
  routing = new PaletteEventRouting();
  qApp->installEventFilter(routing);
}

WexoPalettePanel::WexoPalettePanel(const std::string& title)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle(QString::fromStdString(title));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Closing only hides the window, so pointers held to the panel stay valid.
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_window_level(this, wexo_level::floating);
  force_dark_appearance(this);
  resize(64, 320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  install_event_routing();

  QPointer<WexoPalettePanel> weak(this);
  activation_observers_.push_back(WexoAppActivation::shared().add_resign_observer([weak] {
    if (weak) weak->hide_for_deactivation();
  }));
  activation_observers_.push_back(WexoAppActivation::shared().add_become_observer([weak] {
    if (weak) weak->restore_after_activation();
  }));
  auto refresh = [weak](const platform::Notification&) {
    if (weak) weak->refresh_lut_shield();
  };
  lut_observer_ = platform::NotificationCenter::shared().add_observer("WexoLUTPreviewChanged", refresh);
  opaque_observer_ = platform::NotificationCenter::shared().add_observer("WexoOpaquePanelsChanged", refresh);
  // The observers report changes only, so the starting state has to be read here.
  refresh_lut_shield();
}

WexoPalettePanel::~WexoPalettePanel() {
  for (std::uint64_t id : activation_observers_) WexoAppActivation::shared().remove_observer(id);
  // Drops a held-back order-front that would otherwise stay registered for a panel that is gone.
  WexoAppFrontmostGate::cancel(this);
  WexoChildWindows::shared().remove_child(this);
}

// Replaces the current content; null leaves the panel empty. Pass a new widget, never the current
// one, because the old content is scheduled for deletion. That deletion waits for the event loop,
// so content still handling an event is not destroyed under it.
void WexoPalettePanel::set_content(QWidget* content) {
  if (content_) {
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  if (!content_) return;
  // Every floating palette follows the palettes' text size.
  WexoUITextSizeScope::wrap(content_);
  layout()->addWidget(content_);
}

void WexoPalettePanel::order_front() {
  QPointer<WexoPalettePanel> weak(this);
  auto again = [weak] {
    if (weak) weak->order_front();
  };
  // When refused, nothing is shown now; the callback runs this whole method again, so the gate is
  // asked afresh.
  if (!WexoAppFrontmostGate::allowOrderFront(this, again)) return;
  show();
  raise();
}

void WexoPalettePanel::order_out() {
  // Focus is cleared while the panel is still visible, so the field loses it before the window
  // goes.
  if (is_editing_text(this)) {
    if (QWidget* focus = focusWidget()) focus->clearFocus();
  }
  WexoAppFrontmostGate::cancel(this);
  wexo_hidden_for_deactivate = false;
  hide();
}

// A panel already hidden gets no mark and so stays hidden on return. The parent must be read
// before the panel is detached, and the mark set after order_out, which clears it.
void WexoPalettePanel::hide_for_deactivation() {
  if (!isVisible()) return;
  QWidget* parent = WexoChildWindows::shared().parent_of(this);
  WexoChildWindows::shared().remove_child(this);
  order_out();
  wexo_deactivate_parent = parent;
  wexo_hidden_for_deactivate = true;
}

// Only panels marked by hide_for_deactivation come back. The mark and the stored parent are
// cleared first, so a second notification does nothing.
void WexoPalettePanel::restore_after_activation() {
  if (!wexo_hidden_for_deactivate) return;
  wexo_hidden_for_deactivate = false;
  QPointer<QWidget> parent = wexo_deactivate_parent;
  wexo_deactivate_parent = nullptr;
  QPointer<WexoPalettePanel> weak(this);
  if (WexoAppFrontmostGate::allowOrderFront(this, [weak] {
        if (weak) weak->order_front();
      })) {
    show();
    raise();
  }
  // Reattaching does not depend on the gate's answer. It is skipped if the old parent was
  // destroyed or hidden, or already holds the panel.
  if (parent && parent->isVisible() && parent != this && WexoChildWindows::shared().parent_of(this) != parent) {
    WexoChildWindows::shared().add_child(parent, this);
    set_window_level(this, wexo_level::floating);
  }
}

void WexoPalettePanel::refresh_lut_shield() {
  std::optional<bool> proof;
  if (WexoPaletteFrameHost* host = WexoPaletteFrameHost::current()) proof = host->activeProofState();
  // The document's recorded state wins over the preference. A recorded false with the preference
  // on gives no proof shield, while no record at all falls back to the preference. Opaque panels
  // force the shield either way.
  const bool proof_on = proof.value_or(utilities::CRPrefUIObj::shared().settings().lut_preview_on());
  const bool shield = proof_on || utilities::CRPrefUIObj::shared().settings().opaque_panels_on();
  if (shield == shield_visible_) return;
  shield_visible_ = shield;
  update();
}

void WexoPalettePanel::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  // The cache is keyed by device pixels, scale and shield. A 64 × 320 panel at scale 2 needs a 128
  // × 640 pixmap, and moving it to a screen of scale 1 rebuilds it.
  if (backdrop_cache_.isNull() || backdrop_cache_.size() != pixels || backdrop_cache_.devicePixelRatio() != ratio ||
      backdrop_cache_shield_ != shield_visible_) {
    QPixmap backdrop(pixels);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(Qt::transparent);
    QPainter cache(&backdrop);
    if (shield_visible_) {
      cache.setRenderHint(QPainter::Antialiasing);
      QPainterPath shape;
      shape.addRoundedRect(rect(), kCornerRadius, kCornerRadius);
      cache.fillPath(shape, wexo_flat_panel_color());
    } else {
      paint_backdrop(cache, rect(), WexoBackdropMaterial::hud, kCornerRadius);
    }
    // The painter must let go of the pixmap before it is moved into the cache.
    cache.end();
    backdrop_cache_ = std::move(backdrop);
    backdrop_cache_shield_ = shield_visible_;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, backdrop_cache_);
}

void WexoPalettePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // The mask does not follow the window by itself, so it is cut again for each new size.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
  if (on_frame_changed) on_frame_changed();
}

void WexoPalettePanel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (on_frame_changed) on_frame_changed();
}

bool WexoPalettePanel::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && on_became_key) on_became_key();
  return QWidget::event(event);
}

// The panel has no Qt parent, so the caller is responsible for deleting it; the content becomes
// the panel's child through its layout.
WexoPalettePanel* makePalettePanel(const std::string& title, QWidget* content) {
  auto* panel = new WexoPalettePanel(title);
  panel->set_content(content);
  return panel;
}

}  // namespace brenlow
