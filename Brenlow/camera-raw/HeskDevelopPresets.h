#pragma once

// The develop preset library: JSON files ("name" and "payload", pretty
// printed with sorted keys) with an optional PNG thumbnail of the same base
// name, in "Hesk/Presets" of the Application Support folder. The payload
// carries a develop's values; applying one as a hover preview leaves the
// lens, straighten, crop, denoise and bit 1 of the bypass mask alone.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/camera-raw/HeskDevelopControls.h"

namespace brenlow {

struct HeskPresetEntry {
  std::string name;
  std::filesystem::path url;
  std::filesystem::file_time_type date{};
  std::filesystem::path thumbnail;  // empty when there is no PNG beside it
};

std::filesystem::path HeskPresetFolder();

// "path|seconds" with the file's modification time to six decimals, read
// afresh each time so a rewritten file gets a new one; none when the file
// cannot be examined.
std::optional<std::string> HeskPresetFileSignature(const std::filesystem::path& file);

// A thread-safe cache of at most `limit` values by file signature; the
// least recently used goes first.
template <class Value>
class HeskSignatureCache {
 public:
  explicit HeskSignatureCache(std::size_t limit) : limit_(limit) {}
  std::optional<Value> find(const std::string& key) {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }
  void insert(const std::string& key, Value value) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    order_.emplace_front(key, std::move(value));
    index_[key] = order_.begin();
    while (order_.size() > limit_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }
  std::size_t size() {
    std::lock_guard<std::mutex> hold(mutex_);
    return order_.size();
  }

 private:
  std::mutex mutex_;
  std::size_t limit_;
  std::list<std::pair<std::string, Value>> order_;
  std::map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> index_;
};

constexpr std::size_t kHeskPresetCacheLimit = 256;
// The folder's presets, newest first; files that are not JSON objects with
// a non-empty "name" and an object "payload" are left out.
std::vector<HeskPresetEntry> HeskReadPresetList(const std::filesystem::path& folder);
// The payload of the file at `url`, null when it cannot be read; kept in a
// process-wide cache by the file's signature.
nlohmann::json HeskLoadPresetPayload(const std::filesystem::path& url);
// The file a preset named `name` is written to: the listed preset of that
// name (any case), else a free file name made from it ("/", "\" and ":"
// become "-", leading dots go, "Preset" when nothing is left, "-2", "-3", …
// on a clash, never an existing file).
std::filesystem::path HeskPresetFileFor(const std::filesystem::path& folder, const std::string& name);
// Writes the preset atomically (creating the folder) and its thumbnail,
// or removes an old thumbnail when `png` is empty; the file written, or an
// empty path with `error` set.
std::filesystem::path HeskWritePreset(const std::filesystem::path& folder, const std::string& name,
                                      const nlohmann::json& payload, const std::vector<std::uint8_t>& png,
                                      std::string* error);
// Removes a preset and its thumbnail, ignoring errors.
void HeskDeletePreset(const std::filesystem::path& url);

nlohmann::json HeskPresetPayload(const HeskDevelopState& state);
// The develop `current` with `payload` applied (hover: a preview).
HeskDevelopState HeskStateWithPresetPayload(const HeskDevelopState& current, const nlohmann::json& payload,
                                            bool hover);

}  // namespace brenlow
