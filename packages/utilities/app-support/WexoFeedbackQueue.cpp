/*
 * Keeps reports in an outbox folder, one JSON file each, until the server accepts them or refuses
 * them for good. enqueue() stores a report and calls flush(), whose pass lists the folder and
 * hands the reports to env_.send one at a time in name order. For a stored report, an answer of
 * queued ends the pass and schedules a retry, while a final answer deletes the file. Folder work
 * runs on io_; the queue's own state is touched on the main queue, where on_main() brings the
 * results back. Callers of start(), enqueue() and flush() therefore belong on the main thread.
 */
#include "packages/utilities/app-support/WexoFeedbackQueue.h"

#include <algorithm>
#include <system_error>

#include "packages/utilities/app-support/feedback_transport.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/network_monitor.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "platform/uuid.h"

namespace utilities {

namespace fs = std::filesystem;

namespace {

// Report bodies carry Base64 attachments: tens of megabytes at the most.
constexpr std::size_t kMaxReportFileBytes = std::size_t(256) << 20;
// A fixed width makes text order equal to time order. Millisecond times such as 1700000000000 have
// 13 digits, so two leading zeros fill the field. parse_name() relies on the same width, so
// changing it would make files already in the outbox unreadable by name.
constexpr std::size_t kStampDigits = 15;

std::int64_t millis(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// For example, 1700000000000 becomes "001700000000000". A time before the epoch becomes 0, since a
// minus sign would break the sorting.
std::string padded_stamp(std::int64_t ms) {
  std::string digits = std::to_string(ms < 0 ? 0 : ms);
  if (digits.size() < kStampDigits) digits.insert(0, kStampDigits - digits.size(), '0');
  return digits;
}

// The enqueue time and the report id written into a file name.
bool parse_name(const std::string& name, std::int64_t* enqueued_ms, double* id) {
  // The minimum of 17 characters covers the stamp, its dash and at least one more character, so
  // the index below stays in range.
  if (name.size() < kStampDigits + 2 || name[kStampDigits] != '-') return false;
  long long ms = 0;
  if (!platform::parse_int(std::string_view(name).substr(0, kStampDigits), &ms)) return false;
  *enqueued_ms = ms;
  std::size_t last_dash = name.rfind('-');
  *id = 0;
  // In "001700000000000-42-1a2b3c4d.json" the last dash is at 18, so the id is the 2 characters
  // from position 16, "42". Searching from the end keeps a minus sign in the id from being taken
  // for the separator. Without a second dash the id stays 0.
  if (last_dash > kStampDigits + 1)
    platform::parse_double(std::string_view(name).substr(kStampDigits + 1, last_dash - kStampDigits - 1), id);
  return true;
}

}  // namespace

WexoFeedbackQueue::Environment WexoFeedbackQueue::default_environment() {
  Environment env;
  env.folder = []() -> std::optional<fs::path> {
    fs::path folder = platform::application_support_dir() / "feedback-outbox";
    platform::ensure_private_dir(folder);
    return folder;
  };
  env.now = [] { return std::chrono::system_clock::now(); };
  env.schedule = [](std::chrono::milliseconds delay, std::function<void()> work) -> Cancel {
    // Sharing the timer makes the closure copyable, as std::function demands, and keeps the timer
    // object alive while the cancel function is held.
    auto timer = std::make_shared<platform::Timer>(platform::Timer::once(delay, std::move(work)));
    return [timer] { timer->cancel(); };
  };
  env.send = [](std::string body, Completion completion) { postReport(std::move(body), std::move(completion)); };
  return env;
}

WexoFeedbackQueue& WexoFeedbackQueue::shared() {
  // Not deleted, so timers, network callbacks and late answers find the shared queue until the
  // process ends.
  static WexoFeedbackQueue* queue = new WexoFeedbackQueue(default_environment());
  return *queue;
}

WexoFeedbackQueue::WexoFeedbackQueue(Environment environment)
    : env_(std::move(environment)), alive_(std::make_shared<WexoFeedbackQueue*>(this)) {}

WexoFeedbackQueue::~WexoFeedbackQueue() {
  *alive_ = nullptr;
  // Stops a waiting retry. Work already posted is held off by the cleared pointer instead, which
  // on_main() and the send callbacks test before touching the queue.
  if (retry_work_) retry_work_();
}

// Static and given a weak reference, so that work on io_ can call it without touching a queue that
// may be gone. The test runs on the main queue, so it holds for the whole task provided the queue
// is also destroyed there.
void WexoFeedbackQueue::on_main(std::weak_ptr<WexoFeedbackQueue*> weak, std::function<void(WexoFeedbackQueue&)> task) {
  platform::main_queue_post([weak, task = std::move(task)] {
    std::shared_ptr<WexoFeedbackQueue*> alive = weak.lock();
    if (alive && *alive) task(**alive);
  });
}

void WexoFeedbackQueue::postReport(std::string body, Completion completion) {
  std::string url;
  // A misconfigured address is final and costs the report its file, whereas a missing server or a
  // plain address keeps it waiting. In these three cases the completion runs before postReport()
  // returns, so callers must be ready for a direct call back.
  switch (appSupportAddress("/report", true, &url)) {
    case AppSupportAddress::usable:
      break;
    case AppSupportAddress::misconfigured:
      completion(WexoFeedbackDelivery::failedPermanent("the endpoint is misconfigured"));
      return;
    case AppSupportAddress::not_set_up:
      completion(WexoFeedbackDelivery::queued("no app-support server is set up \u2014 the report stays in the outbox"));
      return;
    case AppSupportAddress::not_https:
      completion(WexoFeedbackDelivery::queued(
          "the app-support server address does not use https \u2014 the report stays in the outbox"));
      return;
  }
  platform::HttpSession::shared().start(reportRequest(std::move(url), std::move(body)),
                                        [completion = std::move(completion)](platform::HttpResponse response) {
                                          WexoFeedbackDelivery delivery = classifyReportResponse(response);
                                          // The answer is moved to the main queue because the
                                          // completion goes on to change the queue's state.
                                          platform::main_queue_post([completion, delivery] { completion(delivery); });
                                        });
}

void WexoFeedbackQueue::start() {
  if (started_) return;
  started_ = true;
  std::weak_ptr<WexoFeedbackQueue*> weak = alive_;
  auto update = [weak](bool usable) {
    platform::main_queue_post([weak, usable] {
      std::shared_ptr<WexoFeedbackQueue*> alive = weak.lock();
      if (alive && *alive) (*alive)->on_network(usable);
    });
  };
  if (env_.watch_network) {
    // An environment with its own watcher replaces the system monitor, so the two are not run
    // together.
    env_.watch_network(update);
  } else {
    monitor_ = std::make_unique<platform::NetworkPathMonitor>("wexo.feedback.outbox.net");
    monitor_->start(update);
  }
  refresh_pending_count();
  flush();
}

void WexoFeedbackQueue::on_network(bool usable) {
  bool was_online = is_online_;
  is_online_ = usable;
  // Only the change from offline to online starts a pass; repeated online notices do not. The
  // delays begin again from the first step, since earlier failures may have come from the lost
  // connection.
  if (usable && !was_online) {
    backoff_step_ = 0;
    flush();
  }
}

void WexoFeedbackQueue::enqueue(nlohmann::json body, double id, Completion completion) {
  // Registered before the background work starts, so even the earliest outcome finds it. A second
  // enqueue with the same id replaces a completion that is still waiting.
  if (completion) first_outcome_[id] = std::move(completion);
  auto now = env_.now();
  std::int64_t enqueued = millis(now);
  // Names sort by their stamp, so each report's stamp is later than the one
  // before it, even within one millisecond or when the clock steps back; the
  // order of delivery is then the order of enqueue.
  std::int64_t stamp = std::max(enqueued, last_name_stamp_ + 1);
  last_name_stamp_ = stamp;
  bool online = is_online_;
  auto folder_of = env_.folder;
  // The folder function is copied and the rest is captured by value, so the task uses no member of
  // a queue that may be destroyed meanwhile.
  io_.async([weak = weak_self(), folder_of, body = std::move(body), id, enqueued, stamp, online]() mutable {
    std::optional<fs::path> folder = folder_of ? folder_of() : std::nullopt;
    // enqueuedAt keeps the real clock time, while the file name carries the stamp, which may be
    // later.
    nlohmann::json file{{"id", id}, {"enqueuedAt", enqueued}, {"attempts", 0}, {"payload", body}};
    bool stored = false;
    std::string text;
    try {
      // dump() throws when a string is not valid UTF-8; the handler then treats the report as not
      // stored.
      text = file.dump();
      if (folder) {
        std::string name = padded_stamp(stamp) + "-" + platform::format_fixed(id, 0) + "-" +
                           platform::random_uuid_text().substr(0, 8) + ".json";
        stored = platform::write_file_atomically(*folder / name, text, nullptr, 0600);
      }
    } catch (const nlohmann::json::exception&) {
      stored = false;
    }
    std::string payload;
    if (!stored) {
      try {
        payload = body.dump();
      } catch (const nlohmann::json::exception&) {
      }
    }
    on_main(weak, [stored, id, online, payload = std::move(payload)](WexoFeedbackQueue& q) mutable {
      q.refresh_pending_count();
      if (!stored) {
        // The body is kept in memory for the next pass. The empty file field is what tells
        // send_next() that there is nothing on disk to read or delete.
        if (!payload.empty()) q.unstored_.push_back({std::nullopt, std::move(payload), id});
        q.report_outcome(WexoFeedbackDelivery::queued("could not be saved to disk \u2014 will try to send now"), id);
      }
      // A new report is tried without regard to earlier waiting, and a later failure starts again
      // with the first delay.
      q.backoff_step_ = 0;
      // This is the state at the time of the call, not now. flush() checks the current state again
      // and does nothing if the connection has gone.
      if (online) {
        q.flush();
      } else {
        q.report_outcome(WexoFeedbackDelivery::queued(
                             "you\u2019re offline \u2014 it will be sent automatically when you\u2019re back online"),
                         id);
      }
    });
  });
}

// Runs on io_ and both lists and prunes. The result holds the files to send, oldest first, and the
// id and reason of each deleted report, which flush() announces on the main queue.
WexoFeedbackQueue::Listing WexoFeedbackQueue::list_files(const std::optional<fs::path>& folder,
                                                         std::chrono::system_clock::time_point now) {
  Listing listing;
  if (!folder) return listing;
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  if (ec) return listing;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() == ".json") listing.files.push_back(it->path());
  }
  std::sort(listing.files.begin(), listing.files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

  // Reports past their time, then the oldest beyond the size limit, are dropped.
  std::int64_t oldest_kept = millis(now - kMaxAge);
  std::vector<fs::path> kept;
  std::vector<std::uintmax_t> sizes;
  std::uintmax_t total = 0;
  for (const fs::path& file : listing.files) {
    std::int64_t enqueued = 0;
    double id = 0;
    bool named = parse_name(file.filename().string(), &enqueued, &id);
    // A name that does not parse has no known age, so it is not dropped here, but its size still
    // counts below.
    if (named && enqueued < oldest_kept) {
      std::error_code remove_ec;
      // A report is announced as dropped only if its file was really removed.
      if (fs::remove(file, remove_ec))
        listing.dropped.emplace_back(id, "the report could not be sent within 30 days and was dropped");
      continue;
    }
    std::error_code size_ec;
    std::uintmax_t size = fs::file_size(file, size_ec);
    // A size that cannot be read counts as 0, so the error value does not swell the total and push
    // out other reports.
    if (size_ec) size = 0;
    kept.push_back(file);
    sizes.push_back(size);
    total += size;
  }
  std::size_t first = 0;
  // With sizes 4, 3 and 2 and a limit of 6, the total of 9 is too much; removing the first leaves
  // 5 and the loop stops. A file that cannot be deleted is also subtracted and left out of the
  // list, so the loop moves on.
  while (total > kMaxFolderBytes && first < kept.size()) {
    std::int64_t enqueued = 0;
    double id = 0;
    parse_name(kept[first].filename().string(), &enqueued, &id);
    std::error_code remove_ec;
    if (fs::remove(kept[first], remove_ec))
      listing.dropped.emplace_back(id, "the outbox grew past its size limit and this report, the oldest, was dropped");
    total -= sizes[first];
    ++first;
  }
  listing.files.assign(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.end());
  return listing;
}

void WexoFeedbackQueue::refresh_pending_count() {
  auto folder_of = env_.folder;
  // Counting on io_ places it behind writes and deletions already submitted there, so it sees
  // their effect.
  io_.async([weak = weak_self(), folder_of] {
    std::optional<fs::path> folder = folder_of ? folder_of() : std::nullopt;
    int count = 0;
    if (folder) {
      std::error_code ec;
      for (fs::directory_iterator it(*folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        count += it->path().extension() == ".json";
    }
    on_main(weak, [count](WexoFeedbackQueue& q) {
      q.pending_count_ = count;
      q.count_observers_.notify(count);
    });
  });
}

void WexoFeedbackQueue::flush() {
  if (!is_online_) return;
  // One pass runs at a time, otherwise the same file could be sent twice. Several requests during
  // a pass collapse into one further pass, which end_pass() starts.
  if (flushing_) {
    needs_another_pass_ = true;
    return;
  }
  flushing_ = true;
  // This pass does the work of the waiting retry, so the timer is cancelled.
  if (retry_work_) {
    retry_work_();
    retry_work_ = nullptr;
  }
  auto pass = std::make_shared<std::vector<PassItem>>();
  // Reports that could not be stored go first: they get their one attempt now.
  for (PassItem& item : unstored_) pass->push_back(std::move(item));
  unstored_.clear();
  auto folder_of = env_.folder;
  auto now = env_.now();
  // The pass stays in shared memory because it travels through the io queue, the main queue and
  // the send callbacks until its last item is done.
  io_.async([weak = weak_self(), folder_of, now, pass] {
    Listing listing = list_files(folder_of ? folder_of() : std::nullopt, now);
    on_main(weak, [pass, listing = std::move(listing)](WexoFeedbackQueue& q) {
      for (const fs::path& file : listing.files) pass->push_back({file, {}, 0});
      for (const auto& [id, reason] : listing.dropped)
        q.report_outcome(WexoFeedbackDelivery::failedPermanent(reason), id);
      if (!listing.dropped.empty()) q.refresh_pending_count();
      q.send_next(pass, 0);
    });
  });
}

void WexoFeedbackQueue::end_pass() {
  // The flag must be cleared before flush() is called, or flush() would merely ask for another
  // pass again.
  flushing_ = false;
  if (needs_another_pass_) {
    needs_another_pass_ = false;
    flush();
  }
}

void WexoFeedbackQueue::send_next(std::shared_ptr<std::vector<PassItem>> pass, std::size_t position) {
  // Also checked between reports: when the connection goes, the stored files still ahead stay on
  // disk for the next pass.
  if (position >= pass->size() || !is_online_) {
    end_pass();
    return;
  }
  PassItem& item = (*pass)[position];
  if (!item.file) {
    double id = item.id;
    env_.send(std::move(item.body), [weak = weak_self(), pass, position,
                                     id](const WexoFeedbackDelivery& delivery) {
      std::shared_ptr<WexoFeedbackQueue*> alive = weak.lock();
      if (!alive || !*alive) return;
      WexoFeedbackQueue& q = **alive;
      // It was sent once, as promised; a report that must wait cannot, unstored.
      if (delivery.kind == WexoFeedbackDelivery::Kind::queued) {
        q.report_outcome(WexoFeedbackDelivery::failedPermanent(
                             "could not be saved to disk, and the one attempt to send it failed: " + delivery.reason),
                         id);
      } else {
        if (delivery.kind == WexoFeedbackDelivery::Kind::delivered) q.backoff_step_ = 0;
        q.report_outcome(delivery, id);
      }
      q.send_next(pass, position + 1);
    });
    return;
  }
  // Stored bodies are read when their turn comes, so a pass over many large reports holds paths
  // rather than contents.
  fs::path file = *item.file;
  io_.async([weak = weak_self(), file, pass, position] {
    std::string text;
    std::string payload;
    double id = 0;
    bool readable = platform::read_file(file, &text, nullptr, kMaxReportFileBytes);
    if (readable) {
      // With exceptions turned off, broken JSON yields a discarded value, which is not an object
      // and so fails the next test.
      nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
      readable = parsed.is_object() && parsed.contains("payload") && parsed["payload"].is_object();
      if (readable) {
        try {
          payload = parsed["payload"].dump();
        } catch (const nlohmann::json::exception&) {
          readable = false;
        }
        if (parsed.contains("id") && parsed["id"].is_number()) id = parsed["id"].get<double>();
      }
    }
    // A file without a usable payload is deleted and the pass goes on; left in place, it would be
    // met again in each later pass.
    if (!readable) {
      std::error_code ec;
      fs::remove(file, ec);
      on_main(weak, [pass, position](WexoFeedbackQueue& q) {
        q.refresh_pending_count();
        q.send_next(pass, position + 1);
      });
      return;
    }
    on_main(weak, [pass, position, file, id, payload = std::move(payload)](WexoFeedbackQueue& q) mutable {
      q.env_.send(std::move(payload), [weak = q.weak_self(), pass, position, file,
                                       id](const WexoFeedbackDelivery& delivery) {
        std::shared_ptr<WexoFeedbackQueue*> alive = weak.lock();
        if (!alive || !*alive) return;
        WexoFeedbackQueue& q = **alive;
        // Waiting stops the whole pass, so later reports do not overtake this one. Its file stays
        // and the retry begins from the oldest again.
        if (delivery.kind == WexoFeedbackDelivery::Kind::queued) {
          q.report_outcome(delivery, id);
          q.end_pass();
          q.schedule_retry();
          return;
        }
        // The file goes only after a final answer, so a report whose answer did not arrive is sent
        // again. The next report starts after the deletion, which keeps a following pass from
        // listing this file.
        q.io_.async([weak, file, pass, position, id, delivery] {
          std::error_code ec;
          fs::remove(file, ec);
          on_main(weak, [pass, position, id, delivery](WexoFeedbackQueue& q) {
            q.refresh_pending_count();
            if (delivery.kind == WexoFeedbackDelivery::Kind::delivered) q.backoff_step_ = 0;
            q.report_outcome(delivery, id);
            q.send_next(pass, position + 1);
          });
        });
      });
    });
  });
}

void WexoFeedbackQueue::schedule_retry() {
  // The count may still be on its way from the io queue: ask it there.
  auto folder_of = env_.folder;
  io_.async([weak = weak_self(), folder_of] {
    bool any = false;
    if (std::optional<fs::path> folder = folder_of ? folder_of() : std::nullopt) {
      std::error_code ec;
      for (fs::directory_iterator it(*folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") {
          any = true;
          break;
        }
    }
    on_main(weak, [any](WexoFeedbackQueue& q) {
      // With no stored report left there is nothing to retry, so no timer is set and the step
      // stays as it is.
      if (!any) return;
      // The schedule must not be empty, as size() - 1 would wrap around. With three entries,
      // failures in a row use entries 0, 1, 2 and then 2 again.
      std::size_t last = q.backoff_schedule_.size() - 1;
      int delay = q.backoff_schedule_[std::min(q.backoff_step_, last)];
      q.backoff_step_ = std::min(q.backoff_step_ + 1, last);
      if (q.retry_work_) q.retry_work_();
      q.retry_work_ = q.env_.schedule(std::chrono::seconds(delay), [weak = q.weak_self()] {
        // The timer may fire after the queue is gone. Clearing retry_work_ first shows flush()
        // that no timer is left to cancel.
        std::shared_ptr<WexoFeedbackQueue*> alive = weak.lock();
        if (alive && *alive) {
          (*alive)->retry_work_ = nullptr;
          (*alive)->flush();
        }
      });
    });
  });
}

void WexoFeedbackQueue::report_outcome(const WexoFeedbackDelivery& delivery, double id) {
  auto it = first_outcome_.find(id);
  if (it != first_outcome_.end()) {
    // The completion is taken out of the map before it is called, so it runs once and may itself
    // enqueue a report with the same id. It hears the first outcome, even if that is queued; later
    // ones go out as notifications alone.
    Completion completion = std::move(it->second);
    first_outcome_.erase(it);
    completion(delivery);
  }
  nlohmann::json info{{"id", id}, {"state", delivery.state()}};
  if (delivery.kind != WexoFeedbackDelivery::Kind::delivered) info["reason"] = delivery.reason;
  platform::NotificationCenter::shared().post("WexoFeedbackQueueDidUpdate", std::move(info));
}

// Observers are called on the main queue after each recount, without a comparison with the
// previous number.
std::uint64_t WexoFeedbackQueue::add_pending_count_observer(std::function<void(int)> observer) {
  return count_observers_.add(std::move(observer));
}

void WexoFeedbackQueue::remove_pending_count_observer(std::uint64_t id) { count_observers_.remove(id); }

}  // namespace utilities
