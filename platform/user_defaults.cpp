#include "platform/user_defaults.h"

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace platform {

UserDefaults& UserDefaults::shared() {
  static UserDefaults* defaults = new UserDefaults(user_defaults_file());
  return *defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

void UserDefaults::load() {
  if (const int removed = remove_stale_temporaries(file_); removed > 0) {
    log(LogLevel::Info, "Settings",
        "Removed " + std::to_string(removed) + " unfinished user defaults file(s) left by an interrupted save.");
  }
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::string text, err;
  nlohmann::json parsed;
  bool ok = read_file(file_, &text, &err, std::size_t(64) << 20);
  if (ok) {
    parsed = nlohmann::json::parse(text, nullptr, false);
    ok = !parsed.is_discarded() && parsed.is_object();
    if (!ok) err = "it is not a JSON object";
  }
  if (ok) {
    values_ = std::move(parsed);
    return;
  }
  std::filesystem::path aside = file_;
  aside += ".damaged";
  std::filesystem::rename(file_, aside, ec);
  log(LogLevel::Warn, "Settings",
      "The user defaults file " + file_.string() + " could not be read (" + err + "); it was kept as " +
          aside.string() + " and the defaults start empty.");
}

bool UserDefaults::save(std::string* err) const {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = values_.dump(1, '\t');
  }
  std::string why;
  if (!ensure_private_dir(file_.parent_path(), &why) || !write_file_atomically(file_, text, &why)) {
    if (err) *err = why;
    return false;
  }
  return true;
}

namespace {

const nlohmann::json* find(const nlohmann::json& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

bool UserDefaults::get_bool(std::string_view key, bool fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::int64_t UserDefaults::get_int(std::string_view key, std::int64_t fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  if (!v) return fallback;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
  }
  return fallback;
}

double UserDefaults::get_double(std::string_view key, double fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

std::string UserDefaults::get_string(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

std::vector<std::string> UserDefaults::get_string_list(std::string_view key,
                                                       const std::vector<std::string>& fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  if (!v || !v->is_array()) return fallback;
  std::vector<std::string> out;
  for (const auto& item : *v) {
    if (!item.is_string()) return fallback;
    out.push_back(item.get<std::string>());
  }
  return out;
}

nlohmann::json UserDefaults::get_json(std::string_view key, const nlohmann::json& fallback) const {
  std::lock_guard lock(mutex_);
  const nlohmann::json* v = find(values_, key);
  return v ? *v : fallback;
}

bool UserDefaults::contains(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return find(values_, key) != nullptr;
}

void UserDefaults::set(std::string_view key, nlohmann::json value) {
  {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::move(value);
  }
  std::string err;
  if (!save(&err)) log(LogLevel::Err, "Settings", "Saving the user defaults failed: " + err);
}

void UserDefaults::remove(std::string_view key) {
  {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
  }
  std::string err;
  if (!save(&err)) log(LogLevel::Err, "Settings", "Saving the user defaults failed: " + err);
}

std::vector<std::string> UserDefaults::keys_with_prefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto it = values_.begin(); it != values_.end(); ++it)
    if (std::string_view(it.key()).substr(0, prefix.size()) == prefix) keys.push_back(it.key());
  return keys;
}

}  // namespace platform
