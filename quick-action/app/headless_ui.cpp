/*
 * Runs posted work in posting order on whichever thread calls run; a mutex guards the queue
 * because other threads may post to it. Alerts are printed at once and destination questions get
 * no answer.
 */
#include "quick-action/app/headless_ui.h"

#include <cstdio>

namespace quickaction {

void HeadlessUI::presentAlert(const std::string& title, const std::string& message) {
  std::fprintf(stderr, "%s\n%s\n", title.c_str(), message.c_str());
}

std::optional<std::filesystem::path> HeadlessUI::askForDestination(const Plan&, const std::string&) {
  return std::nullopt;
}

void HeadlessUI::postToMain(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  ready_.notify_one();
}

void HeadlessUI::run(const std::function<bool()>& done) {
  while (!done()) {
    std::function<void()> next;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !work_.empty(); });
      next = std::move(work_.front());
      work_.pop_front();
    }
    // Called with the mutex released, so the work may itself call postToMain.
    next();
  }
}

}  // namespace quickaction
