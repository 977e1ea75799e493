/*
 * Installs one plug-in of the catalogue, removes installed ones and keeps the manifest of what was
 * installed. An install downloads into a work folder of its own, compares the digest, unpacks, and
 * moves bundles into the plug-ins folder only as its last step, undoing the moves if one fails.
 * `installPlugin` returns a record and leaves writing the manifest to its caller; the record given
 * back as `previous` is how it tells its own bundles from foreign ones. It blocks until the
 * download has ended, so `send` must answer from another thread or before it returns.
 */
#include "Brenlow/models/ofx/WexoOFXInstaller.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/ofx_archive_unpack.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "platform/uuid.h"

namespace fs = std::filesystem;

namespace brenlow {

namespace {

void installer_log(const std::string& line, utilities::qirolog_level level) {
  utilities::QiroLogger::shared().log(line, level);
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail.
bool ends_with(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// UTC with a closing Z. A four-digit year makes 20 characters, well within the buffer.
std::string now_iso8601() {
  std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// `lstat` looks at the entry itself, so a symbolic link whose target is gone still counts as
// present; a test that follows links would call the name free.
bool exists_no_follow(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Same file system: a rename; otherwise a copy, then the original goes.
void move_item(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::rename(from, to, ec);
  // Success leaves here as well as every error but the one for crossing file systems; `ec` tells
  // the caller which it was.
  if (ec != std::errc::cross_device_link) return;
  ec.clear();
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) {
    std::error_code ignored;
    // A half-made copy must not stay under the final name. The separate error code keeps the
    // copy's own error in `ec`.
    fs::remove_all(to, ignored);
    return;
  }
  fs::remove_all(from, ec);
}

// `record_from` demands each of these keys, so one left out here would make the saved manifest
// unreadable.
nlohmann::json record_json(const WexoOFXInstallRecord& r) {
  return {{"id", r.id},           {"name", r.name},
          {"version", r.version}, {"sha256", r.sha256},
          {"licence", r.licence}, {"sourceURL", r.sourceURL},
          {"bundleNames", r.bundleNames}, {"installedAt", r.installedAt},
          {"installedPaths", r.installedPaths}};
}

// A missing key or a wrong type throws; `loadManifest` catches that and gives up the whole
// manifest, not just this record.
WexoOFXInstallRecord record_from(const nlohmann::json& j) {
  WexoOFXInstallRecord r;
  r.id = j.at("id").get<std::string>();
  r.name = j.at("name").get<std::string>();
  r.version = j.at("version").get<std::string>();
  r.sha256 = j.at("sha256").get<std::string>();
  r.licence = j.at("licence").get<std::string>();
  r.sourceURL = j.at("sourceURL").get<std::string>();
  r.bundleNames = j.at("bundleNames").get<std::vector<std::string>>();
  r.installedAt = j.at("installedAt").get<std::string>();
  std::tm parsed{};
  // The format ends before the Z because `strptime` does not mind unread text after its match. The
  // parsed time is thrown away; only the text is kept.
  if (!strptime(r.installedAt.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed))
    throw std::runtime_error("\"installedAt\" is not an ISO 8601 date");
  r.installedPaths = j.at("installedPaths").get<std::vector<std::string>>();
  return r;
}

// Deletes the work folder however the install ends.
struct WorkFolder {
  fs::path path;
  ~WorkFolder() {
    std::error_code ignored;
    // An empty path means there is no folder of this run to delete.
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

}  // namespace

WexoOFXInstallEnvironment WexoOFXInstallEnvironment::standard() {
  WexoOFXInstallEnvironment env;
  env.folders = ofxPluginFolders;
  // `back()` needs a list with at least one folder, and the last one is where installs go.
  env.user_folder = [] { return ofxPluginFolders().back(); };
  env.manifest_file = []() -> std::optional<fs::path> {
    fs::path support = platform::application_support_dir();
    // Without a support folder there is no manifest: loading gives an empty one and saving does
    // nothing.
    if (support.empty()) return std::nullopt;
    return support / "ofx-store" / "installed.json";
  };
  env.work_parent = [] { return platform::application_support_dir() / "ofx-store"; };
  env.send = [](platform::HttpRequest request, std::function<void(platform::HttpResponse)> done) {
    platform::HttpSession::shared().start(std::move(request), std::move(done));
  };
  env.move = move_item;
  return env;
}

namespace WexoOFXInstaller {

WexoOFXManifest loadManifest(const WexoOFXInstallEnvironment& env) {
  std::optional<fs::path> file = env.manifest_file ? env.manifest_file() : std::nullopt;
  std::string text;
  // No file yet is an ordinary state, so it gives an empty manifest without a log line.
  if (!file || !platform::read_file(*file, &text, nullptr, std::size_t(16) << 20)) return {};
  try {
    WexoOFXManifest records;
    nlohmann::json document = nlohmann::json::parse(text);
    if (!document.is_object()) throw std::runtime_error("the manifest is not an object");
    // The key of the JSON object, not the "id" inside the record, becomes the key of the map. One
    // bad record throws, and those read before it are lost with the local map.
    for (const auto& [id, value] : document.items()) records[id] = record_from(value);
    return records;
  } catch (const std::exception& e) {
    installer_log(std::string("OFX store: install manifest unreadable (") + e.what() + ") — treating it as empty",
                  utilities::qirolog_level::Warn);
    return {};
  }
}

void saveManifest(const WexoOFXInstallEnvironment& env, const WexoOFXManifest& records) {
  std::optional<fs::path> file = env.manifest_file ? env.manifest_file() : std::nullopt;
  if (!file) return;
  nlohmann::json document = nlohmann::json::object();
  // The file is rebuilt from `records` alone, so the caller must pass the full map; a map with
  // just the new record would erase the others.
  for (const auto& [id, record] : records) document[id] = record_json(record);
  std::error_code ignored;
  // An error here needs no report of its own, since the write below then fails and is logged. The
  // caller is not told of a failed write.
  fs::create_directories(file->parent_path(), ignored);
  std::string error;
  if (!platform::write_file_atomically(*file, document.dump(2) + "\n", &error))
    installer_log("OFX store: cannot write the install manifest — " + error, utilities::qirolog_level::Err);
}

bool pluginFolderURL(const WexoOFXInstallEnvironment& env, fs::path* out, std::string* error) {
  fs::path folder = env.user_folder();
  std::error_code ec;
  // `out` is set only on success. A plain file standing at that path ends in the error below.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return platform::refuse(error, "The plug-ins folder could not be created: " + ec.message());
  }
  *out = folder;
  return true;
}

std::optional<std::string> sha256Hex(const fs::path& file, std::string* error) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    platform::set_error(error, "The downloaded file could not be read.");
    return std::nullopt;
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  // The file is hashed in pieces of 1 MiB, so a large download does not have to fit in memory.
  std::vector<unsigned char> chunk(1 << 20);
  while (ok) {
    std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
    if (n == 0) break;
    ok = EVP_DigestUpdate(ctx, chunk.data(), n) == 1;
  }
  // `fread` gives 0 at the end of the file and on a read error alike; without this test, a file
  // read in part would yield a valid-looking digest of its first bytes.
  ok = ok && !std::ferror(f);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
  EVP_MD_CTX_free(ctx);
  std::fclose(f);
  if (!ok) {
    platform::set_error(error, "The downloaded file could not be read.");
    return std::nullopt;
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  // The high four bits come first: the byte 0xA7 gives 10 and 7, so "a7". SHA-256 has 32 bytes,
  // which makes 64 lower-case digits.
  for (unsigned int k = 0; k < length; ++k) {
    out += hex[digest[k] >> 4];
    out += hex[digest[k] & 15];
  }
  return out;
}

// The walk does not enter a bundle it has found, so "pack/Blur.ofx.bundle/Contents/In.ofx.bundle"
// yields only the outer one. An error ends the walk, and the result is what was found until then.
std::vector<fs::path> findBundles(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      // Hidden folders are skipped with all their contents, so a bundle inside one is not found.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (ends_with(name, ".ofx.bundle")) {
      found.push_back(it->path());
      it.disable_recursion_pending();
    }
  }
  return found;
}

std::optional<WexoOFXInstallRecord> installPlugin(const WexoOFXInstallEnvironment& env, const WexoOFXCatalogEntry& entry,
                                                  const std::optional<WexoOFXInstallRecord>& previous,
                                                  const Progress& progress, std::string* error) {
  auto fail = [error](const std::string& sentence) -> std::optional<WexoOFXInstallRecord> {
    platform::set_error(error, sentence);
    return std::nullopt;
  };
  // The catalogue reader asks only for a non-empty address, so whether it may be fetched is
  // decided here, before anything touches the disk.
  if (!WexoOFXCatalog::is_fetchable_address(entry.assetURL))
    return fail("The catalogue's download address is not a valid https address (" + entry.assetURL + ").");

  // Declared ahead of all later steps so that every return below removes the folder, including the
  // old bundles parked in it.
  WorkFolder work;
  {
    std::error_code ec;
    const fs::path parent = env.work_parent();
    fs::create_directories(parent, ec);
    work.path = parent / ("WexoOFXStore-" + platform::random_uuid_text());
    // `create_directory` returns false without an error when the name is already taken, so both
    // its result and `ec` are tested.
    if (ec || !fs::create_directory(work.path, ec) || ec) {
      // Cleared so that the destructor does not delete a folder this run did not make.
      work.path.clear();
      return fail("The plug-in's work folder could not be made.");
    }
    // Only the owner may look into the folder, and this is set before the download puts anything
    // there.
    fs::permissions(work.path, fs::perms::owner_all, ec);
  }
  progress("Downloading…", 0);
  const fs::path asset = work.path / "asset.bin";
  FILE* out = std::fopen(asset.c_str(), "wb");
  if (!out) return fail("The plug-in's work folder could not be written.");
  platform::HttpRequest request;
  request.url = entry.assetURL;
  request.reach = platform::HttpReach::own_server;
  request.timeout = env.download_timeout;
  request.stall_timeout = env.stall_timeout;
  request.max_response_bytes = static_cast<std::size_t>(env.max_download_bytes);
  // A short write, as on a full disk, gives false.
  request.sink = [out](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), out) == piece.size(); };
  request.progress = [&progress](std::uint64_t received, std::uint64_t total) {
    // The download fills the first 0.8 of the bar: 50 of 100 bytes report 0.4. The cap holds when
    // more arrives than was announced, and a total of 0 reports nothing, which also avoids
    // dividing by zero.
    if (total >= 1) progress("Downloading…", 0.8 * std::min(1.0, double(received) / double(total)));
  };
  std::mutex mutex;
  std::condition_variable ended;
  std::optional<platform::HttpResponse> answer;
  // The callback refers to locals of this function, which is why the function may not return
  // before the answer has come.
  env.send(std::move(request), [&](platform::HttpResponse r) {
    std::lock_guard lock(mutex);
    answer = std::move(r);
    // Notified with the lock still held: the waiter cannot go on and destroy `ended` while this
    // call is using it.
    ended.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    // The condition covers an answer that came before the wait began as well as a wake-up without
    // cause.
    ended.wait(lock, [&] { return answer.has_value(); });
  }
  // Closing writes out the last buffered bytes, so a full disk may show only here. It must come
  // before the hash, which opens the file a second time and would miss those bytes. The result is
  // judged after the transport error and the status, which name the cause better.
  const bool written = std::fclose(out) == 0;
  if (answer->transport_error) return fail("The download failed: " + *answer->transport_error + ".");
  if (answer->status != 200) return fail("The download answered " + std::to_string(answer->status) + ".");
  if (!written) return fail("The plug-in's work folder could not be written.");

  progress("Checking…", 0.82);
  std::string reason;
  std::optional<std::string> digest = sha256Hex(asset, &reason);
  if (!digest) return fail(reason);
  // `sha256Hex` writes lower-case digits while the catalogue may use either case: "A7" becomes
  // "a7" before the comparison.
  std::string expected_lower = entry.sha256;
  for (char& c : expected_lower)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  // Compared before unpacking, so the unpacker gets only an archive whose digest the catalogue
  // names.
  if (expected_lower != *digest) {
    installer_log("OFX store: " + entry.id + " REFUSED — sha256 " + *digest + " ≠ catalogue " + entry.sha256,
                  utilities::qirolog_level::Err);
    return fail("Checksum mismatch — the file was NOT installed. Expected " + entry.sha256 + ", got " + *digest + ".");
  }

  progress("Unpacking…", 0.86);
  const fs::path unpacked = work.path / "x";
  std::error_code ec;
  if (!fs::create_directory(unpacked, ec) || ec) return fail("The plug-in's work folder could not be written.");
  if (!unpack_plugin_archive(asset, unpacked, env.max_unpacked_bytes, &reason)) return fail(reason);

  std::map<std::string, fs::path> bundles;
  // Keyed by folder name alone, because the catalogue lists bare names while the archive may keep
  // its bundles in subfolders. Bundles the catalogue does not list stay behind and go with the
  // work folder.
  for (const fs::path& bundle : findBundles(unpacked)) bundles[bundle.filename().string()] = bundle;
  for (const std::string& name : entry.bundleNames)
    if (!bundles.count(name)) return fail("The archive does not contain " + name + " — nothing was installed.");

  progress("Installing…", 0.9);
  fs::path folder;
  if (!pluginFolderURL(env, &folder, &reason)) return fail(reason);
  // For a first install nothing is owned, so any bundle already there under a listed name stops
  // it.
  std::vector<std::string> owned = previous ? previous->installedPaths : std::vector<std::string>{};
  // All names are checked before the first move, so a foreign second bundle leaves the first
  // untouched. Paths are compared as text, which works because the record stores them in the form
  // built here, folder and name.
  for (const std::string& name : entry.bundleNames) {
    const fs::path destination = folder / name;
    if (exists_no_follow(destination) &&
        std::find(owned.begin(), owned.end(), destination.string()) == owned.end())
      return fail(name + " is already installed in the plug-ins folder and was not put there by Korvi — remove it by hand first.");
  }
  std::vector<fs::path> placed;
  std::vector<std::pair<fs::path, fs::path>> set_aside;
  // The new bundles go first, since the old ones return to the same paths. Suppose A was replaced
  // and moving the new B failed after the old B was set aside: `placed` holds A, `set_aside` holds
  // A and B, so the new A is deleted and both old ones return.
  auto roll_back = [&] {
    std::error_code ignored;
    for (const fs::path& p : placed) fs::remove_all(p, ignored);
    for (const auto& [destination, copy] : set_aside) env.move(copy, destination, ignored);
  };
  for (const std::string& name : entry.bundleNames) {
    const fs::path destination = folder / name;
    std::error_code move_error;
    if (exists_no_follow(destination)) {
      // The old version waits in the work folder. After a successful update it is deleted together
      // with that folder.
      const fs::path copy = work.path / ("old-" + name);
      env.move(destination, copy, move_error);
      // Noted only after the move worked, so `roll_back` does not try to restore a bundle that
      // never left its place.
      if (!move_error) set_aside.emplace_back(destination, copy);
    }
    // The name is certain to be in the map, as the check after unpacking returned otherwise;
    // `operator[]` would add an empty path for a missing one.
    if (!move_error) env.move(bundles[name], destination, move_error);
    if (move_error) {
      // Must run before the return, whose clean-up of the work folder would delete the old bundles
      // for good.
      roll_back();
      return fail("The plug-in could not be moved into the plug-ins folder: " + move_error.message());
    }
    placed.push_back(destination);
  }
  progress("Installed", 1.0);
  // Filled by position, so the values must follow the order of the struct's fields. The paths
  // start empty and are added from `placed`.
  WexoOFXInstallRecord record{entry.id, entry.name, entry.version, entry.sha256, entry.licence, entry.sourceURL,
                              entry.bundleNames, now_iso8601(), {}};
  std::string joined;
  for (const fs::path& p : placed) {
    record.installedPaths.push_back(p.string());
    joined += (joined.empty() ? "" : ", ") + p.string();
  }
  installer_log("OFX store: installed " + entry.id + " " + entry.version + " — " + joined, utilities::qirolog_level::Debug);
  return record;
}

// Returns the paths that were really moved, spelled as in the record, so a caller can tell which
// ones remain. The paths come from a stored record, so each is checked again before anything is
// moved, and a refused one does not stop the rest.
std::vector<std::string> removePlugin(const WexoOFXInstallEnvironment& env, const WexoOFXInstallRecord& record) {
  std::vector<std::string> moved;
  const std::vector<fs::path> folders = env.folders();
  for (const std::string& text : record.installedPaths) {
    // Dots are resolved before the parent is compared: "/p/ofx/../Blur.ofx.bundle" becomes
    // "/p/Blur.ofx.bundle", whose parent "/p" is not the folder "/p/ofx". Only a direct child of a
    // plug-ins folder passes.
    const fs::path path = fs::path(text).lexically_normal();
    bool inside = ends_with(path.filename().string(), ".ofx.bundle");
    if (inside) {
      inside = false;
      for (const fs::path& folder : folders)
        if (path.parent_path() == folder.lexically_normal()) inside = true;
    }
    if (!inside) {
      installer_log("OFX store: refusing to remove " + text + " — it is not inside a plug-ins folder",
                    utilities::qirolog_level::Warn);
      continue;
    }
    struct stat st {};
    // A bundle that is already gone is passed over without a log line and is not in the result.
    if (lstat(path.c_str(), &st) != 0) continue;
    // `lstat` does not follow links, so a symbolic link to a folder is refused here too.
    if (!S_ISDIR(st.st_mode)) {
      installer_log("OFX store: refusing to remove " + text + " — it is not a plug-in bundle folder",
                    utilities::qirolog_level::Warn);
      continue;
    }
    // This reason is logged as it stands when the environment has no `move_to_trash`; otherwise
    // the call may replace it with its own.
    std::string reason = "no Trash is available";
    if (env.move_to_trash && env.move_to_trash(path, &reason)) {
      moved.push_back(text);
    } else {
      installer_log("OFX store: cannot remove " + text + " — " + reason, utilities::qirolog_level::Err);
    }
  }
  return moved;
}

}  // namespace WexoOFXInstaller

}  // namespace brenlow
