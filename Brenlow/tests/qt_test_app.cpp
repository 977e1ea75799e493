#include "Brenlow/tests/qt_test_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "Brenlow/WexoMainQueueDriver.h"
#include "testing/main_queue_between_tests.h"

namespace brenlow {

namespace {

// A key press a test sends leaves Qt believing its modifiers held until a
// key is released: the offscreen platform has no keyboard to ask, so a click
// in the next test would read Ctrl or Shift as held. Released as a keyboard
// releases them.
void release_held_modifiers() {
  if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
  QWidget sink;
  QTest::keyRelease(&sink, Qt::Key_Control, Qt::NoModifier);
}

// One pass of the event loop, deleteLater's deletions included.
void event_round() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void ensure_qt_test_application() {
  if (QApplication::instance()) return;
  // KORVI_TEST_ON_SCREEN=1 keeps the environment's platform, to look at a
  // test window on a (virtual) display.
  const char* on_screen = std::getenv("KORVI_TEST_ON_SCREEN");
  if (!on_screen || std::string(on_screen) != "1") setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "brenlow_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  (void)app;
  install_qt_main_queue_driver();
  // What a test left queued runs before the next test starts, and no key it
  // pressed stays held.
  korvi::testing::drain_main_queue_after_each_test(event_round, release_held_modifiers);
}

void drain_events_until_quiet() { korvi::testing::drain_main_queue_until_quiet(event_round, std::chrono::seconds(1)); }

bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    event_round();
    if (done && done()) return true;
    if (clock.elapsed() >= timeout.count()) return done ? done() : false;
  }
}

void run_events_for(std::chrono::milliseconds duration) { run_events_until(nullptr, duration); }

}  // namespace brenlow

// Qt's font and platform libraries keep process-lifetime caches that the leak
// checker would report at exit, and OpenImageIO 2.4's JPEG 2000 writer drops
// its image on close, and x265 keeps blocks once it has encoded; they are
// not Korvi's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\nleak:opj_image_create\nleak:libx265.so\n"
         // A plug-in scan still running on its queue's thread at exit holds
         // its scope stack in that thread's storage, which the exit check
         // now and then does not see: the stack and glibc's record of its
         // destructor read as leaks.
         "leak:wexoofx::PluginScope::PluginScope\nleak:__cxa_thread_atexit_impl\n";
}
