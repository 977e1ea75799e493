#pragma once

// A general pasteboard in memory for the clipboard tests: it counts every
// change and every read, and other programs' contents are put on it by hand.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoPasteboard.h"

namespace skiabridge::testing {

class FakePasteboard : public WexoPasteboard {
 public:
  std::int64_t changeCount() const override { return changes; }
  std::vector<std::string> types() const override {
    ++type_reads;
    if (item) return item->mimeTypes();
    std::vector<std::string> out;
    for (const auto& [mime, bytes] : foreign) out.push_back(mime);
    return out;
  }
  std::optional<std::string> data(const std::string& mime) const override {
    reads.push_back(mime);
    if (item) {
      for (const std::string& type : item->mimeTypes())
        if (type == mime) return item->encode(mime);
      return std::nullopt;
    }
    auto found = foreign.find(mime);
    if (found == foreign.end()) return std::nullopt;
    return found->second;
  }
  void publish(std::shared_ptr<const WexoPasteboardItem> published) override {
    item = std::move(published);
    foreign.clear();
    ++changes;
  }
  // Another program takes the board.
  void put_foreign(std::map<std::string, std::string> contents) {
    item.reset();
    foreign = std::move(contents);
    ++changes;
  }

  std::shared_ptr<const WexoPasteboardItem> item;
  std::map<std::string, std::string> foreign;
  std::int64_t changes = 0;
  mutable int type_reads = 0;
  mutable std::vector<std::string> reads;
};

}  // namespace skiabridge::testing
