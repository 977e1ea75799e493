#pragma once

// The Filters palette's live thumbnails: each filter run with its default
// arguments over a small copy of the active layer (at most 128 pixels a
// side), channel by channel, and cached per filter by the source's epoch.
// The list asks for the rows it draws; one thumbnail is rendered per turn of
// the main queue, 20 ms after the last request. Main thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "platform/timer.h"

namespace brenlow {

// Straight RGBA in, premultiplied RGBA out, both width x height x 4. False
// for a filter without a kernel or a failed run.
bool render_filter_thumbnail(const std::string& filter_id, const std::vector<std::uint8_t>& rgba, int width, int height,
                             std::vector<std::uint8_t>* premultiplied, std::string* error = nullptr);

class WexoFilterThumbnailCache {
 public:
  static constexpr int kThumbnailPixels = 128;
  static constexpr std::chrono::milliseconds kArmDelay{20};
  static constexpr std::chrono::milliseconds kFreezeAfter{250};

  struct Thumb {
    std::shared_ptr<const std::vector<std::uint8_t>> image;  // premultiplied RGBA
    std::uint64_t epoch = ~std::uint64_t(0);
    bool done = false;
    bool frozen = false;
  };

  WexoFilterThumbnailCache();
  ~WexoFilterThumbnailCache();

  // Called after each thumbnail lands, with its filter id.
  std::function<void(const std::string&)> on_rendered;

  // Returns false when nothing changed (same epoch, size and bytes).
  bool setSource(const WexoFilterThumbnailSource& source);
  const WexoFilterThumbnailSource& source() const { return source_; }
  // The premultiplied source, shown in rows without a thumbnail.
  const std::shared_ptr<const std::vector<std::uint8_t>>& sourceImage() const { return source_image_; }

  // What a visible row shows: its current thumbnail, else none (the caller
  // shows the source); queues the filter when it needs rendering.
  std::shared_ptr<const std::vector<std::uint8_t>> thumbnailFor(const std::string& filter_id);
  // Starts the drain 20 ms after the last call.
  void armRegen();
  // Renders the next queued thumbnail; true while more wait.
  bool drainStep();
  const Thumb* entry(const std::string& filter_id) const;
  std::size_t pending() const { return pending_.size(); }

 private:
  bool current(const Thumb& t) const;
  void regenerate(const std::string& filter_id);
  void drain_turn();

  WexoFilterThumbnailSource source_;
  std::shared_ptr<const std::vector<std::uint8_t>> source_image_;
  std::map<std::string, Thumb> cache_;
  std::deque<std::string> pending_;
  std::uint64_t regen_gen_ = 0;
  bool draining_ = false;
  platform::Timer arm_timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
