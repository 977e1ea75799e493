/*
 * Renders filter previews from a small source image and caches them by filter id. A row's request
 * either returns the image for the current epoch or queues the id; armRegen then starts a drain
 * that renders at most one id per main-queue turn, so the interface can run between filters. A new
 * source empties the queue but keeps the cache, whose entries go stale when the epoch differs.
 * Entries that failed or ran slowly are frozen and not rendered again.
 */
#include "Brenlow/models/palettes/filter_browser_thumbnails.h"

#include <algorithm>

#include "platform/main_queue.h"
#include "platform/set_error.h"
#include "platform/timer.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/kernels/kernel_views.h"

namespace brenlow {

namespace {

// Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 / 255,
// which is 100. For inputs in 0 to 255 the result stays in that range.
inline std::uint8_t premultiply(int v, int a) { return static_cast<std::uint8_t>((v * a + 127) / 255); }

std::shared_ptr<const std::vector<std::uint8_t>> premultiplied_copy(const std::vector<std::uint8_t>& rgba) {
  auto out = std::make_shared<std::vector<std::uint8_t>>(rgba.size());
  // Stops before an incomplete last pixel, whose bytes stay zero in the copy.
  for (std::size_t k = 0; k + 3 < rgba.size(); k += 4) {
    const int a = rgba[k + 3];
    (*out)[k] = premultiply(rgba[k], a);
    (*out)[k + 1] = premultiply(rgba[k + 1], a);
    (*out)[k + 2] = premultiply(rgba[k + 2], a);
    (*out)[k + 3] = static_cast<std::uint8_t>(a);
  }
  return out;
}

}  // namespace

bool render_filter_thumbnail(const std::string& filter_id, const std::vector<std::uint8_t>& rgba, int width, int height,
                             std::vector<std::uint8_t>* premultiplied, std::string* error) {
  using namespace photodoc;
  const filters::FilterSpec* spec = filters::find_filter(filter_id);
  if (!spec || !filters::has_kernel(filter_id)) return platform::refuse(error, "The filter cannot run here.");
  if (width < 1 || height < 1 || rgba.size() < std::size_t(width) * height * 4)
    return platform::refuse(error, "The thumbnail source is empty.");
  filters::FilterArgs args = filters::default_args(*spec);
  // The seed is fixed, so a filter that reads it gets the same one on each render.
  args.values["seed"] = 20260922;
  const bool invert = filter_id == "find_edges" || filter_id == "trace_contour";
  std::vector<Plane8> results;
  // Red, green and blue are filtered separately on straight values; alpha is not filtered. Plane
  // rows are stepped by stride, which need not equal the width.
  for (int channel = 0; channel < 3; ++channel) {
    Plane8 source = Plane8::allocate(height, width);
    Plane8 result = Plane8::allocate(height, width);
    if (!source.data || !result.data) return platform::refuse(error, "The thumbnail could not be allocated.");
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) source.data[y * source.stride + x] = rgba[(std::size_t(y) * width + x) * 4 + channel];
    if (!filters::preview_for_browser(filter_id, args, fast::to_view(source), fast::to_view(result),
                                      IRect{0, 0, height, width}, 0, error))
      return false;
    results.push_back(std::move(result));
  }
  // The output is written only after all three channels have succeeded, so a refused or failed run
  // leaves the caller's buffer as it was.
  premultiplied->assign(std::size_t(width) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (std::size_t(y) * width + x) * 4;
      const int a = rgba[at + 3];
      for (int c = 0; c < 3; ++c) {
        int v = results[c].data[y * results[c].stride + x];
        // For the two filters named above, the result is inverted before premultiplying: 0 becomes
        // 255, which is then scaled by alpha. Inverting afterwards would give colour to
        // transparent pixels.
        if (invert) v = 255 - v;
        (*premultiplied)[at + c] = premultiply(v, a);
      }
      (*premultiplied)[at + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return true;
}

WexoFilterThumbnailCache::WexoFilterThumbnailCache() = default;
WexoFilterThumbnailCache::~WexoFilterThumbnailCache() { *alive_ = false; }

bool WexoFilterThumbnailCache::setSource(const WexoFilterThumbnailSource& source) {
  // Equal pointers settle the question without comparing bytes, and two missing buffers count as
  // equal.
  const bool same_bytes = source.rgba == source_.rgba || (!source.rgba && !source_.rgba) ||
                          (source.rgba && source_.rgba && *source.rgba == *source_.rgba);
  if (source.epoch == source_.epoch && source.width == source_.width && source.height == source_.height && same_bytes)
    return false;
  source_ = source;
  // The image stays null when the buffer is missing or too short for its stated size, and
  // thumbnailFor then queues nothing.
  source_image_.reset();
  if (source.rgba && source.width > 0 && source.height > 0 &&
      source.rgba->size() >= std::size_t(source.width) * source.height * 4)
    source_image_ = premultiplied_copy(*source.rgba);
  // Ids queued for the old source are dropped; rows ask again when they are next drawn. A drain
  // already under way finds the queue empty and ends itself.
  pending_.clear();
  return true;
}

bool WexoFilterThumbnailCache::current(const Thumb& t) const {
  // A finished run without an image counts as current too, so a failure is not repeated for the
  // same epoch.
  return t.epoch == source_.epoch && (t.image || t.done);
}

const WexoFilterThumbnailCache::Thumb* WexoFilterThumbnailCache::entry(const std::string& filter_id) const {
  auto found = cache_.find(filter_id);
  return found == cache_.end() ? nullptr : &found->second;
}

std::shared_ptr<const std::vector<std::uint8_t>> WexoFilterThumbnailCache::thumbnailFor(const std::string& filter_id) {
  auto found = cache_.find(filter_id);
  if (found != cache_.end() && found->second.image && found->second.epoch == source_.epoch) return found->second.image;
  // Sources under two pixels a side render nothing; asking again would
  // only spin.
  if (!source_image_ || source_.width < 2 || source_.height < 2) return nullptr;
  Thumb& t = cache_[filter_id];
  // The search keeps an id from being queued twice, however often its row is redrawn. A frozen
  // entry is not queued, so once the epoch moves on its row gets null.
  if (!t.frozen && !current(t) && std::find(pending_.begin(), pending_.end(), filter_id) == pending_.end())
    pending_.push_back(filter_id);
  return nullptr;
}

void WexoFilterThumbnailCache::armRegen() {
  // A running drain also picks up ids queued meanwhile, so it needs no second timer.
  if (pending_.empty() || draining_) return;
  const std::uint64_t generation = ++regen_gen_;
  // A newer arming replaces this one, so a burst of redraws starts one drain.
  arm_timer_ = platform::Timer::once(kArmDelay, [this, generation] {
    if (generation != regen_gen_ || draining_) return;
    draining_ = true;
    drain_turn();
  });
}

void WexoFilterThumbnailCache::drain_turn() {
  if (!drainStep()) return;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive] {
    auto live = alive.lock();
    if (live && *live) drain_turn();
  });
}

