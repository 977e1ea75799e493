#pragma once

// The one door through which the application runs a script on a vector
// scene: the master of a vector document or the paths scene of a raster
// document. It finds the object-model scripts among the resources, installs
// the dialog host (the interface hands in the presenter that shows script
// alerts, confirmations and prompts) and, for one run at a time, the photo
// host of a raster window. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "script-engine/run_jsx.h"

namespace skiabridge {

class WexoSkiaModel;

struct WexoSkiaScriptResult {
  bool ok = false;
  std::string output;
  std::string value;
  std::optional<std::string> errorMessage;  // none when the run reported no error
  bool committed = false;
  std::int64_t changes = 0;
  std::string label;
};

class WexoSkiaScripting {
 public:
  using Log = std::function<void(const std::string&)>;
  using DivuzHost = std::function<std::string(const std::string&)>;
  using DialogPresenter = std::function<svgscene::DialogResponse(const svgscene::DialogRequest&)>;

  // Replaces the object-model folder (ending with "/") and the shim; later
  // ensureBundleAssets calls keep them.
  static void setAssetRootWithIllustratorDir(const std::string& dir, const std::string& shimPath);
  // Installs the photo host for the run that follows; none clears it.
  static void setDivuzHost(DivuzHost host);
  // Installs the file host (a vector script's exports) for the run that
  // follows; none clears it.
  static void setFileHost(DivuzHost host);
  // What shows a script's dialog on the main thread; none answers every
  // dialog as dismissed.
  static void setDialogPresenter(DialogPresenter presenter);
  // First call: the dialog host. Every call: the resources' object models,
  // unless a root was set, and the time limit and memory budget from the
  // settings.
  static void ensureBundleAssets();

  // `pageWidth` and `pageHeight` are the document's size when the scene's
  // root does not carry it (a raster document's pixels); 0 lets the root tell.
  // `documentName` is the name the document's window shows (empty:
  // "Untitled"), `documentPath` its file (empty: never saved).
  static WexoSkiaScriptResult runOnScene(svgscene::Scene& scene, const std::string& source,
                                         const std::vector<std::uint64_t>& selectionNodeIds,
                                         const std::string& currentLayer, const std::string& stepLabel,
                                         const Log& log, const std::string& baseDir = {}, double pageWidth = 0,
                                         double pageHeight = 0, const std::string& documentName = {},
                                         const std::string& documentPath = {});
  // None when the scene pointer is null.
  static std::optional<WexoSkiaScriptResult> runJSX(const std::string& source, void* sceneOpaquePtr,
                                                    const std::vector<std::uint64_t>& selectionNodeIds,
                                                    const std::string& currentLayer, const std::string& stepLabel,
                                                    const Log& log, const std::string& baseDir = {},
                                                    double pageWidth = 0, double pageHeight = 0,
                                                    const std::string& documentName = {},
                                                    const std::string& documentPath = {});
  // None without a model or a master scene. The nids are the elements'
  // "data-wexo-nid" values.
  static std::optional<WexoSkiaScriptResult> runJSXOnMaster(const std::string& source, WexoSkiaModel* model,
                                                            const std::vector<std::string>& selectionNids,
                                                            const std::string& stepLabel, const Log& log,
                                                            const std::string& baseDir = {},
                                                            const std::string& documentName = {},
                                                            const std::string& documentPath = {});

  // The settings key of a run's time limit in seconds (default 30).
  static constexpr const char* kTimeLimitKey = "WexoScriptTimeLimit";
  // The settings key of a run's memory budget in MB (default 1024).
  static constexpr const char* kMemoryLimitKey = "WexoScriptMemoryLimitMB";
};

}  // namespace skiabridge
