/*
 * Keeps analytics events in memory and in storage, and posts them in batches to the endpoint's
 * /v1/events path until the server acknowledges them. An accepted event is written to storage
 * before enqueue() returns; uploadNextBatch() then sends a prefix of the list, and
 * handleBatchResult() decides whether that prefix is dropped, halved or retried later. After
 * construction the shared state is touched only in tasks of the serial queue state_, so the
 * private helpers take no lock and must be called from there. Transport and timer callbacks come
 * back through Poster, carrying the generation they started in, so that answers from before a
 * reset() or a switch-off are ignored.
 */
#include "packages/utilities/app-support/VantryEventQueue.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace utilities {

// Lets uploads and timers that outlive the queue find it gone.
struct VantryEventQueue::Poster {
  std::mutex mutex;
  // Null once closed. A callback may still hold the Poster after the event queue is gone, so the
  // pointer is checked under the mutex before each post.
  platform::SerialQueue* queue = nullptr;
  void post(std::function<void()> task) {
    // Held across async() as well, so close() cannot return while a post is halfway through using
    // the queue.
    std::lock_guard lock(mutex);
    if (queue) queue->async(std::move(task));
  }
  void close() {
    std::lock_guard lock(mutex);
    queue = nullptr;
  }
};

namespace {

}  // namespace

VantryEventQueue::VantryEventQueue(std::string endpoint, std::string apiKey,
                                   std::shared_ptr<VantryQueueStorage> storage,
                                   std::shared_ptr<VantryTransport> transport, std::shared_ptr<VantryClock> clock,
                                   std::shared_ptr<VantryRetryScheduler> scheduler, bool enabled,
                                   std::optional<std::string> acceptedUserID, std::shared_ptr<VantryLog> log)
    : endpoint_(std::move(endpoint)),
      apiKey_(std::move(apiKey)),
      storage_(std::move(storage)),
      transport_(std::move(transport)),
      clock_(std::move(clock)),
      scheduler_(std::move(scheduler)),
      log_(log ? std::move(log) : std::make_shared<VantryLog>()),
      enabled_(enabled),
      acceptedUserID_(std::move(acceptedUserID)),
      poster_(std::make_shared<Poster>()),
      state_(std::make_unique<platform::SerialQueue>("vantrylite.events")) {
  poster_->queue = state_.get();
  // Runs directly on the constructing thread, since no other caller can reach the object yet. It
  // only loads and rewrites; no upload starts until a later call asks for one.
  restore();
}

VantryEventQueue::~VantryEventQueue() {
  // The order matters: once close() returns, no late callback can post, and only then does the
  // serial queue go. Resetting it in the body means the other members still exist while it shuts
  // down.
  poster_->close();
  state_.reset();
}

// Written as vantryEncode writes {"events":[{"attempts","payload","queued_at"}],
// "version":1}, each payload encoded once: the file is rewritten after every
// change, and encoding a hundred payloads each time was most of its cost.
void VantryEventQueue::persist() {
  // Room for the fixed text: the outer frame takes 25 of these 32 bytes. Each event's keys, braces
  // and comma take 38 of the 48 added below, leaving 10 for the attempts digits.
  std::size_t size = 32;
  for (QueuedEvent& e : events_) {
    // Empty means not encoded yet, as for events read back by restore(). The attempts count is not
    // cached because retries change it.
    if (e.encodedPayload.empty()) e.encodedPayload = vantryEncode(vantryPayloadJSON(e.payload));
    if (e.encodedQueuedAt.empty())
      e.encodedQueuedAt = vantryEncode(nlohmann::json(vantryReferenceSeconds(e.queuedAt)));
    size += e.encodedPayload.size() + e.encodedQueuedAt.size() + 48;
  }
  std::string file;
  file.reserve(size);
  file += "{\"events\":[";
  for (const QueuedEvent& e : events_) {
    if (&e != &events_.front()) file += ',';
    file += "{\"attempts\":";
    file += std::to_string(e.attempts);
    file += ",\"payload\":";
    file += e.encodedPayload;
    file += ",\"queued_at\":";
    file += e.encodedQueuedAt;
    file += '}';
  }
  file += "],\"version\":1}";
  storage_->save(file);
}

