/*
 * Saves the outcome of a plug-in scan as one JSON string in the user defaults, reads it back, and
 * describes the plug-in folders as a text built from names, sizes and modification times. store()
 * copies the scan results into a Snapshot and saves what encode() makes of it; load() passes the
 * saved string to decode(), which yields a complete snapshot or none. The fingerprint is only
 * stored here, not compared, so a caller has to build a fresh one with fingerprint() and compare
 * the two itself.
 */
#include "Brenlow/models/ofx/WexoOFXPluginCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "platform/user_defaults.h"
#include "platform/set_error.h"

namespace brenlow {

namespace WexoOFXPluginCache {

namespace {

// Far above any real plug-in list; a larger value is damage.
constexpr size_t kMaxStoredBytes = 16u << 20;

// Joins size and modification time in whole seconds: 4096 bytes changed at second 1700000000 give
// "4096|1700000000".
std::string stamp_of(const struct stat& st) {
  return std::to_string(static_cast<long long>(st.st_size)) + "|" + std::to_string(static_cast<long long>(st.st_mtime));
}

// Reads relative to the open folder and stamps a link itself, not its target. An entry that
// vanishes between listing and reading still gets a line, with "?" as its stamp.
std::string stamp_at(int dir, const char* name) {
  struct stat st {};
  if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return "?";
  return stamp_of(st);
}

// Shallow listing with hidden entries, sorted by byte (code point) order;
// empty when the folder cannot be listed.
std::vector<std::string> sorted_names(int dir_fd) {
  std::vector<std::string> names;
  // closedir() also closes the descriptor given to fdopendir(), so a copy is used and the caller
  // can go on reading through dir_fd. Both share one read position, so a second listing of the
  // same descriptor would begin where this one ended.
  int fd = dup(dir_fd);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  // readdir() promises no order; without the sort an unchanged folder could give a different
  // fingerprint.
  std::sort(names.begin(), names.end());
  return names;
}

// Writes to out only on success. A key that holds a number or null is refused just like a missing
// one.
template <class T>
bool read_text(const nlohmann::json& object, const char* key, T* out, std::string* error) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    platform::set_error(error, std::string("The plug-in scan cache has no text \"") + key + "\".");
    return false;
  }
  *out = found->get<std::string>();
  return true;
}

}  // namespace

std::optional<Snapshot> decode(const std::string& text, std::string* error) {
  // The limit is 16 << 20 = 16777216 bytes, and a text of exactly that size still passes. Testing
  // it before parsing keeps a damaged, huge value from being parsed at all.
  if (text.size() > kMaxStoredBytes) {
    platform::set_error(error, "The plug-in scan cache is larger than any plug-in list could be.");
    return std::nullopt;
  }
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // catches.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    platform::set_error(error, "The plug-in scan cache is not a JSON object.");
    return std::nullopt;
  }
  Snapshot snapshot;
  auto format = root.find("format");
  // The type is tested before get(), which would throw on text. A stored 1.0 is a floating-point
  // number and is refused too.
  if (format == root.end() || !format->is_number_integer() || format->get<long long>() != 1) {
    platform::set_error(error, "The plug-in scan cache is not of format 1.");
    return std::nullopt;
  }
  if (!read_text(root, "fingerprint", &snapshot.fingerprint, error)) return std::nullopt;
  auto scanned = root.find("scannedAt");
  if (scanned == root.end() || !scanned->is_number()) {
    platform::set_error(error, "The plug-in scan cache has no number \"scannedAt\".");
    return std::nullopt;
  }
  snapshot.scannedAt = scanned->get<double>();
  // The loops below use root[...], which would add a null for a missing key and then iterate over
  // nothing. This check keeps a missing list from passing as an empty one.
  for (const char* list : {"plugins", "failures", "editable"}) {
    auto found = root.find(list);
    if (found == root.end() || !found->is_array()) {
      platform::set_error(error, std::string("The plug-in scan cache has no list \"") + list + "\".");
      return std::nullopt;
    }
  }
  for (const auto& item : root["plugins"]) {
    PluginRecord r;
    if (!item.is_object() || !read_text(item, "identifier", &r.identifier, error) ||
        !read_text(item, "label", &r.label, error) || !read_text(item, "grouping", &r.grouping, error) ||
        !read_text(item, "version", &r.version, error) || !read_text(item, "bundlePath", &r.bundlePath, error))
      return std::nullopt;
    snapshot.plugins.push_back(std::move(r));
  }
  for (const auto& item : root["failures"]) {
    FailureRecord r;
    if (!item.is_object() || !read_text(item, "name", &r.name, error) ||
        !read_text(item, "bundlePath", &r.bundlePath, error) || !read_text(item, "reason", &r.reason, error))
      return std::nullopt;
    snapshot.failures.push_back(std::move(r));
  }
  for (const auto& item : root["editable"]) {
    if (!item.is_string()) {
      platform::set_error(error, "The plug-in scan cache lists an editable plug-in that is not text.");
      return std::nullopt;
    }
    snapshot.editable.push_back(item.get<std::string>());
  }
  return snapshot;
}

