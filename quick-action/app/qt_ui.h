#pragma once

// The front end with a display: Qt alerts and save dialogs, always shown on
// the main thread, and the Qt event loop as the main queue.

#include <QObject>

#include "quick-action/request/request_handler.h"

namespace quickaction {

class QtUI final : public QuickActionUI {
 public:
  explicit QtUI(QObject* main_thread_object) : main_(main_thread_object) {}

  void presentAlert(const std::string& title, const std::string& message) override;
  std::optional<std::filesystem::path> askForDestination(const Plan& plan, const std::string& fileName) override;
  void postToMain(std::function<void()> work) override;

 private:
  QObject* main_;
};

}  // namespace quickaction
