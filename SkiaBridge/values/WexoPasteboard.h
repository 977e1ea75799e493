#pragma once

// The general pasteboard as the facades see it: an abstract board (the
// application installs the system clipboard, tests a fake) and the item a
// copy publishes on it. Types are MIME types (pasteboard_types.h maps the
// design's pasteboard names onto them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skiabridge {

// One item offered on the board: its types in order, each encoded only
// when a reader asks for it. Immutable after publication; encode may run on
// any thread.
class WexoPasteboardItem {
 public:
  virtual ~WexoPasteboardItem() = default;
  virtual std::vector<std::string> mimeTypes() const = 0;
  // The bytes of one type; empty when the type is not offered or its
  // encoding failed.
  virtual std::string encode(const std::string& mime) const = 0;
};

// Main thread only.
class WexoPasteboard {
 public:
  virtual ~WexoPasteboard() = default;
  // Moves every time the board's contents are replaced, by anyone.
  virtual std::int64_t changeCount() const = 0;
  virtual std::vector<std::string> types() const = 0;
  // None when the type is not on the board.
  virtual std::optional<std::string> data(const std::string& mime) const = 0;
  // Replaces the board's contents with the item.
  virtual void publish(std::shared_ptr<const WexoPasteboardItem> item) = 0;
};

}  // namespace skiabridge
