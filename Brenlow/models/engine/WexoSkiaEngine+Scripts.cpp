// Script runs of a document window: on a raster document's paths scene with
// the photo host installed for the run, else on the vector master.

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/script_drawing_layers.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

using json = nlohmann::json;

const char* const kNoPathsScene = "This document has no paths overlay for scripts to draw on.";

WexoScriptResult from_bridge(const skiabridge::WexoSkiaScriptResult& r) {
  WexoScriptResult out;
  out.ok = r.ok;
  out.output = r.output;
  if (r.errorMessage && !r.errorMessage->empty()) out.error = r.errorMessage;
  if (!r.value.empty()) out.value = r.value;
  out.committed = r.committed;
  out.changes = r.changes;
  return out;
}

void log_outcome(const skiabridge::WexoSkiaScriptResult& r, bool raster) {
  if (r.ok) {
    utilities::WexoDebugLog::log("script", std::string(raster ? "run ok on paths scene (committed=" : "run ok (committed=") +
                                               (r.committed ? "yes" : "no") + ")");
  } else {
    utilities::WexoDebugLog::log("ERROR", "script run failed: " + r.errorMessage.value_or("unknown error"));
  }
}

}  // namespace

std::string WexoSkiaEngine::divuzHostReply(const std::shared_ptr<WexoDocManagerProtocol>& controller,
                                           const std::string& request) {
  if (!controller) return referenceDOMHostReply(nullptr, request);
  WexoHostWindow window{controller->script_host_colour(false), controller->script_host_colour(true),
                        [&controller](const std::string& tool, const json& args) {
                          return controller->raster_tool(tool, args);
                        }};
  return referenceDOMHostReply(&window, request);
}

WexoScriptResult WexoSkiaEngine::js_run_jsx_a(const std::string& script, const std::optional<std::string>& stepLabel) {
  const std::string label = stepLabel.value_or("");
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  skiabridge::RasterSession* raster = controller ? controller->script_raster_model() : nullptr;
  const std::string folder = controller ? controller->document_folder() : std::string();
  const WexoDocManagerProtocol::ScriptDocument document =
      controller ? controller->script_document() : WexoDocManagerProtocol::ScriptDocument{};
  const std::string& name = document.name;
  const std::string& file = document.path;
  if (raster && raster->hasDocument()) {
    void* scene = raster->pathsJob().scene();
    std::optional<skiabridge::WexoSkiaScriptResult> r;
    if (scene) {
      std::weak_ptr<WexoDocManagerProtocol> weak = controller;
      skiabridge::WexoSkiaScripting::setDivuzHost(
          [weak](const std::string& request) { return divuzHostReply(weak.lock(), request); });
      // What the run's raster requests and its paths store in the History
      // ends as one step of the run, or as none when the run failed.
      const photodoc::History::RunMark mark = raster->history().mark_run();
      // The paths scene carries no size: scripts see the document's pixels.
      r = skiabridge::WexoSkiaScripting::runJSX(script, scene, {}, "", label, {}, folder, double(raster->cols()),
                                                double(raster->rows()), name, file);
      skiabridge::WexoSkiaScripting::setDivuzHost({});
      // What the run drew becomes layers, as drawing does, inside its step.
      if (r && r->committed && raster->hasDocument()) {
        const skiabridge::ScriptDrawingLayers layers =
            skiabridge::shapeLayersFromScriptDrawing(raster->pathsJob(), r->label);
        if (layers.tooMany > 0) {
          if (!r->output.empty() && r->output.back() != '\n') r->output += '\n';
          r->output += "The " + std::to_string(layers.tooMany) +
                       " shapes it drew stay on the paths overlay: a run turns at most " +
                       std::to_string(skiabridge::kMaxScriptShapeLayers) + " shapes into layers.";
        }
      }
      if (r && raster->hasDocument()) {
        // A floating selection or a pending placement sits outside the
        // History: with one left open the steps are kept, as undo would wait.
        const bool movable = raster->canUndoNextStep() && raster->smartObjects().pendingPlacedSmartObject() == 0;
        raster->history().close_run(*raster->document(), mark, r->ok || !movable, r->label);
      }
    }
    if (!r) {
      utilities::WexoDebugLog::log("ERROR", std::string("script run failed: ") + kNoPathsScene);
      return WexoScriptResult{false, "", std::string(kNoPathsScene), std::nullopt, false, 0};
    }
    log_outcome(*r, true);
    return from_bridge(*r);
  }
  if (recoverMasterIfMissing()) {
    if (controller) {
      std::weak_ptr<WexoDocManagerProtocol> weak = controller;
      skiabridge::WexoSkiaScripting::setFileHost([weak](const std::string& request) {
        std::shared_ptr<WexoDocManagerProtocol> window = weak.lock();
        return window ? window->script_file_request(request)
                      : std::string(R"({"ok":false,"error":"the document is no longer open"})");
      });
    }
    std::optional<skiabridge::WexoSkiaScriptResult> r = skiabridge::WexoSkiaScripting::runJSXOnMaster(
        script, native_model.get(), native_model->masterSelectionNids(), label, {}, folder, name, file);
    skiabridge::WexoSkiaScripting::setFileHost({});
    if (r) {
      log_outcome(*r, false);
      if (r->committed) mirrorMasterToPageAsync();
      return from_bridge(*r);
    }
  }
  // No page exists to run the script instead.
  return WexoScriptResult{false, "", std::string("no webview"), std::nullopt, false, 0};
}

}  // namespace brenlow
