#pragma once

// The Navigator's page picture and when it is drawn again. A render takes
// the raster composite (at most 360 pixels on its longer side) when the
// window holds a raster document, else the vector document's text without
// its guides, rendered at 25920 / (longer side) dpi, so also 360 pixels.
// Undo-depth changes are debounced by 0.3 s and then throttled: a render
// starts no earlier than 12 times the last render's cost after its end,
// between 1 and 6 s. A render whose content key is unchanged keeps the
// picture; a failed one keeps the old picture. The vector text is taken on
// the main thread and, given a background runner, rasterised there, the
// picture coming back on the main queue. The clock and the window are
// injected, so the timing is tested without waiting. Main thread only,
// apart from `render_svg` and the clock under a background runner.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"
#include "platform/timer.h"

namespace brenlow {

// Straight (not premultiplied) RGBA, 8 bits per sample, rows packed.
struct WexoNavigatorPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class WexoNavigatorThumbnail {
 public:
  static constexpr int kMaxPixels = 360;
  static constexpr double kDebounceSeconds = 0.3;
  static constexpr double kThrottleFactor = 12;
  static constexpr double kMinWaitSeconds = 1;
  static constexpr double kMaxWaitSeconds = 6;
  static constexpr double kAspectTolerance = 0.02;

  // What a render reads of the window; empty functions answer "none".
  struct Window {
    // The panel named "Navigator" is visible and this window is active.
    std::function<bool()> shown;
    WexoSize canvas_size;
    long long undo_depth = 0;
    std::function<bool()> has_raster;
    std::function<std::optional<WexoNavigatorPicture>(int max_dim)> raster_composite;
    // The document's text; none without an engine or when it fails.
    std::function<std::optional<std::string>()> svg_text;
    // Takes the guides out of the text and renders it at `dpi`; reaches no
    // document, so it may run off the main thread.
    std::function<std::optional<WexoNavigatorPicture>(const std::string& svg, double dpi)> render_svg;
    // Runs a task off the main thread; empty: the vector picture is made at once.
    std::function<void(std::function<void()>)> background;
  };
  using WindowSource = std::function<Window()>;
  // Seconds of a monotonic clock; callable from any thread.
  using Clock = std::function<double()>;

  WexoNavigatorThumbnail(WindowSource window, Clock clock = nullptr);
  ~WexoNavigatorThumbnail();
  WexoNavigatorThumbnail(const WexoNavigatorThumbnail&) = delete;
  WexoNavigatorThumbnail& operator=(const WexoNavigatorThumbnail&) = delete;

  // Starts a render: at once with `force` or `immediate`, else after the
  // debounce and throttle. Unless forced, nothing while the palette is not
  // shown for this window. Replaces a render still waiting.
  void schedule(bool force, bool immediate);
  void cancel();
  bool waiting() const { return timer_.active(); }

  // How long a debounced render waits after the debounce, from `now`.
  double throttle_wait(double now) const;
  // The picture may be drawn over `page` (within 2 % of its proportions).
  static bool fits(const WexoNavigatorPicture& picture, const WexoRect& page);

  const std::optional<WexoNavigatorPicture>& picture() const { return picture_; }
  std::optional<double> last_render_end() const { return last_end_; }
  double last_render_cost() const { return last_cost_; }
  // Called after every new picture.
  std::function<void()> on_picture;

  static std::size_t raster_key(long long undo_depth, WexoSize size);
  static std::size_t vector_key(const std::string& svg, WexoSize size);

 private:
  void after_debounce();
  void render();
  bool render_raster(const Window& w);
  void render_vector(const Window& w);
  void note(double start);
  void take(std::size_t key, std::optional<WexoNavigatorPicture> image);

  WindowSource window_;
  Clock clock_;
  platform::Timer timer_;
  std::optional<WexoNavigatorPicture> picture_;
  std::optional<double> last_end_;
  double last_cost_ = 0;
  std::optional<std::size_t> last_hash_;
  // Raised by every schedule and cancel: a background picture of an older
  // generation is not taken.
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
