#pragma once

// Installing a catalogue entry's plug-in bundles into the user's OpenFX
// folder and taking them away again, and the install manifest
// ("ofx-store/installed.json" in the application support folder) that says
// which bundles the store placed. The download is checked against the
// catalogue's SHA-256 before anything is unpacked, the archive is unpacked in
// process into a private work folder, and bundles the store did not place are
// never overwritten or removed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"
#include "platform/http_session.h"

namespace brenlow {

struct WexoOFXInstallRecord {
  std::string id;
  std::string name;
  std::string version;
  std::string sha256;
  std::string licence;
  std::string sourceURL;
  std::vector<std::string> bundleNames;
  // ISO 8601, UTC, whole seconds.
  std::string installedAt;
  std::vector<std::string> installedPaths;

  bool operator==(const WexoOFXInstallRecord&) const = default;
};

using WexoOFXManifest = std::map<std::string, WexoOFXInstallRecord>;

// What installing and removal reach outside themselves; tests replace parts.
struct WexoOFXInstallEnvironment {
  // The folders removal accepts, the user's own among them.
  std::function<std::vector<std::filesystem::path>()> folders;
  std::function<std::filesystem::path()> user_folder;
  // None: there is no manifest (reads give nothing, writes do nothing).
  std::function<std::optional<std::filesystem::path>()> manifest_file;
  // Where work folders are made; the same file system as the plug-in folder
  // keeps the final moves renames.
  std::function<std::filesystem::path()> work_parent;
  std::function<void(platform::HttpRequest, std::function<void(platform::HttpResponse)>)> send;
  std::function<bool(const std::filesystem::path&, std::string* error)> move_to_trash;
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code&)> move;
  std::uint64_t max_download_bytes = std::uint64_t(1) << 30;
  std::uint64_t max_unpacked_bytes = std::uint64_t(2) << 30;
  std::chrono::seconds stall_timeout{30};
  std::chrono::milliseconds download_timeout{900000};

  // The application's: the scanned OpenFX folders, the support folder, the
  // process's HTTP session; `move_to_trash` is set by the interface layer.
  static WexoOFXInstallEnvironment standard();
};

namespace WexoOFXInstaller {

using Progress = std::function<void(const std::string& text, double fraction)>;

WexoOFXManifest loadManifest(const WexoOFXInstallEnvironment& env);
void saveManifest(const WexoOFXInstallEnvironment& env, const WexoOFXManifest& records);

// Created with its parents when missing; false with the reason otherwise.
bool pluginFolderURL(const WexoOFXInstallEnvironment& env, std::filesystem::path* out, std::string* error = nullptr);

// 64 lower-case hexadecimal digits; none with a sentence when unreadable.
std::optional<std::string> sha256Hex(const std::filesystem::path& file, std::string* error = nullptr);

// Every "*.ofx.bundle" below `folder`, hidden items skipped, not descending
// into a bundle; in walking order.
std::vector<std::filesystem::path> findBundles(const std::filesystem::path& folder);

// Blocks until the install ends; run it off the main thread. `progress` is
// called on the calling thread and on the HTTP session's.
std::optional<WexoOFXInstallRecord> installPlugin(const WexoOFXInstallEnvironment& env, const WexoOFXCatalogEntry& entry,
                                                  const std::optional<WexoOFXInstallRecord>& previous,
                                                  const Progress& progress, std::string* error);

// Moves the record's bundles to the Trash and returns the paths it moved, in
// record order. Only a "*.ofx.bundle" folder (not a link) standing directly in
// one of the plug-in folders is touched.
std::vector<std::string> removePlugin(const WexoOFXInstallEnvironment& env, const WexoOFXInstallRecord& record);

}  // namespace WexoOFXInstaller

}  // namespace brenlow
