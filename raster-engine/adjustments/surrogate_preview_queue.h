#pragma once

// Runs surrogate previews off the main thread: each submitted job is
// numbered, run on a serial background queue, and its planes handed back on
// the main queue only while it is still the latest job, so a slow run never
// shows a stale preview and an abandoned one shows nothing. The document is
// never touched: runners see only the job, which no one writes while it
// lives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_queue.h"
#include "raster-engine/adjustments/surrogate_preview.h"

namespace photodoc::pixel_ops {

struct SurrogatePreviewResult {
  std::uint64_t number = 0;
  std::shared_ptr<const SurrogatePreviewJob> job;
  std::vector<Plane8> planes;  // over job->rect at job->step; empty on failure
  bool ok = false;
  std::string error;  // the runner's sentence when !ok
};

class SurrogatePreviewQueue {
 public:
  // Writes the preview planes of the job; runs on the background queue.
  using Runner = std::function<bool(const SurrogatePreviewJob& job, std::vector<Plane8>* out, std::string* err)>;
  // Receives a current result; runs on the main thread.
  using Deliver = std::function<void(SurrogatePreviewResult& result)>;

  // With its own background queue, or one shared with other owners.
  SurrogatePreviewQueue();
  explicit SurrogatePreviewQueue(std::shared_ptr<platform::SerialQueue> queue);
  // Abandons every job not yet delivered.
  ~SurrogatePreviewQueue();
  SurrogatePreviewQueue(const SurrogatePreviewQueue&) = delete;
  SurrogatePreviewQueue& operator=(const SurrogatePreviewQueue&) = delete;

  // Main thread. The job's number; earlier jobs are skipped if they have not
  // started and their results dropped if they have.
  std::uint64_t submit(std::shared_ptr<const SurrogatePreviewJob> job, Runner runner, Deliver deliver);
  // run_surrogate_job with a copy of `fn`.
  std::uint64_t submit_row_fn(std::shared_ptr<const SurrogatePreviewJob> job, fast::ByteRowFn fn, Deliver deliver);
  // run_plane_tables_preview with a copy of `tables`.
  std::uint64_t submit_tables(std::shared_ptr<const SurrogatePreviewJob> job,
                              std::vector<std::vector<std::uint8_t>> tables, Deliver deliver);
  // Drops every job submitted so far (the dialog closed or was cancelled).
  void abandon();

  std::uint64_t latest() const { return state_->latest.load(); }

 private:
  struct State {
    std::atomic<std::uint64_t> latest{0};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::shared_ptr<platform::SerialQueue> queue_;
};

}  // namespace photodoc::pixel_ops
