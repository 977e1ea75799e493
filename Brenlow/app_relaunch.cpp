#include "Brenlow/app_relaunch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>

#include "Brenlow/app_instance.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace brenlow {

bool request_application_quit() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // The quit event closes every window; one that keeps itself open refuses it.
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(app, &quit);
  return quit.isAccepted();
}

void start_new_application_instance() {
  // The new Korvi must not hand itself back to this one, which is quitting.
  release_running_instance();
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
    platform::log(platform::LogLevel::Err, "", "The new instance of Korvi could not be started.");
}

void relaunchApplication(std::function<bool()> quit, std::function<void()> start_new_instance) {
  platform::main_queue_post([quit = std::move(quit), start = std::move(start_new_instance)] {
    if (quit && quit() && start) start();
  });
}

}  // namespace brenlow
