/*
 * Keeps a cached page picture and decides when to redraw it. schedule() arms the single timer,
 * whose callback leads to render(), directly or through the debounce and throttle. render() tries
 * the raster road first and the vector road second; both compare a content key with last_hash_
 * before drawing and hand a result to take(). The cost and end time of each drawing feed the next
 * throttle wait.
 */
#include "Brenlow/models/palettes/WexoNavigatorThumbnail.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include "platform/main_queue.h"

namespace brenlow {

namespace {

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds up so that a timer never fires before the wait is over: 1.0004 s becomes 1001 ms.
std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(std::max(seconds, 0.0) * 1000)));
}

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Positive and negative zero hash alike.
std::size_t hash_number(double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); }

constexpr std::size_t kRasterTag = 0x52415354;  // separates raster keys from vector keys

}  // namespace

WexoNavigatorThumbnail::WexoNavigatorThumbnail(WindowSource window, Clock clock)
    : window_(std::move(window)), clock_(clock ? std::move(clock) : Clock(steady_seconds)) {}

WexoNavigatorThumbnail::~WexoNavigatorThumbnail() {
  *alive_ = false;
  timer_.cancel();
}

// The undo depth stands in for the pixels, so the key is known without compositing.
std::size_t WexoNavigatorThumbnail::raster_key(long long undo_depth, WexoSize size) {
  std::size_t seed = kRasterTag;
  mix(seed, std::hash<long long>{}(undo_depth));
  mix(seed, hash_number(size.width));
  mix(seed, hash_number(size.height));
  return seed;
}

std::size_t WexoNavigatorThumbnail::vector_key(const std::string& svg, WexoSize size) {
  std::size_t seed = std::hash<std::string_view>{}(svg);
  mix(seed, hash_number(size.width));
  mix(seed, hash_number(size.height));
  return seed;
}

// A cost of 0.2 s asks for 2.4 s; if that render ended at 10 and now is 11, 1.4 s remain. A cost
// of 0.01 s is raised to the 1 s minimum, and one of 1 s is cut to 6 s.
double WexoNavigatorThumbnail::throttle_wait(double now) const {
  if (!last_end_) return 0;
  const double wait = std::min(std::max(last_cost_ * kThrottleFactor, kMinWaitSeconds), kMaxWaitSeconds);
  const double elapsed = now - *last_end_;
  return elapsed < wait ? wait - elapsed : 0;
}

// The tolerance is relative to the page: at 4:3 the aspects may differ by about 0.0267, so 360 ×
// 265 fits and 360 × 264 does not.
bool WexoNavigatorThumbnail::fits(const WexoNavigatorPicture& picture, const WexoRect& page) {
  if (!(picture.width > 0 && picture.height > 0 && page.width > 0 && page.height > 0)) return false;
  const double page_aspect = page.width / page.height;
  const double aspect = static_cast<double>(picture.width) / picture.height;
  return std::fabs(aspect - page_aspect) <= kAspectTolerance * page_aspect;
}

void WexoNavigatorThumbnail::cancel() {
  timer_.cancel();
  // The timer cannot stop a background render already running; the new generation makes its
  // picture be dropped on arrival.
  ++generation_;
}

void WexoNavigatorThumbnail::schedule(bool force, bool immediate) {
  if (!force) {
    const Window w = window_();
    if (!w.shown || !w.shown()) return;
  }
  // Comes after the visibility check, so a request refused while hidden leaves a waiting render in
  // place.
  cancel();
  // The weak pointer stops locking once this object is destroyed, so a late callback returns
  // before it uses `this`.
  std::weak_ptr<bool> alive = alive_;
  if (force || immediate) {
    // A task of its own, as a debounced render is, so a burst of triggers
    // in one event renders once.
    timer_ = platform::Timer::once(std::chrono::milliseconds(0), [this, alive] {
      if (alive.lock()) render();
    });
    return;
  }
  timer_ = platform::Timer::once(millis(kDebounceSeconds), [this, alive] {
    if (alive.lock()) after_debounce();
  });
}

void WexoNavigatorThumbnail::after_debounce() {
  const double wait = throttle_wait(clock_());
  std::weak_ptr<bool> alive = alive_;
  auto gated = [this, alive] {
    if (!alive.lock()) return;
    // Visibility is asked again because the palette may have been hidden during the debounce or
    // the throttle wait.
    const Window w = window_();
    if (w.shown && w.shown()) render();
  };
  if (wait > 0) {
    timer_ = platform::Timer::once(millis(wait), gated);
  } else {
    gated();
  }
}

void WexoNavigatorThumbnail::note(double start) {
  const double end = clock_();
  last_cost_ = end - start;
  last_end_ = end;
}

void WexoNavigatorThumbnail::render() {
  const Window w = window_();
  if (w.has_raster && w.has_raster() && render_raster(w)) return;
  render_vector(w);
}

// True means the raster road has settled the matter, including when the key is unchanged; false
// sends render() on to the vector road.
bool WexoNavigatorThumbnail::render_raster(const Window& w) {
  const WexoSize size = w.canvas_size;
  if (!(std::max(size.width, size.height) > 0) || !w.raster_composite) return false;
  const std::size_t key = raster_key(w.undo_depth, size);
  if (last_hash_ == key && picture_) return true;
  const double start = clock_();
  std::optional<WexoNavigatorPicture> image = w.raster_composite(kMaxPixels);
  // Noted before the result is checked, so a failed composite counts towards the throttle too.
  note(start);
  if (!image || image->width <= 0 || image->height <= 0) return false;
  take(key, std::move(image));
  return true;
}

void WexoNavigatorThumbnail::render_vector(const Window& w) {
  if (!w.svg_text) return;
  std::optional<std::string> text = w.svg_text();
  if (!text || text->empty()) return;
  const WexoSize size = w.canvas_size;
  const double longer = std::max(size.width, size.height);
  if (!(longer > 0) || !std::isfinite(longer)) return;
  const std::size_t key = vector_key(*text, size);
  if (last_hash_ == key && picture_) return;
  if (!w.render_svg) return;
  // A longer side of 720 gives 36 dpi and one of 1440 gives 18.
  const double dpi = 25920 / longer;
  if (w.background) {
    const std::uint64_t generation = generation_;
    std::weak_ptr<bool> alive = alive_;
    // The task gets its own copies of the renderer, clock and text, because members may only be
    // touched on the main thread; `this` is merely passed through to the posted callback.
    w.background([this, alive, generation, key, dpi, render = w.render_svg, clock = clock_, svg = std::move(*text)] {
      const double start = clock();
      std::optional<WexoNavigatorPicture> image = render(svg, dpi);
      const double end = clock();
      platform::main_queue_post([this, alive, generation, key, start, end, image = std::move(image)]() mutable {
        if (!alive.lock()) return;
        // The timing is recorded even for an outdated generation, since the work was done; only
        // the picture is dropped.
        last_cost_ = end - start;
        last_end_ = end;
        if (generation == generation_) take(key, std::move(image));
      });
    });
    return;
  }
  const double start = clock_();
  std::optional<WexoNavigatorPicture> image = w.render_svg(*text, dpi);
  note(start);
  take(key, std::move(image));
}

void WexoNavigatorThumbnail::take(std::size_t key, std::optional<WexoNavigatorPicture> image) {
  if (!image || image->width <= 0 || image->height <= 0) return;
  // The key is stored only along with a usable picture, so after a failure the same content is
  // tried again at the next render.
  last_hash_ = key;
  picture_ = std::move(image);
  if (on_picture) on_picture();
}

}  // namespace brenlow
