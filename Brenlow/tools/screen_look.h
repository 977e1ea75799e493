#pragma once

// What the looks under Xvfb share: letting the window system and the main
// queue settle, and a screenshot of the whole screen into a folder.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/main_queue.h"

namespace brenlow {

inline void settle_look(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    platform::drain_main_queue();
  }
}

// Prints the picture's path; `tool` names the look in a failure.
inline void shoot_screen(const char* tool, const std::filesystem::path& folder, const char* name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const std::filesystem::path file = folder / name;
  if (!screen || !screen->grabWindow(0).save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "%s: no screenshot %s\n", tool, name);
    return;
  }
  std::printf("%s\n", file.c_str());
}

}  // namespace brenlow
