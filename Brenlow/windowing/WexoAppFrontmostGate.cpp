/*
 * Keeps raise requests for windows above the normal level while the application is inactive, and
 * runs them once it becomes active. allowOrderFront either lets the caller go ahead or queues the
 * request, and cancel takes it out again. The one become observer, added at the first deferral,
 * empties the queue.
 */
#include "Brenlow/windowing/WexoAppFrontmostGate.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/window_levels.h"

namespace brenlow {

namespace {

struct Pending {
  QPointer<QWidget> window;
  std::function<void()> order_front;
};

std::vector<Pending>& pending() {
  static std::vector<Pending> list;
  return list;
}

void install_observer_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  WexoAppActivation::shared().add_become_observer([] {
    // The queue is emptied before the first callback runs, so a callback that defers or cancels
    // changes the new list and not the one being walked.
    std::vector<Pending> taken;
    taken.swap(pending());
    for (Pending& p : taken) {
      if (p.window && p.order_front) p.order_front();
    }
  });
}

void drop(const QWidget* window) {
  std::erase_if(pending(), [window](const Pending& p) { return !p.window || p.window == window; });
}

}  // namespace

namespace WexoAppFrontmostGate {

bool allowOrderFront(QWidget* window, const std::function<void()>& order_front) {
  if (window_level(window) > wexo_level::normal && !WexoAppActivation::shared().is_active()) {
    deferOrderFront(window, order_front);
    return false;
  }
  return true;
}

void deferOrderFront(QWidget* window, std::function<void()> order_front) {
  install_observer_once();
  // Dropping first moves a repeated window to the end: A, B, A leaves B, A.
  drop(window);
  pending().push_back({window, std::move(order_front)});
}

bool isDeferred(const QWidget* window) {
  return std::any_of(pending().begin(), pending().end(), [window](const Pending& p) { return p.window == window; });
}

void cancel(const QWidget* window) { drop(window); }

}  // namespace WexoAppFrontmostGate

}  // namespace brenlow
