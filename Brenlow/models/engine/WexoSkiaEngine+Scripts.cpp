// Script runs of a document window: on a raster document's paths scene with
// the photo host installed for the run, else on the vector master.

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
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

std::string encode_reply(const json& reply, const std::string& tool) {
  try {
    return reply.dump(-1, ' ', false, json::error_handler_t::strict);
  } catch (...) {
  }
  try {
    return json{{"ok", false}, {"error", tool + ": the result could not be encoded"}}.dump();
  } catch (...) {
  }
  return "{\"ok\":false,\"error\":\"the error could not be encoded\"}";
}

}  // namespace

std::string WexoSkiaEngine::divuzHostReply(const std::shared_ptr<WexoDocManagerProtocol>& controller,
                                           const std::string& request) {
  const json parsed = json::parse(request, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("tool") || !parsed["tool"].is_string()) {
    return encode_reply({{"ok", false}, {"error", "malformed reference-editor DOM host request"}}, "");
  }
  const std::string tool = parsed["tool"].get<std::string>();
  if (!controller) return encode_reply({{"ok", false}, {"error", "the document is no longer open"}}, tool);
  if (tool == "ps_host_env") {
    return encode_reply({{"ok", true},
                         {"foreground", controller->script_host_colour(false)},
                         {"background", controller->script_host_colour(true)}},
                        tool);
  }
  if (tool.rfind("bq_", 0) == 0) {
    // The raster tools a script may ask for are not dispatched yet.
    return encode_reply({{"ok", false}, {"error", tool + ": raster tools are not available to scripts yet"}}, tool);
  }
  return encode_reply({{"ok", false}, {"error", "unknown host tool: " + tool}}, tool);
}

WexoScriptResult WexoSkiaEngine::js_run_jsx_a(const std::string& script, const std::optional<std::string>& stepLabel) {
  const std::string label = stepLabel.value_or("");
  std::shared_ptr<WexoDocManagerProtocol> controller = gui_delegatex();
  skiabridge::RasterSession* raster = controller ? controller->script_raster_model() : nullptr;
  const std::string folder = controller ? controller->document_folder() : std::string();
  if (raster && raster->hasDocument()) {
    void* scene = raster->pathsJob().scene();
    std::optional<skiabridge::WexoSkiaScriptResult> r;
    if (scene) {
      std::weak_ptr<WexoDocManagerProtocol> weak = controller;
      skiabridge::WexoSkiaScripting::setDivuzHost(
          [weak](const std::string& request) { return divuzHostReply(weak.lock(), request); });
      // The paths scene carries no size: scripts see the document's pixels.
      r = skiabridge::WexoSkiaScripting::runJSX(script, scene, {}, "", label, {}, folder, double(raster->cols()),
                                                double(raster->rows()));
      skiabridge::WexoSkiaScripting::setDivuzHost({});
    }
    if (!r) {
      utilities::WexoDebugLog::log("ERROR", std::string("script run failed: ") + kNoPathsScene);
      return WexoScriptResult{false, "", std::string(kNoPathsScene), std::nullopt, false, 0};
    }
    log_outcome(*r, true);
    return from_bridge(*r);
  }
  if (recoverMasterIfMissing()) {
    std::optional<skiabridge::WexoSkiaScriptResult> r = skiabridge::WexoSkiaScripting::runJSXOnMaster(
        script, native_model.get(), native_model->masterSelectionNids(), label, {}, folder);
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
