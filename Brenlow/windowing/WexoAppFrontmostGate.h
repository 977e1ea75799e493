#pragma once

// Holds back bringing a floating window to the front while Korvi is not the
// active application: the request waits and runs, in order, when Korvi
// becomes active again. A window of the normal level is never held. Main
// thread only.

#include <functional>

class QWidget;

namespace brenlow {

namespace WexoAppFrontmostGate {

// False when the request was held back (and is now pending).
bool allowOrderFront(QWidget* window, const std::function<void()>& order_front);
// Queues `order_front` for the next activation; a window waits once, last.
void deferOrderFront(QWidget* window, std::function<void()> order_front);
bool isDeferred(const QWidget* window);
void cancel(const QWidget* window);

}  // namespace WexoAppFrontmostGate

}  // namespace brenlow