// For changes that must stand in memory even if the write fails. The next persist() that succeeds
// writes the full list again, so storage catches up then.
void VantryEventQueue::persistIgnoringFailure() {
  try {
    persist();
  } catch (...) {
  }
}

void VantryEventQueue::restore() {
  try {
    std::optional<std::string> bytes = storage_->load();
    if (!bytes) return;
    const nlohmann::json file = nlohmann::json::parse(*bytes);
    // Thrown into the catch below, so a file of another version is handled like a corrupt one: the
    // list is cleared and the file removed.
    if (file.at("version").get<int>() != 1) throw std::runtime_error("foreign queue version");
    std::vector<QueuedEvent> events;
    for (const nlohmann::json& e : file.at("events")) {
      events.push_back({vantryPayloadFromJSON(e.at("payload")),
                        vantryFromReferenceSeconds(e.at("queued_at").get<double>()), e.at("attempts").get<int>(), {}});
    }
    // Entries are stored oldest first, so the excess is cut from the front: a file with three
    // events too many loses its first three.
    if (events.size() > kCapacity) events.erase(events.begin(), events.end() - kCapacity);
    // Events queued under another user are not sent for the current one. Without an accepted user,
    // events of any user are kept.
    if (acceptedUserID_)
      std::erase_if(events, [&](const QueuedEvent& e) { return e.payload.userId != *acceptedUserID_; });
    if (log_->hasSink()) log_->debug("Queue restored; count=" + std::to_string(events.size()));
    // Failures counted in an earlier run do not bring this run closer to suspending its retries.
    for (QueuedEvent& e : events) e.attempts = 0;
    events_.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    pruneExpired();
    // The rewrite brings the file in line with what the filters left. When disabled, nothing may
    // remain, neither in memory nor in storage.
    if (enabled_) {
      persist();
    } else {
      events_.clear();
      storage_->remove();
    }
  } catch (...) {
    log_->error("Queue recovery failed; local queue cleared");
    events_.clear();
    try {
      storage_->remove();
    } catch (...) {
    }
  }
}

std::chrono::system_clock::time_point VantryEventQueue::expiryCutoff() {
  return std::chrono::system_clock::now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                std::chrono::duration<double>(kExpirySeconds));
}

bool VantryEventQueue::anyExpired() const {
  const auto cutoff = expiryCutoff();
  return std::any_of(events_.begin(), events_.end(), [&](const QueuedEvent& e) { return e.queuedAt < cutoff; });
}

void VantryEventQueue::pruneExpired() {
  const auto cutoff = expiryCutoff();
  std::erase_if(events_, [&](const QueuedEvent& e) {
    // Events in flight stay even when expired, because dropInFlightBatch() expects them at the
    // head of the list in the order they were sent.
    return e.queuedAt < cutoff &&
           std::find(inFlightIDs_.begin(), inFlightIDs_.end(), e.payload.eventId) == inFlightIDs_.end();
  });
}

