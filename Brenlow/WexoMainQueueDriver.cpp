#include "Brenlow/WexoMainQueueDriver.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

#include "platform/main_queue.h"

namespace brenlow {

namespace {

std::atomic<bool> g_drain_scheduled{false};

void drain() {
  // Cleared before draining so that tasks posted by the drained tasks schedule the next turn.
  g_drain_scheduled.store(false);
  platform::drain_main_queue();
}

}  // namespace

void install_qt_main_queue_driver() {
  platform::mark_main_thread();
  platform::set_main_queue_waker([] {
    if (g_drain_scheduled.exchange(true)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      g_drain_scheduled.store(false);
      return;
    }
    QMetaObject::invokeMethod(app, &drain, Qt::QueuedConnection);
  });
  // Anything posted before the driver existed.
  g_drain_scheduled.store(true);
  QMetaObject::invokeMethod(QCoreApplication::instance(), &drain, Qt::QueuedConnection);
}

}  // namespace brenlow
