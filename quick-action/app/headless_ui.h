#pragma once

// The front end without a display: alerts go to standard error, nothing can
// be asked, and the main thread runs posted work until the request ends.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "quick-action/request/request_handler.h"

namespace quickaction {

class HeadlessUI final : public QuickActionUI {
 public:
  void presentAlert(const std::string& title, const std::string& message) override;
  std::optional<std::filesystem::path> askForDestination(const Plan& plan, const std::string& fileName) override;
  void postToMain(std::function<void()> work) override;

  // Runs posted work on the calling (main) thread until `done` answers true.
  void run(const std::function<bool()>& done);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> work_;
};

}  // namespace quickaction
