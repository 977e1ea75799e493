#pragma once

// The one offscreen application of the interface benchmarks, made on first
// use, with the main queue driven by its event loop.

#include <QApplication>

#include <cstdlib>

#include "Brenlow/WexoMainQueueDriver.h"

namespace brenlow {

inline QApplication& app() {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
