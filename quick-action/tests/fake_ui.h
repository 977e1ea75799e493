/*
 * Records alerts and request ends for tests to compare, and queues the work meant for the main
 * thread. The test's own thread plays the main thread by running that queue until an end is
 * recorded. The mutex guards only the queue, not the recorded lists.
 */
#pragma once

// A request's ends and front end in one object, with the main queue run by
// the test.

#include <condition_variable>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "quick-action/request/request_handler.h"

namespace quickaction::testing {

class FakeUI final : public QuickActionUI, public RequestContext {
 public:
  void presentAlert(const std::string& title, const std::string& message) override {
    alerts.push_back({title, message});
  }
  std::optional<std::filesystem::path> askForDestination(const Plan&, const std::string&) override {
    return std::nullopt;
  }
  void postToMain(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    posted_.notify_one();
  }
  void completeRequest() override { ends.push_back("complete"); }
  void cancelRequest(const RequestError& error) override {
    // An error with code 3 is recorded as "cancel 3".
    ends.push_back("cancel " + std::to_string(error.code));
    last_error = error;
  }
  // Runs main-queue work until the request has ended.
  void run_until_ended() {
    while (ends.empty()) {
      std::unique_lock lock(mutex_);
      // The predicate also catches work posted before the wait began. After 60 seconds without
      // work the test fails instead of hanging.
      ASSERT_TRUE(posted_.wait_for(lock, std::chrono::seconds(60), [&] { return !queue_.empty(); }));
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // Unlocked before the work runs, because that work may call postToMain, which takes the same
      // mutex.
      lock.unlock();
      work();
    }
  }

  std::vector<std::pair<std::string, std::string>> alerts;
  std::vector<std::string> ends;
  RequestError last_error;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace quickaction::testing
