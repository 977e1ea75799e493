#pragma once

// The process-wide registry of usable plug-ins, the list of bundles and
// plug-ins the scan could not use, the scan flags and the two host locks.
// Lock order: registry_mutex, then instance_mutex; never the other way round.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/wexoofx/effect.h"

namespace wexoofx {

struct FoundPlugin {
  std::string identifier;
  std::string label;
  std::string grouping;
  std::string version;
  std::string context;
  std::string bundle_path;
  // Valid for the life of the process: scanned libraries are never closed.
  const OfxPlugin* plugin = nullptr;
  bool metal = false;
  // The in-context descriptor.
  std::unique_ptr<Effect> descriptor;
  // Ties verdicts to this host generation, the plug-in's version and its
  // executable's size and time.
  std::string fingerprint;
};

struct ScanFailure {
  std::string name;
  std::string bundle_path;
  std::string reason;
};

extern std::vector<FoundPlugin> found_plugins;
extern std::vector<ScanFailure> scan_failures;
extern bool scan_started;
extern std::atomic<bool> scan_has_run;
extern bool pre_widening_mode;
extern std::recursive_mutex registry_mutex;
extern std::recursive_mutex instance_mutex;

// The first entry with this identifier; valid while registry_mutex is held.
FoundPlugin* find_plugin(std::string_view identifier);
// Null texts become "". The caller holds registry_mutex.
void record_scan_failure(const char* name, const char* bundle_path, const char* reason);

}  // namespace wexoofx
