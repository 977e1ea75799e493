#pragma once

// The pictures of the Layers palette's thumbnail documents, drawn once per
// text (at the size last asked) and kept in a cache of limited bytes, the least recently
// used going first. A thumbnail reads no file: its document's images are
// left out (their embedded data is already gone from the text). Main thread
// only.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brenlow {

struct WexoLayerThumbnail {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight RGBA rows, width × 4 bytes apart
};

class WexoLayerThumbnails {
 public:
  static constexpr std::size_t kDefaultBudget = std::size_t(32) << 20;
  explicit WexoLayerThumbnails(std::size_t budget_bytes = kDefaultBudget) : budget_(budget_bytes) {}
  static WexoLayerThumbnails& shared();

  // The picture fitted inside width × height pixels, its aspect kept; null
  // for empty text, text that does not draw, or an empty picture (none of
  // which is cached).
  std::shared_ptr<const WexoLayerThumbnail> image(const std::string& svg, int width, int height);
  // Draws without the cache.
  static std::shared_ptr<const WexoLayerThumbnail> render(const std::string& svg, int width, int height);

  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return entries_.size(); }
  std::uint64_t renders() const { return renders_; }

 private:
  struct Entry {
    std::string key;  // the thumbnail text
    int width = 0, height = 0;
    std::shared_ptr<const WexoLayerThumbnail> picture;
    std::size_t cost = 0;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::uint64_t renders_ = 0;
  std::list<Entry> entries_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace brenlow