bool WexoFilterThumbnailCache::drainStep() {
  while (!pending_.empty()) {
    const std::string id = pending_.front();
    pending_.pop_front();
    Thumb& t = cache_[id];
    // Ids that need no work are skipped within the same turn; the break below ends the turn after
    // one render.
    if (t.frozen || current(t)) continue;
    regenerate(id);
    if (on_rendered) on_rendered(id);
    break;
  }
  // Checked after on_rendered has run, so ids queued by that callback continue this drain. Once
  // the flag is clear, armRegen can start a new one.
  if (pending_.empty()) draining_ = false;
  return !pending_.empty();
}

void WexoFilterThumbnailCache::regenerate(const std::string& filter_id) {
  Thumb& t = cache_[filter_id];
  if (!source_.rgba || source_.width < 2 || source_.height < 2) {
    t.done = false;
    t.image.reset();
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  auto image = std::make_shared<std::vector<std::uint8_t>>();
  const bool ok = render_filter_thumbnail(filter_id, *source_.rgba, source_.width, source_.height, image.get());
  const auto elapsed = std::chrono::steady_clock::now() - t0;
  t.epoch = source_.epoch;
  t.done = true;
  if (ok) {
    t.image = image;
    // A run of more than 250 ms keeps its image but is not repeated for later epochs, which spares
    // the main thread further long stalls. Failures are frozen as well.
    if (elapsed > kFreezeAfter) t.frozen = true;
  } else {
    t.image.reset();
    t.frozen = true;
  }
}

}  // namespace brenlow