void VantryEventQueue::enqueue(const VantryEventPayload& payload) {
  // Encoded once: the size check and every later rewrite of the file use it.
  std::string encoded = vantryEncode(vantryPayloadJSON(payload));
  // The 13 bytes of an empty batch, without the string's terminating zero. With a limit of 65536,
  // a payload of up to 65523 bytes passes; a larger one could never be sent, and throws even while
  // the queue is disabled.
  constexpr std::size_t kBatchFrame = sizeof("{\"events\":[]}") - 1;
  if (encoded.size() + kBatchFrame > kMaxBodyBytes)
    throw VantryError(VantryError::Kind::invalidField, "A single encoded event exceeds 64 KiB");
  // Errors are carried out of the task in this pointer and rethrown in the caller once the task
  // has ended.
  std::exception_ptr failure;
  // The caller waits for the write anyway: running it here spares two thread switches.
  state_->sync_on_caller([&] {
    if (!enabled_) return;
    if (acceptedUserID_ && *acceptedUserID_ != payload.userId) {
      failure = std::make_exception_ptr(VantryError(VantryError::Kind::staleIdentity));
      return;
    }
    // What a failed write must put back: a whole copy only when expired events go, since a
    // full queue drops just one.
    std::optional<std::deque<QueuedEvent>> before;
    if (anyExpired()) before = events_;
    pruneExpired();
    std::optional<std::pair<std::size_t, QueuedEvent>> dropped;
    if (events_.size() >= kCapacity) {
      // With the whole list in flight there is nothing that may be dropped, so the new event is
      // discarded without an error.
      if (inFlightIDs_.size() >= events_.size()) return;
      // Batches are taken from the front, so the in-flight count is also the index of the oldest
      // event still waiting: with 20 in flight, events 0 to 19 stay and event 20 goes.
      const std::size_t at = inFlightIDs_.size();
      dropped.emplace(at, std::move(events_[at]));
      events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(at));
      log_->info("Queue full: oldest pending event dropped");
    }
    events_.push_back({payload, std::chrono::system_clock::now(), 0, std::move(encoded)});
    try {
      persist();
    } catch (...) {
      // Undone in reverse order: the new event leaves the end, then the dropped one returns to its
      // old index. If expired events were pruned too, the full copy replaces the list and covers
      // both.
      events_.pop_back();
      if (dropped)
        events_.insert(events_.begin() + static_cast<std::ptrdiff_t>(dropped->first), std::move(dropped->second));
      if (before) events_ = std::move(*before);
      log_->error("Event persistence failed");
      failure = std::make_exception_ptr(VantryError(VantryError::Kind::persistenceFailed));
      return;
    }
    if (log_->hasSink()) {
      // Names outside the predefined set are logged only as custom_event, which keeps the host's
      // own event names out of the log.
      const std::string name = VantryEventName::isPredefined(payload.eventName) ? payload.eventName : "custom_event";
      log_->debug("Event queued: " + name + "; pending=" + std::to_string(events_.size()));
    }
    if (events_.size() >= kAutoFlushThreshold) uploadNextBatch();
  });
  if (failure) std::rethrow_exception(failure);
}

// Lifts a suspension and forgets past failures. It does not cancel a retry already scheduled:
// uploadNextBatch() then returns at once, and sending waits for that timer.
void VantryEventQueue::requestFlush() {
  state_->async([this] {
    if (log_->hasSink()) log_->debug("Flush requested; pending=" + std::to_string(events_.size()));
    automaticRetriesSuspended_ = false;
    for (QueuedEvent& e : events_) e.attempts = 0;
    persistIgnoringFailure();
    uploadNextBatch();
  });
}

// Unlike requestFlush(), leaves attempts and suspension alone, so nothing is sent once the retries
// are exhausted.
void VantryEventQueue::resumeUploads() {
  state_->async([this] { uploadNextBatch(); });
}

