#pragma once

// The remembered result of the last OpenFX plug-in scan, kept in the user
// defaults under "bq.ofx.pluginScanCache" as compact JSON text, and the text
// fingerprint of the plug-in folders that tells whether it still stands. The
// fingerprint reads only metadata: two listings per folder and bundle, one
// attribute read per bundle and per entry of its executable folder.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"

namespace brenlow {

namespace WexoOFXPluginCache {

inline constexpr const char* kDefaultsKey = "bq.ofx.pluginScanCache";

struct PluginRecord {
  std::string identifier;
  std::string label;
  std::string grouping;
  std::string version;
  std::string bundlePath;
};

struct FailureRecord {
  std::string name;
  std::string bundlePath;
  std::string reason;
};

struct Snapshot {
  int format = 1;
  std::string fingerprint;
  // Seconds since 1970 when written; not used when read.
  double scannedAt = 0;
  std::vector<PluginRecord> plugins;
  std::vector<FailureRecord> failures;
  // Sorted ascending.
  std::vector<std::string> editable;
};

// Decodes stored JSON text; none, with a sentence, when it is too large,
// damaged, misses a key, has a mistyped key or is of another format.
std::optional<Snapshot> decode(const std::string& text, std::string* error = nullptr);
std::string encode(const Snapshot& snapshot);

// The stored snapshot, or none (silently) when there is none or it is unreadable.
std::optional<Snapshot> load();
void store(const std::vector<skiabridge::WexoOFXPlugin>& plugins, const std::vector<skiabridge::WexoOFXScanFailure>& failures,
           const std::set<std::string>& editable, const std::string& fingerprint);

// "format 1", then per folder "<path>|absent" or "<path>|dir", each present
// folder followed by its "*.bundle" entries ("  name|stamp") and each
// bundle's executable-folder entries ("    name|stamp"), names in byte order.
std::string fingerprint(const std::vector<std::filesystem::path>& folders);
// "<size>|<modification seconds>" of the item itself (links not followed); "?"
// when its attributes cannot be read.
std::string stamp(const std::filesystem::path& path);

}  // namespace WexoOFXPluginCache

}  // namespace brenlow
