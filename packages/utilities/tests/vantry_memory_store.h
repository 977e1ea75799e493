/*
 * An in-memory version of the key-value interface: strings and booleans live in two separate maps,
 * and one mutex covers each method's whole body. The same key may hold a string and a flag at
 * once; a getter sees just its own kind, while remove clears both. An unset key reads as nullopt,
 * which keeps an unset flag apart from one set to false.
 */
#pragma once

// The analytics package's switches and ids kept in memory, for tests that
// must not touch the process's user defaults.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "packages/utilities/app-support/vantry_services.h"

namespace utilities {

class MemoryVantryStore final : public VantryKeyValueStore {
 public:
  std::optional<std::string> string(const std::string& key) const override {
    std::lock_guard lock(mutex);
    auto it = texts.find(key);
    return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void setString(const std::string& key, const std::string& value) override {
    std::lock_guard lock(mutex);
    texts[key] = value;
  }
  std::optional<bool> flag(const std::string& key) const override {
    std::lock_guard lock(mutex);
    auto it = flags.find(key);
    return it == flags.end() ? std::nullopt : std::optional<bool>(it->second);
  }
  void setFlag(const std::string& key, bool value) override {
    std::lock_guard lock(mutex);
    flags[key] = value;
  }
  void remove(const std::string& key) override {
    std::lock_guard lock(mutex);
    texts.erase(key);
    flags.erase(key);
  }
  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex;
  std::map<std::string, std::string> texts;
  std::map<std::string, bool> flags;
};

}  // namespace utilities