// The key names and types must match what decode() demands. The lists start as empty arrays, so a
// scan that found nothing still writes all three and can be read back.
std::string encode(const Snapshot& snapshot) {
  nlohmann::json root = {{"format", snapshot.format},
                         {"fingerprint", snapshot.fingerprint},
                         {"scannedAt", snapshot.scannedAt},
                         {"plugins", nlohmann::json::array()},
                         {"failures", nlohmann::json::array()},
                         {"editable", snapshot.editable}};
  for (const auto& p : snapshot.plugins)
    root["plugins"].push_back({{"identifier", p.identifier},
                               {"label", p.label},
                               {"grouping", p.grouping},
                               {"version", p.version},
                               {"bundlePath", p.bundlePath}});
  for (const auto& f : snapshot.failures)
    root["failures"].push_back({{"name", f.name}, {"bundlePath", f.bundlePath}, {"reason", f.reason}});
  // Compact output without indentation. Bytes that are not valid UTF-8, which a file name may
  // contain, are replaced, where the default handler would throw.
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Snapshot> load() {
  nlohmann::json stored = platform::UserDefaults::shared().get_json(kDefaultsKey);
  // A stored value of another type than text counts as no snapshot.
  if (!stored.is_string()) return std::nullopt;
  return decode(stored.get<std::string>());
}

void store(const std::vector<skiabridge::WexoOFXPlugin>& plugins, const std::vector<skiabridge::WexoOFXScanFailure>& failures,
           const std::set<std::string>& editable, const std::string& fingerprint) {
  Snapshot snapshot;
  snapshot.scannedAt =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (const auto& p : plugins) snapshot.plugins.push_back({p.identifier, p.label, p.grouping, p.version, p.bundlePath});
  for (const auto& f : failures) snapshot.failures.push_back({f.name, f.bundlePath, f.reason});
  // A std::set iterates in ascending order, which gives the sorted list the header promises.
  snapshot.editable.assign(editable.begin(), editable.end());
  // The parameter hides the function of the same name: the folders are not read again when saving.
  snapshot.fingerprint = fingerprint;
  platform::UserDefaults::shared().set(kDefaultsKey, encode(snapshot));
}

// Folders are written in the order given, so the same folders in another order give another text.
// A folder /p with one bundle gives the lines "format 1", "/p|dir", the bundle's stamped name
// indented by two spaces and its executables indented by four.
std::string fingerprint(const std::vector<std::filesystem::path>& folders) {
  std::string text = "format 1";
  for (const auto& folder : folders) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
      // A folder that exists but cannot be listed is present and empty.
      struct stat st {};
      // stat() follows links, so a link to a folder that cannot be opened still counts as present.
      const bool present = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      text += "\n" + folder.string() + (present ? "|dir" : "|absent");
      continue;
    }
    text += "\n" + folder.string() + "|dir";
    for (const std::string& name : sorted_names(dir)) {
      if (!wexoofx::has_bundle_extension(name)) continue;
      text += "\n  " + name + "|" + stamp_at(dir, name.c_str());
      // A folder's modification time changes only with its direct entries, so replacing a binary
      // deep inside leaves the bundle's own stamp alone. That is why the executable folder is
      // listed and its entries are stamped as well.
      const std::string executables = name + "/" + wexoofx::kExecutableFolder;
      int inner = openat(dir, executables.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      // A bundle whose executable folder cannot be opened contributes just its own line.
      if (inner < 0) continue;
      for (const std::string& entry : sorted_names(inner)) text += "\n    " + entry + "|" + stamp_at(inner, entry.c_str());
      close(inner);
    }
    close(dir);
  }
  return text;
}

// Gives the same text for a full path as fingerprint() writes for an entry, so the two can be
// compared.
std::string stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "?";
  return stamp_of(st);
}

}  // namespace WexoOFXPluginCache

}  // namespace brenlow
