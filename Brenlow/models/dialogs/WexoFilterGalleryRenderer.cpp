/*
 * Renders chains on a background queue and publishes pictures, errors and thumbnails on the main
 * queue. One preview render runs at a time: drain() takes the pending chain, and finish() records
 * the outcome and calls drain() again for whatever became pending meanwhile. Background work holds
 * the renderer weakly and locks it only on the main queue, so a render in progress does not keep a
 * closed gallery's renderer alive.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryRenderer.h"

#include <utility>

#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

namespace brenlow {

std::shared_ptr<WexoFilterGalleryRenderer> WexoFilterGalleryRenderer::create(RenderChain preview,
                                                                             RenderChain thumbnails) {
  // Shared ownership is required: without it weak_from_this() gives an expired pointer and the
  // queued work would skip its renders.
  return std::shared_ptr<WexoFilterGalleryRenderer>(
      new WexoFilterGalleryRenderer(std::move(preview), std::move(thumbnails)));
}

WexoFilterGalleryRenderer::WexoFilterGalleryRenderer(RenderChain preview, RenderChain thumbnails)
    : preview_(std::move(preview)),
      thumbnail_(std::move(thumbnails)),
      queue_(std::make_unique<platform::SerialQueue>("com.korvi.filter-gallery")) {}

// The queue finishes what it holds before it stops. Queued work sees the
// renderer gone and skips its renders, so closing the dialog waits for one
// render at most; results find no renderer and are dropped.
WexoFilterGalleryRenderer::~WexoFilterGalleryRenderer() = default;

void WexoFilterGalleryRenderer::drain() {
  // While a render is in flight the pending chain stays where it is; finish() picks it up.
  if (inFlight_ || !pending) return;
  nlohmann::json chain = std::move(*pending);
  pending.reset();
  inFlight_ = true;
  busy.set(true);
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<WexoFilterGalleryRenderer> weak = weak_from_this();
  // The render function and the chain are captured by value, so the worker reads no members of the
  // renderer.
  queue_->async([weak, generation, chain = std::move(chain), render = preview_] {
    std::string error;
    std::optional<WexoFilterGalleryPicture> result;
    // Tests the weak pointer without locking it. A lock here could make the worker the last owner
    // and run the destructor on the very queue it has to wait for.
    if (weak.expired()) return;
    if (render) result = render(chain, &error);
    platform::main_queue_post([weak, generation, result = std::move(result), error = std::move(error)]() mutable {
      if (auto self = weak.lock()) self->finish(generation, std::move(result), std::move(error));
    });
  });
}

void WexoFilterGalleryRenderer::finish(std::uint64_t generation, std::optional<WexoFilterGalleryPicture> result,
                                       std::string error) {
  // Cleared whatever the outcome, even for an outdated generation, since drain() refuses to start
  // while it is set.
  inFlight_ = false;
  if (generation == generation_) {
    if (result) {
      picture.set(std::move(result));
      if (lastError()) lastError.set(std::nullopt);
    } else {
      // A failed render leaves `picture` untouched, so the last good one stays beside the error.
      lastError.set(error.empty() ? std::string("The chain could not be rendered.") : error);
    }
  }
  // Stays true when another chain waits, so the busy state does not flicker between two renders in
  // a row.
  busy.set(pending.has_value());
  drain();
}

void WexoFilterGalleryRenderer::requestThumbnails(const std::vector<const photodoc::filters::FilterSpec*>& catalog) {
  if (!thumbnail_) return;
  nlohmann::json chains = nlohmann::json::array();
  std::vector<std::string> ids;
  for (const photodoc::filters::FilterSpec* spec : catalog) {
    if (!spec) continue;
    // Each thumbnail is a chain of one effect at its default numbers. `chains` and `ids` grow
    // together, so index i means the same filter in both, even when null specs are skipped.
    chains.push_back(nlohmann::json::array({WexoFilterGalleryEffect::withDefaults(*spec).dictionary()}));
    ids.push_back(spec->id);
  }
  std::weak_ptr<WexoFilterGalleryRenderer> weak = weak_from_this();
  queue_->async([weak, chains = std::move(chains), ids = std::move(ids), render = thumbnail_] {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (weak.expired()) return;
      std::optional<WexoFilterGalleryPicture> result = render(chains[i], nullptr);
      // A filter that fails to render simply gets no thumbnail, and the pass goes on with the next
      // one.
      if (!result) continue;
      auto image = WexoFilterGalleryPicture::makeImage(std::move(result->rgba), result->width, result->height);
      if (!image) continue;
      platform::main_queue_post([weak, id = ids[i], image = std::move(*image)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        // Adds to a copy and sets the whole map again, so observers hear of each thumbnail as it
        // arrives.
        auto all = self->thumbnails();
        all[id] = std::move(image);
        self->thumbnails.set(std::move(all));
      });
    }
  });
}

}  // namespace brenlow
