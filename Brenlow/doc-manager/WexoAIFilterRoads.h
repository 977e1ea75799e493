#pragma once

// A window's AI commands (Filter ▸ AI (Nuvra)): the menu row's feature key
// becomes a kind, the kind's dialog opens as the window's floating dialog
// over its runner, and the MCP tools that wait on the image server run
// here. Main thread only; the hooks hold the window's controller weakly.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

namespace nuvra {
class WexoAIFilterRunner;
struct WexoAIFilterHost;
}  // namespace nuvra

class WexoAIFilterRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoAIFilterRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoAIFilterRoads(const WexoAIFilterRoads&) = delete;
  WexoAIFilterRoads& operator=(const WexoAIFilterRoads&) = delete;

  // Only while the image server is configured.
  static bool available();
  // Tells the image client which open document owns a raster session (an
  // upload is named after its file) and refreshes that window after a
  // result is placed; once, at launch.
  static void installOwnerHooks();
  // The tip of a disabled row.
  static const char* unavailableTip();
  // `featureKey` is the menu row's represented object; an unknown one is
  // only logged.
  void openAIFilter(const std::string& featureKey);
  // "bq_ai_remove_object" or "bq_ai_isolate_background": runs off the main
  // thread and answers through `reply` on it.
  void runTool(const std::string& tool, const nlohmann::json& arguments, std::function<void(nlohmann::json)> reply);

 private:
  std::shared_ptr<nuvra::WexoAIFilterHost> makeHost();

  WexoWindowSession& manager_;
  std::shared_ptr<nuvra::WexoAIFilterRunner> runner_;
};

}  // namespace brenlow
