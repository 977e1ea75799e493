// The OpenFX host's facade: the plug-in lists, messages and parameter
// descriptions the interface reads.

#include <algorithm>
#include <mutex>
#include <set>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/param_records.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/log.h"
#include "platform/user_defaults.h"

namespace skiabridge {

namespace {

// Turns the OpenFX host's shared registry, messages and trace settings into plain records for the
// interface. The registry is filled by a plug-in scan, which the list calls start themselves if
// none has begun, and it is read under registry_mutex. Results are returned as copies, so they
// remain usable after the lock is released.
void scan_if_needed() {
  // Callers must already hold registry_mutex, so that two threads cannot both find the scan
  // unstarted.
  if (!wexoofx::scan_started) wexoofx::scan_plugins();
}

}  // namespace

std::string WexoDivuzModel::scanOFXPlugins() {
  std::lock_guard lock(wexoofx::registry_mutex);
  // Scans every time, even if one has run before. The lock is held until after the log line,
  // because that reads the size of found_plugins.
  std::string report = wexoofx::scan_plugins();
  platform::log(platform::LogLevel::Default, "",
                "[OFX] scan finished: " + std::to_string(wexoofx::found_plugins.size()) +
                    " plug-in(s) ready to render");
  return report;
}

std::vector<WexoOFXPlugin> WexoDivuzModel::ofxPlugins() {
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  std::vector<WexoOFXPlugin> plugins;
  for (const auto& found : wexoofx::found_plugins)
    if (wexoofx::unusable_reason(found.identifier, found.fingerprint).empty())
      plugins.push_back({found.identifier, found.label, found.grouping, found.version, found.bundle_path});
  return plugins;
}

std::vector<WexoOFXScanFailure> WexoDivuzModel::ofxScanFailures() {
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  std::vector<WexoOFXScanFailure> failures;
  for (const auto& failure : wexoofx::scan_failures)
    failures.push_back({failure.name, failure.bundle_path, failure.reason});
  return failures;
}

// Read without registry_mutex, so the question can be answered while a scan is holding the lock.
bool WexoDivuzModel::ofxScanHasRun() { return wexoofx::scan_has_run.load(); }

std::vector<std::string> WexoDivuzModel::ofxUnusablePluginIdentifiers() {
  std::set<std::string> ids = wexoofx::unusable_identifiers();
  nlohmann::json verdicts = platform::UserDefaults::shared().get_json("WexoOFXUnusableVerdicts");
  // Only the keys of the stored verdicts count, and a setting that is not an object is ignored.
  // The set merges identifiers known from both sources and returns them sorted.
  if (verdicts.is_object())
    for (const auto& [key, value] : verdicts.items()) ids.insert(key);
  return {ids.begin(), ids.end()};
}

std::uint64_t WexoDivuzModel::ofxMessageSerial() {
  // Messages have a lock of their own, so polling the serial does not wait for a scan.
  std::lock_guard lock(wexoofx::message_mutex);
  return wexoofx::message_serial;
}

std::vector<WexoOFXMessage> WexoDivuzModel::ofxMessagesForPlugin(const std::string& identifier,
                                                                 std::uint64_t since) {
  std::vector<WexoOFXMessage> messages;
  for (const auto& record : wexoofx::messages_since(identifier, since))
    messages.push_back({record.plugin_id, record.type, record.message_id, record.text, record.persistent,
                        record.serial});
  return messages;
}

std::vector<WexoOFXParam> WexoDivuzModel::ofxParametersForPlugin(const std::string& identifier) {
  // An empty identifier is answered before the lock, so it cannot set off a scan.
  if (identifier.empty()) return {};
  std::lock_guard lock(wexoofx::registry_mutex);
  scan_if_needed();
  const wexoofx::FoundPlugin* found = wexoofx::find_plugin(identifier);
  if (!found || !found->descriptor) return {};
  // found points into the registry, so the lock must last until the records have been built from
  // its descriptor.
  return wexoofx::param_records(found->descriptor->param_set.params, false);
}

void WexoDivuzModel::setOFXTraceEnabled(bool enabled) { wexoofx::set_trace_enabled(enabled); }

bool WexoDivuzModel::ofxTraceEnabled() {
  // The switch is read again on each call, before the flag is returned.
  wexoofx::read_trace_switch();
  return wexoofx::trace_enabled;
}

std::string WexoDivuzModel::ofxTraceLogDirectory() { return wexoofx::trace_folder().string(); }

void WexoDivuzModel::setOFXHostLog(std::function<void(const std::string&)> block) {
  wexoofx::set_host_log(std::move(block));
}

}  // namespace skiabridge
