#pragma once

// The process-wide cache of file thumbnails shown in the document tabs: one
// picture per (file, modification time, pixel size), at most 48 kept (oldest
// stored first out), a failed or timed-out key never asked again. Pictures
// come from the freedesktop thumbnail cache, else from Korvi's own decoders
// on a worker thread. Main thread only; `onChange` runs after every arrival.

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/timer.h"

namespace brenlow {

using TabThumbnail = std::shared_ptr<cairo_surface_t>;

class DocumentTabThumbnails {
 public:
  static constexpr std::size_t kCapacity = 48;
  static DocumentTabThumbnails& shared();

  // The cache key: "path|seconds since 2001|pixels".
  static std::string key(const std::filesystem::path& file, std::optional<double> modified, int pixels);
  // Side × scale rounded, at least 8 (a request below 9 pixels asks for 8).
  static int pixelsFor(double side, double scale);

  // The cached picture, or none after starting a request for it.
  TabThumbnail thumbnail(const std::filesystem::path& file, std::optional<double> modified, int pixels);
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Storing as a finished request does (tests and the request completion).
  void store(const std::string& key, TabThumbnail image);
  void fail(const std::string& key);
  bool pending(const std::string& key) const { return pending_.contains(key); }
  bool failed(const std::string& key) const { return failed_.contains(key); }
  bool cached(const std::string& key) const { return cache_.contains(key); }
  std::size_t size() const { return cache_.size(); }
  // Starts a request; none for a pending or failed key.
  void request(const std::filesystem::path& file, const std::string& key, int pixels);

 private:
  DocumentTabThumbnails() = default;
  void finish(const std::string& key, TabThumbnail image);

  std::unordered_map<std::string, TabThumbnail> cache_;
  std::deque<std::string> order_;
  std::set<std::string> pending_;
  std::set<std::string> failed_;
  std::unordered_map<std::string, platform::Timer> timeouts_;
  std::function<void()> onChange_;
};

// The picture of a file from the freedesktop thumbnail cache or, failing
// that, decoded, scaled to fit `pixels` square. Safe on any thread.
TabThumbnail loadTabThumbnail(const std::filesystem::path& file, int pixels);

}  // namespace brenlow
