/*
 * Runs preview work on a serial queue and returns results through the main queue, with one shared
 * atomic counter telling current work from stale. Submitting takes a new number from the counter,
 * and a job goes on only while the counter still equals it, checked before the runner and again
 * before delivery. The two convenience forms wrap a run function as the runner and take that same
 * path.
 */
#include "raster-engine/adjustments/surrogate_preview_queue.h"

#include <utility>

#include "platform/main_queue.h"

namespace photodoc::pixel_ops {

SurrogatePreviewQueue::SurrogatePreviewQueue()
    : SurrogatePreviewQueue(std::make_shared<platform::SerialQueue>("surrogate-preview")) {}

SurrogatePreviewQueue::SurrogatePreviewQueue(std::shared_ptr<platform::SerialQueue> queue) : queue_(std::move(queue)) {}

SurrogatePreviewQueue::~SurrogatePreviewQueue() { abandon(); }

// Moving the counter on is enough, since no number handed out equals it any more: after submit
// returns 1, abandon sets 2 and the next submit returns 3.
void SurrogatePreviewQueue::abandon() { state_->latest.fetch_add(1); }

std::uint64_t SurrogatePreviewQueue::submit(std::shared_ptr<const SurrogatePreviewJob> job, Runner runner,
                                            Deliver deliver) {
  const std::uint64_t number = state_->latest.fetch_add(1) + 1;
  // The closure holds the shared state and not this, so it can still run after the queue object is
  // gone.
  queue_->async([state = state_, number, job = std::move(job), runner = std::move(runner),
                 deliver = std::move(deliver)]() mutable {
    if (state->latest.load() != number) return;
    auto result = std::make_shared<SurrogatePreviewResult>();
    result->number = number;
    result->job = job;
    result->ok = runner(*job, &result->planes, &result->error);
    if (!result->ok) result->planes.clear();
    platform::main_queue_post([state, result, deliver = std::move(deliver)] {
      // A newer submit or an abandon may have come while the runner worked or this post waited.
      if (state->latest.load() == result->number) deliver(*result);
    });
  });
  return number;
}

std::uint64_t SurrogatePreviewQueue::submit_row_fn(std::shared_ptr<const SurrogatePreviewJob> job, fast::ByteRowFn fn,
                                                   Deliver deliver) {
  return submit(
      std::move(job),
      [fn = std::move(fn)](const SurrogatePreviewJob& j, std::vector<Plane8>* out, std::string* err) {
        return run_surrogate_job(fn, j, out, err);
      },
      std::move(deliver));
}

std::uint64_t SurrogatePreviewQueue::submit_tables(std::shared_ptr<const SurrogatePreviewJob> job,
                                                   std::vector<std::vector<std::uint8_t>> tables, Deliver deliver) {
  return submit(
      std::move(job),
      [tables = std::move(tables)](const SurrogatePreviewJob& j, std::vector<Plane8>* out, std::string* err) {
        return run_plane_tables_preview(tables, j, out, err);
      },
      std::move(deliver));
}

}  // namespace photodoc::pixel_ops
