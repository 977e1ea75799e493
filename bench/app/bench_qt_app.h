#pragma once

// The one application of the interface benchmarks, made on first use, with
// the main queue driven by its event loop: offscreen unless QT_QPA_PLATFORM
// asks for another platform (xcb under a window manager, for X round trips).

#include <QApplication>

#include <cstdlib>

#include "Brenlow/WexoMainQueueDriver.h"

namespace brenlow {

inline QApplication& app() {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_app";
    static char* argv[] = {name, nullptr};
    auto* a = new QApplication(argc, argv);
    install_qt_main_queue_driver();
    return a;
  }();
  return *application;
}

}  // namespace brenlow
