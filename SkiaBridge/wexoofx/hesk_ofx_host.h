#pragma once

// The camera-raw developer's own OpenFX entry. The raw module hosts no
// plug-ins here: every plug-in operation answers that OpenFX is off (the
// window renders its effects through the raster facade instead). What is
// real is the bookkeeping: the host's trace switch and trace file, the
// hide-unusable flag and the persisted "HeskOFXUnusablePlugins" verdicts.
// Callable from any thread.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wexoofx {

inline constexpr const char* kHeskOFXDisabled = "OFX disabled in this build";

class HeskOFXHost {
 public:
  static void setPluginSearchRoots(const std::vector<std::string>& roots);
  static void setTraceEnabled(bool enabled);
  // Resolved on first use: "Wexo_OFX_TRACE", then the "HeskOFXTrace" default.
  static bool traceEnabled();
  static void setProgressHandler(std::function<void(double)> handler);
  static void setHidesUnusablePlugins(bool hides);
  static bool hidesUnusablePlugins();
  static std::vector<std::string> hiddenPlugins();
  // Records identifier → {"stamp": "*", "reason": reason or "unusable",
  // "label": ""}; an empty identifier records nothing.
  static void markPluginUnusable(const std::string& identifier, const std::string& reason);
  static void forgetUnusableVerdicts();
  static std::string traceLogDirectory();

  static std::vector<std::string> discoveredIdentifiers() { return {}; }
  static std::vector<std::string> renderablePlugins() { return {}; }
  static std::vector<std::string> parametersForPlugin(const std::string&) { return {}; }
  static std::string pressButton(const std::string&, const std::string&) { return kHeskOFXDisabled; }
  static std::string beginLiveInstanceForPlugin(const std::string&, const nlohmann::json&) { return kHeskOFXDisabled; }
  static std::string syncLiveInstanceForPlugin(const std::string&, const nlohmann::json&) { return kHeskOFXDisabled; }
  static std::string setParam(const std::string&, const nlohmann::json&, const std::string&) { return kHeskOFXDisabled; }
  // Leaves the pixels as they are.
  static std::string renderPlugin(const std::string&, float*, int, int, const nlohmann::json& = nullptr) {
    return kHeskOFXDisabled;
  }
  static std::string scanAndDescribe() { return kHeskOFXDisabled; }
  static void destroyLiveInstance(const std::string&) {}
  static void purgeCaches(bool) {}
  static bool hasLiveInstanceForPlugin(const std::string&) { return false; }
};

}  // namespace wexoofx
