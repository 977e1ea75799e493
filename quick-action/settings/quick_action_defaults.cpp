/*
 * Keeps string settings in a JSON object on disk. Nothing is cached: each lookup and each store
 * loads the file afresh, and a store writes the whole object back. A file that cannot be read or
 * parsed, or that holds something other than an object, loads as an empty object.
 */
#include "quick-action/settings/quick_action_defaults.h"

#include <sys/stat.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "quick-action/foundation/file_io.h"

namespace quickaction {

namespace {

constexpr std::size_t kMaxSettingsBytes = 1u << 20;

nlohmann::json load(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  if (read_whole_file(file, kMaxSettingsBytes, &bytes) != 0) return nlohmann::json::object();
  // The last argument turns exceptions off: bad JSON gives a discarded value, which fails the
  // object test below.
  nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  return doc.is_object() ? doc : nlohmann::json::object();
}

}  // namespace

QuickActionDefaults::QuickActionDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path QuickActionDefaults::standardFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // An empty variable counts as unset. With HOME missing too, the folder is .config under the
  // current directory.
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "Korvi-QuickAction" / "defaults.json";
}

std::optional<std::string> QuickActionDefaults::string(const std::string& key) const {
  const nlohmann::json doc = load(file_);
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool QuickActionDefaults::setString(const std::string& key, const std::string& value, std::string* err) {
  nlohmann::json doc = load(file_);
  doc[key] = value;
  const std::string text = doc.dump(2) + "\n";
  // With an error code, create_directories returns false instead of throwing. It also returns
  // false for a folder that already exists, so that folder keeps its mode.
  std::error_code ec;
  // A folder we make for our settings is private.
  if (std::filesystem::create_directories(file_.parent_path(), ec)) ::chmod(file_.parent_path().c_str(), 0700);
  const int failure = replace_file(
      file_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, nullptr);
  if (failure && err) *err = "Could not save the settings in " + file_.string() + ": " + errno_sentence(failure);
  return failure == 0;
}

}  // namespace quickaction
