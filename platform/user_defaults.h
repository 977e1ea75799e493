#pragma once

// The user defaults store: typed values under string keys, persisted as one
// JSON object written atomically after every change. A missing key, or a value
// of another type, reads as the caller's default.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class UserDefaults {
 public:
  // The process's store, in platform::user_defaults_file().
  static UserDefaults& shared();

  // Loads `file`, first removing temporary files that saves interrupted by a
  // crash or kill left beside it. A damaged file is moved aside (".damaged"
  // suffix) and the store starts empty, with a log line.
  explicit UserDefaults(std::filesystem::path file);

  bool get_bool(std::string_view key, bool fallback) const;
  std::int64_t get_int(std::string_view key, std::int64_t fallback) const;
  double get_double(std::string_view key, double fallback) const;
  std::string get_string(std::string_view key, std::string_view fallback) const;
  std::vector<std::string> get_string_list(std::string_view key, const std::vector<std::string>& fallback = {}) const;
  nlohmann::json get_json(std::string_view key, const nlohmann::json& fallback = nullptr) const;
  bool contains(std::string_view key) const;

  // Each change is written to disk at once; a failed write is logged and the
  // value stays in memory.
  void set(std::string_view key, nlohmann::json value);
  void remove(std::string_view key);

  std::vector<std::string> keys_with_prefix(std::string_view prefix) const;

  const std::filesystem::path& file() const { return file_; }
  bool save(std::string* err = nullptr) const;

 private:
  void load();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
