#pragma once

// The analytics events waiting for the backend's acknowledgement: kept in
// one file rewritten after every change, uploaded in batches of at most 20
// with bounded, jittered back-off. Every field lives on the serial queue
// "vantrylite.events"; uploads and retry timers report back to it and are
// recognised as stale after a switch-off or reset.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "packages/utilities/app-support/vantry_services.h"
#include "packages/utilities/app-support/vantry_values.h"
#include "platform/serial_queue.h"

namespace utilities {

class VantryEventQueue {
 public:
  static constexpr std::size_t kCapacity = 100;
  static constexpr std::size_t kAutoFlushThreshold = 10;
  static constexpr std::size_t kMaxBatch = 20;
  static constexpr std::size_t kMaxBodyBytes = 65536;
  static constexpr double kExpirySeconds = 604800;
  static constexpr int kFailuresBeforeSuspension = 5;

  struct QueuedEvent {
    VantryEventPayload payload;
    std::chrono::system_clock::time_point queuedAt;
    int attempts = 0;
    // The payload as the file holds it, made on the first write.
    std::string encodedPayload;
    std::string encodedQueuedAt;
  };

  // Recovers the stored queue before returning.
  VantryEventQueue(std::string endpoint, std::string apiKey, std::shared_ptr<VantryQueueStorage> storage,
                   std::shared_ptr<VantryTransport> transport, std::shared_ptr<VantryClock> clock,
                   std::shared_ptr<VantryRetryScheduler> scheduler, bool enabled,
                   std::optional<std::string> acceptedUserID, std::shared_ptr<VantryLog> log);
  // Waits for work already on the state queue; later results find no queue.
  ~VantryEventQueue();
  VantryEventQueue(const VantryEventQueue&) = delete;
  VantryEventQueue& operator=(const VantryEventQueue&) = delete;

  // Returns once the event is on disk or silently discarded (switched off,
  // full of in-flight events); throws VantryError. Not from the state queue.
  void enqueue(const VantryEventPayload& payload);
  void requestFlush();
  void resumeUploads();
  void setEnabled(bool enabled);
  void reset(std::optional<std::string> acceptedUserID);

  // What a caller may observe, read on the state queue.
  struct Snapshot {
    std::vector<QueuedEvent> events;
    std::size_t inFlight = 0;
    bool retryScheduled = false;
    bool suspended = false;
    std::size_t batchLimit = kMaxBatch;
  };
  Snapshot snapshot();

 private:
  struct Poster;
  void restore();
  static std::chrono::system_clock::time_point expiryCutoff();
  bool anyExpired() const;
  void pruneExpired();
  void uploadNextBatch();
  bool makeBatch(std::size_t* count, std::string* body);
  void handleBatchResult(const VantryTransportResult& outcome, const std::vector<std::string>& ids,
                         std::uint64_t generation);
  void scheduleRetry();
  void dropInFlightBatch();
  void shrinkBatch(std::size_t n);
  void persist();
  void persistIgnoringFailure();

  std::string endpoint_;
  std::string apiKey_;
  std::shared_ptr<VantryQueueStorage> storage_;
  std::shared_ptr<VantryTransport> transport_;
  std::shared_ptr<VantryClock> clock_;
  std::shared_ptr<VantryRetryScheduler> scheduler_;
  std::shared_ptr<VantryLog> log_;
  // A deque: a full queue drops its oldest pending event on every enqueue.
  std::deque<QueuedEvent> events_;
  std::vector<std::string> inFlightIDs_;
  bool retryScheduled_ = false;
  bool automaticRetriesSuspended_ = false;
  std::size_t currentBatchLimit_ = kMaxBatch;
  bool enabled_;
  std::optional<std::string> acceptedUserID_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<Poster> poster_;
  std::unique_ptr<platform::SerialQueue> state_;
};

}  // namespace utilities
