/*
 * Runs scripts on a vector scene by passing the source, selection, layer and document details to
 * svgscene::run_jsx and copying its result into the bridge's own struct. runJSXOnMaster turns
 * element nids into node ids and calls runJSX, which prepares the engine through
 * ensureBundleAssets before runOnScene does the run. A direct caller of runOnScene has to see to
 * that preparation itself. The dialog presenter and the two "already done" flags live in one
 * static state shared by all callers, while the other hosts are handed straight to the engine.
 */
#include "SkiaBridge/WexoSkiaScripting.h"

#include <filesystem>
#include <utility>

#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"

namespace skiabridge {

namespace {

// What has to outlast a single run: whether the script root and dialog host are in place, and who
// shows the dialogs.
struct DoorState {
  bool assetRootSet = false;
  bool dialogHostInstalled = false;
  WexoSkiaScripting::DialogPresenter presenter;
};

// Built on first use and kept for the life of the process. There is no lock, so it relies on the
// main-thread rule.
DoorState& door() {
  static DoorState state;
  return state;
}

// Looks the presenter up at each dialog, so setDialogPresenter may be called before or after the
// host is installed, and a replaced presenter takes effect at once.
svgscene::DialogResponse showDialog(const svgscene::DialogRequest& request) {
  // A dialog is a window: asked from another thread it is refused rather
  // than blocking that thread on the main one.
  if (!platform::is_main_thread() || !door().presenter) return {};
  svgscene::DialogResponse response = door().presenter(request);
  // A request of kind 0 counts as accepted once the presenter has returned, whatever it answered.
  if (request.kind == 0) response.accepted = true;
  return response;
}

}  // namespace

void WexoSkiaScripting::setAssetRootWithIllustratorDir(const std::string& dir, const std::string& shimPath) {
  svgscene::set_script_asset_root(dir, shimPath);
  // Makes later ensureBundleAssets calls stop before their search of the resources, so a root set
  // by hand is not overwritten.
  door().assetRootSet = true;
}

void WexoSkiaScripting::setDivuzHost(DivuzHost host) { svgscene::set_divuz_host(std::move(host)); }

void WexoSkiaScripting::setFileHost(DivuzHost host) { svgscene::set_file_host(std::move(host)); }

void WexoSkiaScripting::setDialogPresenter(DialogPresenter presenter) { door().presenter = std::move(presenter); }

void WexoSkiaScripting::ensureBundleAssets() {
  if (!door().dialogHostInstalled) {
    svgscene::set_dialog_host(showDialog);
    door().dialogHostInstalled = true;
  }
  // Both limits are read ahead of the early return below, so a changed setting applies to the next
  // run even when the root is long since set.
  svgscene::set_script_time_limit(platform::UserDefaults::shared().get_double(kTimeLimitKey, 30));
  svgscene::set_script_memory_limit(platform::UserDefaults::shared().get_double(kMemoryLimitKey, 1024));
  if (door().assetRootSet) return;
  const std::filesystem::path resources = platform::resources_dir();
  const std::filesystem::path shim = resources / "vorpane" / "jsadd" / "scripting_dom.js";
  std::error_code ec;
  // Without the shim the flag stays false, and the next call searches again. The error_code form
  // reports a failed file check as false instead of throwing.
  if (resources.empty() || !std::filesystem::is_regular_file(shim, ec)) return;
  // The folder must end with "/", which the path's own string lacks. This call also sets
  // assetRootSet, so a successful search happens once.
  setAssetRootWithIllustratorDir((resources / "vorpane" / "jsadd" / "illustrator").string() + "/", shim.string());
  const std::filesystem::path photoshop = resources / "vorpane" / "jsadd" / "photoshop_dom.js";
  // The Photoshop object model is optional: when its file is absent the root set above still
  // stands.
  if (std::filesystem::is_regular_file(photoshop, ec)) svgscene::set_photoshop_dom_path(photoshop.string());
}

WexoSkiaScriptResult WexoSkiaScripting::runOnScene(svgscene::Scene& scene, const std::string& source,
                                                   const std::vector<std::uint64_t>& selectionNodeIds,
                                                   const std::string& currentLayer, const std::string& stepLabel,
                                                   const Log& log, const std::string& baseDir, double pageWidth,
                                                   double pageHeight, const std::string& documentName,
                                                   const std::string& documentPath) {
  svgscene::ScriptLog lines;
  // Wrapped only when there is a log, because calling an empty std::function throws. The lambda
  // holds its own copy of the log.
  if (log) lines = [log](const std::string& line) { log(line); };
  svgscene::JsxResult r =
      svgscene::run_jsx(source, scene, lines, selectionNodeIds, currentLayer, stepLabel,
                        svgscene::JsxRunPlace{baseDir, pageWidth, pageHeight, documentName, documentPath});
  WexoSkiaScriptResult out;
  out.ok = r.ok;
  out.output = r.output;
  out.value = r.value;
  // Set from the error text alone, not from ok, so an empty text leaves the optional without a
  // value.
  if (!r.error.empty()) out.errorMessage = r.error;
  out.committed = r.committed;
  out.changes = r.changes;
  out.label = r.label;
  return out;
}

std::optional<WexoSkiaScriptResult> WexoSkiaScripting::runJSX(const std::string& source, void* sceneOpaquePtr,
                                                              const std::vector<std::uint64_t>& selectionNodeIds,
                                                              const std::string& currentLayer,
                                                              const std::string& stepLabel, const Log& log,
                                                              const std::string& baseDir, double pageWidth,
                                                              double pageHeight, const std::string& documentName,
                                                              const std::string& documentPath) {
  // Checked before ensureBundleAssets, so a call without a scene changes no engine settings. The
  // cast below is unchecked: the pointer must really be an svgscene::Scene.
  if (!sceneOpaquePtr) return std::nullopt;
  ensureBundleAssets();
  return runOnScene(*static_cast<svgscene::Scene*>(sceneOpaquePtr), source, selectionNodeIds, currentLayer, stepLabel,
                    log, baseDir, pageWidth, pageHeight, documentName, documentPath);
}

std::optional<WexoSkiaScriptResult> WexoSkiaScripting::runJSXOnMaster(const std::string& source, WexoSkiaModel* model,
                                                                      const std::vector<std::string>& selectionNids,
                                                                      const std::string& stepLabel, const Log& log,
                                                                      const std::string& baseDir,
                                                                      const std::string& documentName,
                                                                      const std::string& documentPath) {
  if (!model || !model->masterScene()) return std::nullopt;
  std::vector<std::uint64_t> ids;
  // An empty selection skips the lookup and runs the script with no ids.
  if (!selectionNids.empty()) ids = model->masterNodeIdsForNids(selectionNids);
  // The zero page size lets the master's root give its own, and a missing current layer name is
  // passed as an empty string.
  return runJSX(source, model->masterScene(), ids, model->masterCurrentLayerName().value_or(""), stepLabel, log,
                baseDir, 0, 0, documentName, documentPath);
}

}  // namespace skiabridge
