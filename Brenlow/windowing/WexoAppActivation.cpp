/*
 * Tracks whether the application is active, tells observers when that changes, and brings windows
 * to the front. Qt's state signal and the testing override both feed state_changed, which drops
 * repeats before notifying. The shared instance reads Qt's state when first made, so the
 * application object must exist by then.
 */
#include "Brenlow/windowing/WexoAppActivation.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMetaObject>
#include <QWidget>

namespace brenlow {

WexoAppActivation& WexoAppActivation::shared() {
  static WexoAppActivation* activation = new WexoAppActivation();
  return *activation;
}

WexoAppActivation::WexoAppActivation() {
  last_active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [this](Qt::ApplicationState state) {
    // While an override is set, real changes are ignored; clearing it compares against Qt's
    // current state and catches up.
    if (override_) return;
    state_changed(state == Qt::ApplicationActive);
  });
}

bool WexoAppActivation::is_active() const {
  if (override_) return *override_;
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

std::uint64_t WexoAppActivation::add_resign_observer(std::function<void()> observer) {
  return observers_.add([observer = std::move(observer)](bool active) {
    if (!active) observer();
  });
}

std::uint64_t WexoAppActivation::add_become_observer(std::function<void()> observer) {
  return observers_.add([observer = std::move(observer)](bool active) {
    if (active) observer();
  });
}

void WexoAppActivation::remove_observer(std::uint64_t id) { observers_.remove(id); }

void WexoAppActivation::state_changed(bool active) {
  if (active == last_active_) return;
  last_active_ = active;
  observers_.notify(active);
}

void WexoAppActivation::present(QWidget* window) {
  if (QLayout* l = window->layout()) l->activate();
  if (window->isVisible()) {
    window->raise();
    activate(window);
    return;
  }
  // The window is shown transparent and its opacity returns through the event queue. An opacity of
  // 0 would leave it invisible, so 1 replaces it.
  const qreal alpha = window->windowOpacity() == 0 ? 1.0 : window->windowOpacity();
  window->setWindowOpacity(0);
  window->show();
  window->raise();
  activate(window);
  // With the window as context, Qt drops the queued call if the window is destroyed first.
  QMetaObject::invokeMethod(window, [window, alpha] { window->setWindowOpacity(alpha); }, Qt::QueuedConnection);
}

void WexoAppActivation::activate(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void WexoAppActivation::set_active_for_testing(std::optional<bool> active) {
  override_ = active;
  state_changed(active.value_or(QGuiApplication::applicationState() == Qt::ApplicationActive));
}

}  // namespace brenlow
