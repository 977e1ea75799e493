#pragma once

// A window's Filter menu roads: catalogue filters with their parameter
// dialog and Last Filter, the Filter Gallery with its dialog, and the raster
// tools that outside requests run by name. The command types are made on
// first use; their dialogs are the window's floating dialog. Main thread
// only; the hooks hold the window's controller weakly.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoAIFilterRoads;
class WexoWindowSession;
class WexoFilterGalleryCommand;
class WexoOFXCommands;
struct WexoFilterGallerySetup;

class WexoFilterRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoFilterRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoFilterRoads(const WexoFilterRoads&) = delete;
  WexoFilterRoads& operator=(const WexoFilterRoads&) = delete;

  WexoFilterRun& filterRun();
  // The document facts the filter roads check before they run.
  WexoFilterRun::DocState filterDocState();
  // Runs a catalogue filter (its parameter dialog when it has parameters).
  void runFilter(const std::string& id);
  // Last Filter; Alt reopens the dialog.
  void applyLastFilter();

  WexoFilterGalleryCommand& filterGallery();
  // Shows the gallery as the window's floating dialog; false when another
  // floating dialog is open (it is brought forward) or none can be shown.
  bool presentFilterGallery(WexoFilterGallerySetup setup, std::function<void()> closed);
  // Filter ▸ Plug-ins: OpenFX plug-ins applied to the active layer.
  WexoOFXCommands& ofxCommands();

  // Filter ▸ AI (Nuvra): the AI commands and their waiting MCP tools.
  WexoAIFilterRoads& aiFilters();

  // The result dictionary of a raster tool named "bq_…".
  nlohmann::json rasterTool(const std::string& tool, const nlohmann::json& args);

 private:
  WexoWindowSession& manager_;
  std::shared_ptr<WexoFilterRun> filterRun_;
  std::shared_ptr<WexoFilterGalleryCommand> filterGallery_;
  std::shared_ptr<WexoOFXCommands> ofxCommands_;
  std::shared_ptr<WexoAIFilterRoads> aiFilters_;
};

}  // namespace brenlow
