#pragma once

// The thumbnail machinery of the layer and channel lists: finished pictures
// kept as shared Cairo surfaces, a queue of keys whose pictures are missing
// or stale, and a paced refill that starts 0.14 s after the last arming and
// makes one picture per main-queue turn. Main thread only.

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/views/panel_drawing.h"
#include "platform/main_queue.h"
#include "platform/timer.h"

namespace brenlow {

using ThumbImage = std::shared_ptr<cairo_surface_t>;

// A premultiplied copy of unpremultiplied RGBA bytes; null when the bytes
// are fewer than width × 4 × height or a side is not positive.
ThumbImage thumbImageFromRGBA(const std::vector<std::uint8_t>& bytes, int width, int height);
// The same from bytes already premultiplied.
ThumbImage thumbImageFromPremultipliedRGBA(const std::vector<std::uint8_t>& bytes, int width, int height);

struct ThumbEntry {
  ThumbImage image;
  std::uint64_t epoch = 0;
  bool tried = false;
  ThumbImage maskImage;
  std::uint64_t maskEpoch = 0;
  bool maskTried = false;
  // The finished tiles as last drawn, so a pass copies them.
  mutable PanelStamp tile;
  mutable PanelStamp maskTile;
};

struct ThumbTile {
  // The image (may be null) and the aspect to show without one.
  cairo_surface_t* image = nullptr;
  double fallbackWidth = 0;
  double fallbackHeight = 0;
  bool mask = false;
  bool enabled = true;
  bool highlight = false;
  bool viewing = false;
  Argb strokeColour = 0xFF007AFF;
  bool smartObject = false;
  bool linked = false;
  double dim = 1;
};

// Whether `next` is another source than `current`; keys and epochs are a
// document's own, so a list bound to another source keeps none of its
// pictures.
template <typename Source>
bool is_other_thumbnail_source(const std::weak_ptr<Source>& current, const std::weak_ptr<Source>& next) {
  return current.owner_before(next) || next.owner_before(current);
}

// The tile's picture fitted to `rect` by its aspect, at least 4 points a side.
PanelRect fittedThumbRect(const PanelRect& rect, double aspectWidth, double aspectHeight);
// A tile seen before is one copy: a tile with a picture from `slot` (the
// row's own), one without from the drawing kit's shared stamps.
void drawThumbTile(cairo_t* cr, const PanelRect& rect, const ThumbTile& tile, PanelStamp* slot = nullptr);
// The inner outline and outer ring around a tile's fitted rectangle.
void drawThumbFrame(cairo_t* cr, const PanelRect& fitted, bool highlight, Argb strokeColour);

template <typename Key>
class ListThumbnailRefill {
 public:
  // needsWork(key) tells whether the key still needs a picture (false for a
  // key whose row is gone); regenerate(key) makes it and redraws its row.
  ListThumbnailRefill(std::function<bool(Key)> needsWork, std::function<void(Key)> regenerate)
      : needsWork_(std::move(needsWork)), regenerate_(std::move(regenerate)), alive_(std::make_shared<bool>(true)) {}

  static constexpr std::chrono::milliseconds kQuietPeriod{140};

  void enqueue(Key key) {
    if (std::find(pending_.begin(), pending_.end(), key) == pending_.end()) pending_.push_back(key);
  }
  void clear() { pending_.clear(); }
  const std::vector<Key>& pending() const { return pending_; }
  bool draining() const { return draining_; }
  std::uint64_t generation() const { return generation_; }

  void arm() {
    if (pending_.empty() || draining_) return;
    std::uint64_t armed = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    timer_ = platform::Timer::once(kQuietPeriod, [this, alive, armed] {
      if (alive.expired() || armed != generation_) return;
      startDrain();
    });
  }

  void startDrain() {
    if (draining_) return;
    draining_ = true;
    drainStep();
  }

  void drainStep() {
    while (!pending_.empty()) {
      Key key = pending_.front();
      pending_.erase(pending_.begin());
      if (!needsWork_(key)) continue;
      regenerate_(key);
      if (pending_.empty()) break;
      std::weak_ptr<bool> alive = alive_;
      platform::main_queue_post([this, alive] {
        if (!alive.expired()) drainStep();
      });
      return;
    }
    draining_ = false;
  }

 private:
  std::function<bool(Key)> needsWork_;
  std::function<void(Key)> regenerate_;
  std::vector<Key> pending_;
  std::uint64_t generation_ = 0;
  bool draining_ = false;
  platform::Timer timer_;
  // Tasks already queued hold this weakly and do nothing once the list is gone.
  std::shared_ptr<bool> alive_;
};

}  // namespace brenlow
