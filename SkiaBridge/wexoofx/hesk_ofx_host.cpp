/*
 * Keeps the host's settings and stored verdicts without running a plug-in. Search roots and the
 * progress handler sit behind their own locks, the hide flag is atomic, and the trace switch
 * shares the trace module's mutex. Verdicts live in the user defaults as one JSON object keyed by
 * plug-in identifier. Changes to the switch, the flag and the verdicts are also reported to the
 * trace file.
 */
#include "SkiaBridge/wexoofx/hesk_ofx_host.h"

#include <atomic>
#include <mutex>

#include "SkiaBridge/wexoofx/trace.h"
#include "platform/user_defaults.h"

namespace wexoofx {
namespace {

constexpr const char* kVerdicts = "HeskOFXUnusablePlugins";

// Like the accessors below, it holds a function-local static, built on first use, so calls made
// during static initialisation work too.
std::recursive_mutex& class_lock() {
  static std::recursive_mutex lock;
  return lock;
}
std::vector<std::string>& search_roots() {
  static std::vector<std::string> roots;
  return roots;
}
std::mutex& handler_lock() {
  static std::mutex lock;
  return lock;
}
std::function<void(double)>& progress_handler() {
  static std::function<void(double)> handler;
  return handler;
}
std::atomic<bool> hides_unusable{false};

// One line into the host's trace file, whatever plug-in the host is tracing
// meanwhile. Only while the switch is on, without resolving it.
void trace_line(const std::string& message) {
  std::lock_guard lock(trace_mutex);
  if (!trace_enabled) return;
  // The plug-in name is blanked for this one line and put back before the lock is released, so
  // other threads that take the lock don't see the gap.
  const std::string tracing = trace_plugin;
  trace_plugin.clear();
  trace(message);
  trace_plugin = tracing;
}

}  // namespace

void HeskOFXHost::setPluginSearchRoots(const std::vector<std::string>& roots) {
  std::lock_guard lock(class_lock());
  search_roots() = roots;
}

void HeskOFXHost::setTraceEnabled(bool enabled) {
  {
    // The block ends this lock before trace_line, which takes the same mutex itself.
    std::lock_guard lock(trace_mutex);
    read_trace_switch();  // so the switch is never read again over this choice
    trace_enabled = enabled;
  }
  const std::string folder = trace_folder().string();
  if (enabled) trace_line("trace ON (+setTraceEnabled:) — log folder " + (folder.empty() ? "?" : folder));
}

bool HeskOFXHost::traceEnabled() {
  read_trace_switch();
  std::lock_guard lock(trace_mutex);
  return trace_enabled;
}

void HeskOFXHost::setProgressHandler(std::function<void(double)> handler) {
  std::lock_guard lock(handler_lock());
  progress_handler() = std::move(handler);
}

void HeskOFXHost::setHidesUnusablePlugins(bool hides) {
  hides_unusable = hides;
  trace_line(std::string("hide-unusable ") + (hides ? "ON" : "OFF") + " (host feature version 2)");
}

bool HeskOFXHost::hidesUnusablePlugins() { return hides_unusable; }

std::vector<std::string> HeskOFXHost::hiddenPlugins() {
  std::lock_guard lock(class_lock());
  return {};
}

// A later verdict for the same identifier replaces the earlier one, and an empty reason is stored
// as "unusable".
void HeskOFXHost::markPluginUnusable(const std::string& identifier, const std::string& reason) {
  if (identifier.empty()) return;
  const std::string why = reason.empty() ? "unusable" : reason;
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  nlohmann::json verdicts = defaults.get_json(kVerdicts);
  // A default that is absent or of another JSON type is replaced by an empty object, since the
  // keyed write below needs one.
  if (!verdicts.is_object()) verdicts = nlohmann::json::object();
  verdicts[identifier] = {{"stamp", "*"}, {"reason", why}, {"label", ""}};
  defaults.set(kVerdicts, std::move(verdicts));
  trace_line("hide-unusable — '" + identifier + "' condemned by the app: " + why + " (never re-tried)");
}

// Removes the whole key, so verdicts for all identifiers go at once.
void HeskOFXHost::forgetUnusableVerdicts() {
  platform::UserDefaults::shared().remove(kVerdicts);
  trace_line("hide-unusable — every cached verdict forgotten; the next scan tries every plug-in again");
}

std::string HeskOFXHost::traceLogDirectory() { return trace_folder().string(); }

}  // namespace wexoofx
