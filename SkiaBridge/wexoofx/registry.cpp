/*
 * Holds the scan's shared results, flags and locks; lookup walks the vector in order and returns a
 * pointer into it, which dangles once the vector reallocates.
 */
#include "SkiaBridge/wexoofx/registry.h"

namespace wexoofx {

std::vector<FoundPlugin> found_plugins;
std::vector<ScanFailure> scan_failures;
bool scan_started = false;
std::atomic<bool> scan_has_run{false};
bool pre_widening_mode = false;
std::recursive_mutex registry_mutex;
std::recursive_mutex instance_mutex;

FoundPlugin* find_plugin(std::string_view identifier) {
  for (FoundPlugin& found : found_plugins)
    if (found.identifier == identifier) return &found;
  return nullptr;
}

void record_scan_failure(const char* name, const char* bundle_path, const char* reason) {
  // Building a std::string from a null pointer is undefined, so each text is tested first.
  scan_failures.push_back({name ? name : "", bundle_path ? bundle_path : "", reason ? reason : ""});
}

}  // namespace wexoofx