void VantryEventQueue::setEnabled(bool enabled) {
  std::exception_ptr failure;
  state_->sync([&] {
    if (enabled == enabled_) return;
    // Makes answers and retry timers that are still outstanding stale; they compare this number
    // before touching any state.
    ++generation_;
    enabled_ = enabled;
    if (enabled) return;
    events_.clear();
    inFlightIDs_.clear();
    retryScheduled_ = false;
    automaticRetriesSuspended_ = false;
    try {
      storage_->remove();
    } catch (...) {
      // Memory is already cleared and the switch already off at this point; the caller only learns
      // that the stored file could not be removed.
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

// Empties the queue and changes whose events it takes, leaving the enabled switch as it is. From
// here on enqueue() refuses other users with staleIdentity; nullopt accepts any user.
void VantryEventQueue::reset(std::optional<std::string> acceptedUserID) {
  std::exception_ptr failure;
  state_->sync([&] {
    ++generation_;
    events_.clear();
    inFlightIDs_.clear();
    retryScheduled_ = false;
    automaticRetriesSuspended_ = false;
    acceptedUserID_ = std::move(acceptedUserID);
    try {
      storage_->remove();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

VantryEventQueue::Snapshot VantryEventQueue::snapshot() {
  Snapshot s;
  state_->sync([&] {
    s.events.assign(events_.begin(), events_.end());
    s.inFlight = inFlightIDs_.size();
    s.retryScheduled = retryScheduled_;
    s.suspended = automaticRetriesSuspended_;
    s.batchLimit = currentBatchLimit_;
  });
  return s;
}

// Grows the batch one event at a time from the front and keeps the last body that fits. With a
// limit of 65536 and payloads of 30000 bytes, two fit and the third ends the loop, so count is 2.
// False, for a list that is not empty, means the first event alone cannot be encoded or is too
// large.
bool VantryEventQueue::makeBatch(std::size_t* count, std::string* body) {
  const std::size_t n = std::min({events_.size(), currentBatchLimit_, kMaxBatch});
  std::vector<const VantryEventPayload*> payloads;
  bool any = false;
  for (std::size_t k = 1; k <= n; ++k) {
    payloads.push_back(&events_[k - 1].payload);
    std::string bytes;
    try {
      bytes = vantryEncodeBatch(payloads);
    } catch (...) {
      break;
    }
    if (bytes.size() > kMaxBodyBytes) break;
    *count = k;
    *body = std::move(bytes);
    any = true;
  }
  return any;
}

void VantryEventQueue::uploadNextBatch() {
  for (;;) {
    // One batch at a time: an unanswered batch, a waiting retry or a suspension each stops here.
    // This lets callers ask for an upload at any moment.
    if (!enabled_ || !inFlightIDs_.empty() || retryScheduled_ || automaticRetriesSuspended_ || events_.empty())
      return;
    pruneExpired();
    if (events_.empty()) {
      persistIgnoringFailure();
      return;
    }
    std::size_t count = 0;
    std::string body;
    if (!makeBatch(&count, &body)) {
      // The head event can never be sent, so it is removed and the loop tries the next; otherwise
      // it would block those behind it.
      events_.erase(events_.begin());
      persistIgnoringFailure();
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) inFlightIDs_.push_back(events_[i].payload.eventId);
    const std::uint64_t generation = generation_;
    platform::HttpRequest request;
    request.method = "POST";
    // Trailing slashes are stripped so that a base with or without them gives the same path.
    std::string root = endpoint_;
    while (!root.empty() && root.back() == '/') root.pop_back();
    request.url = root + "/v1/events";
    request.body = std::move(body);
    request.timeout = std::chrono::seconds(30);
    request.headers = {{"Content-Type", "application/json"}, {"x-api-key", apiKey_}};
    if (log_->hasSink()) log_->debug("Sending event batch; count=" + std::to_string(count));
    std::weak_ptr<Poster> weak = poster_;
    std::vector<std::string> ids = inFlightIDs_;
    // The callback may arrive on any thread, or before send() returns, so it only posts. The
    // captured this is used only inside the posted task, which a closed Poster refuses.
    transport_->send(std::move(request), [this, weak, ids, generation](VantryTransportResult outcome) {
      if (std::shared_ptr<Poster> poster = weak.lock()) {
        poster->post([this, outcome = std::move(outcome), ids, generation] {
          handleBatchResult(outcome, ids, generation);
        });
      }
    });
    return;
  }
}

void VantryEventQueue::handleBatchResult(const VantryTransportResult& outcome, const std::vector<std::string>& ids,
                                         std::uint64_t generation) {
  // The first test drops answers from before a reset() or switch-off; the second, answers for a
  // batch that is no longer the one in flight.
  if (generation != generation_ || ids != inFlightIDs_) return;
  const std::size_t n = ids.size();
  const VantryHTTPResponse* response = std::get_if<VantryHTTPResponse>(&outcome);
  if (!response) {
    log_->error("Event batch transport failed");
    scheduleRetry();
    return;
  }
  const long status = response->statusCode;
  if (status == 200) {
    bool acknowledged = false;
    try {
      const nlohmann::json answer = nlohmann::json::parse(response->data);
      // A 200 counts only if accepted equals the number sent. For 20 events sent and 19 accepted,
      // the whole batch is retried, so the server can see the same event id again.
      acknowledged = answer.at("accepted").is_number_integer() && answer.at("accepted").get<long long>() ==
                                                                      static_cast<long long>(n);
    } catch (...) {
    }
    if (acknowledged) {
      if (log_->hasSink()) log_->info("Event batch accepted; count=" + std::to_string(n));
      dropInFlightBatch();
      // An acknowledged batch ends the effect of earlier 413 answers, and the next batch may be
      // full size again.
      currentBatchLimit_ = kMaxBatch;
      persistIgnoringFailure();
      uploadNextBatch();
      return;
    }
  }
  if ((status >= 200 && status <= 299) || status == 429 || (status >= 500 && status <= 599)) {
    if (log_->hasSink()) log_->error("Event batch not acknowledged; HTTP=" + std::to_string(status));
    scheduleRetry();
    return;
  }
  if (status == 413) {
    if (log_->hasSink()) log_->info("Event batch too large; count=" + std::to_string(n));
    shrinkBatch(n);
    return;
  }
  if (log_->hasSink())
    log_->error("Event batch rejected; HTTP=" + std::to_string(status) + ", dropped=" + std::to_string(n));
  // What is left, such as a 400 or 404, is taken as final: these events are given up so that the
  // following ones can go out.
  dropInFlightBatch();
  persistIgnoringFailure();
  uploadNextBatch();
}

void VantryEventQueue::dropInFlightBatch() {
  const std::size_t m = inFlightIDs_.size();
  bool head = m <= events_.size();
  // Compares ids position by position before erasing. On a mismatch nothing is removed and
  // automatic sending stops, rather than deleting events that were not sent.
  for (std::size_t i = 0; head && i < m; ++i) head = events_[i].payload.eventId == inFlightIDs_[i];
  if (head) {
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(m));
  } else {
    automaticRetriesSuspended_ = true;
  }
  inFlightIDs_.clear();
}

// Halves from the number actually sent and resends at once, without counting a failure. A batch of
// 20 goes to 10, 5, 2 and 1; an event refused even on its own is discarded.
void VantryEventQueue::shrinkBatch(std::size_t n) {
  inFlightIDs_.clear();
  if (n == 1) {
    if (!events_.empty()) events_.erase(events_.begin());
  } else {
    currentBatchLimit_ = std::max<std::size_t>(1, n / 2);
  }
  persistIgnoringFailure();
  uploadNextBatch();
}

void VantryEventQueue::scheduleRetry() {
  const std::set<std::string> ids(inFlightIDs_.begin(), inFlightIDs_.end());
  inFlightIDs_.clear();
  int failures = 0;
  for (QueuedEvent& e : events_) {
    // Events in one batch can have different histories; the highest count decides. One that failed
    // twice before, sent with new ones, makes this the third failure.
    if (ids.count(e.payload.eventId)) failures = std::max(failures, ++e.attempts);
  }
  persistIgnoringFailure();
  if (failures >= kFailuresBeforeSuspension) {
    log_->error("Event retries exhausted; pending events retained");
    // The events stay queued and stored, but sending stops until requestFlush(), reset() or a
    // switch-off clears the flag.
    automaticRetriesSuspended_ = true;
    return;
  }
  retryScheduled_ = true;
  thread_local std::mt19937 rng{std::random_device{}()};
  // Seconds, doubling with each failure and capped at 32, plus up to half a second of random
  // spread: 2 to 2.5 after the first failure, 8 to 8.5 after the third.
  const double delay = std::min(std::pow(2.0, failures), 32.0) + std::uniform_real_distribution<double>(0, 0.5)(rng);
  if (log_->hasSink())
    log_->debug("Event retry scheduled; failures=" + std::to_string(failures) +
                ", delay_ms=" + std::to_string(static_cast<long long>(delay * 1000)));
  std::weak_ptr<Poster> weak = poster_;
  const std::uint64_t generation = generation_;
  scheduler_->schedule(delay, [this, weak, generation] {
    if (std::shared_ptr<Poster> poster = weak.lock()) {
      poster->post([this, generation] {
        // A stale timer must leave the flag alone, since by now it may belong to a retry scheduled
        // after the reset.
        if (generation != generation_) return;
        retryScheduled_ = false;
        uploadNextBatch();
      });
    }
  });
}

}  // namespace utilities
