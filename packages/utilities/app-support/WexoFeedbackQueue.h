#pragma once

// The on-disk outbox of feedback reports: one JSON file per report, kept
// until the app-support server has accepted or refused it. Reports go out one
// at a time, oldest first, whenever the network allows; temporary failures
// are retried after 15, 30, 60, 120 and then every 300 seconds. Every outcome
// is broadcast as "WexoFeedbackQueueDidUpdate" {id, state, reason}; a sender
// hears the first outcome of its report.
//
// A report that cannot be stored is sent once from memory and its real
// outcome reported. Reports older than 30 days, and the oldest beyond 200 MiB
// of files, are dropped with a "failed" outcome.
//
// Main thread only; files are read and written on the queue
// "wexo.feedback.outbox.io".

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "packages/utilities/app-support/WexoFeedbackDelivery.h"
#include "platform/observer_list.h"
#include "platform/serial_queue.h"

namespace platform {
class NetworkPathMonitor;
}

namespace utilities {

class WexoFeedbackQueue {
 public:
  using Completion = std::function<void(const WexoFeedbackDelivery&)>;
  using Cancel = std::function<void()>;

  // What the outbox takes from its surroundings; tests replace each part.
  struct Environment {
    // The outbox folder, created when missing; none when there is no folder.
    std::function<std::optional<std::filesystem::path>()> folder;
    std::function<std::chrono::system_clock::time_point()> now;
    // Runs `work` on the main queue after `delay`; the result cancels it.
    std::function<Cancel(std::chrono::milliseconds delay, std::function<void()> work)> schedule;
    // Starts watching the network; `update` may run on any thread. Empty: a
    // network path monitor of the outbox's own.
    std::function<void(std::function<void(bool usable)> update)> watch_network;
    // Sends one report body; the completion runs on the main thread.
    std::function<void(std::string body, Completion completion)> send;
  };

  static constexpr std::chrono::hours kMaxAge{24 * 30};
  static constexpr std::uintmax_t kMaxFolderBytes = std::uintmax_t(200) << 20;

  // <Application Support>/feedback-outbox, the real clock, main-queue
  // timers, the network path monitor and `postReport`.
  static Environment default_environment();
  static WexoFeedbackQueue& shared();

  explicit WexoFeedbackQueue(Environment environment);
  ~WexoFeedbackQueue();
  WexoFeedbackQueue(const WexoFeedbackQueue&) = delete;
  WexoFeedbackQueue& operator=(const WexoFeedbackQueue&) = delete;

  // Once: watches the network, counts the folder and runs a first pass.
  void start();
  // Stores the report and sends it when it can. `id` is the sender's
  // report id; the completion hears the report's first outcome.
  void enqueue(nlohmann::json body, double id, Completion completion = nullptr);
  // Starts a sending pass, or one more after the running one.
  void flush();

  int pendingCount() const { return pending_count_; }
  // Called on the main thread whenever `pendingCount` is counted again.
  std::uint64_t add_pending_count_observer(std::function<void(int)> observer);
  void remove_pending_count_observer(std::uint64_t id);

  // Sends one report body to "<endpoint>/report"; the completion runs once,
  // on the main thread (at once, on the calling thread, when nothing can be sent).
  static void postReport(std::string body, Completion completion);

 private:
  struct PassItem {
    std::optional<std::filesystem::path> file;  // none: a report held in memory
    std::string body;
    double id = 0;
  };
  struct Listing {
    std::vector<std::filesystem::path> files;
    std::vector<std::pair<double, std::string>> dropped;  // id and reason
  };

  void on_network(bool usable);
  void refresh_pending_count();
  void send_next(std::shared_ptr<std::vector<PassItem>> pass, std::size_t position);
  void end_pass();
  void schedule_retry();
  void report_outcome(const WexoFeedbackDelivery& delivery, double id);
  std::weak_ptr<WexoFeedbackQueue*> weak_self() const { return alive_; }
  // Runs `task` on the main thread if the outbox still exists then.
  static void on_main(std::weak_ptr<WexoFeedbackQueue*> weak, std::function<void(WexoFeedbackQueue&)> task);
  static Listing list_files(const std::optional<std::filesystem::path>& folder,
                            std::chrono::system_clock::time_point now);

  Environment env_;
  int pending_count_ = 0;
  bool is_online_ = true;
  bool started_ = false;
  bool flushing_ = false;
  bool needs_another_pass_ = false;
  std::vector<int> backoff_schedule_{15, 30, 60, 120, 300};
  std::size_t backoff_step_ = 0;
  std::int64_t last_name_stamp_ = 0;  // the stamp of the last report file named
  Cancel retry_work_;
  std::map<double, Completion> first_outcome_;
  std::vector<PassItem> unstored_;
  platform::ObserverList<int> count_observers_;

  std::unique_ptr<platform::NetworkPathMonitor> monitor_;
  std::shared_ptr<WexoFeedbackQueue*> alive_;
  platform::SerialQueue io_{"wexo.feedback.outbox.io"};
};

}  // namespace utilities
