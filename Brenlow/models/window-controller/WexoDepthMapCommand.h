#pragma once

// A window's Depth Map command: Filter ▸ AI ▸ Depth Map turns the depth of
// the picture into a new layer at once (the file's own depth, else the
// on-device model), or, with Alt held or no local source, opens the dialog,
// whose run takes the depth from the chosen source (the AI image server
// among them, while it is configured) and writes it to the chosen output;
// and the outside-control tool bq_depth_map. The document changes in one
// History step "Depth Map" whatever the road. The window lends its facade,
// its file, its dialog slot, its alert and its palettes through the hooks.
// Main thread only; the server's network work runs on a task thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoDepthMapVM.h"
#include "SkiaBridge/raster-facade/depth_source.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

namespace nuvra {
class WexoNuvraClient;
}

class WexoDepthMapCommand : public std::enable_shared_from_this<WexoDepthMapCommand> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // The document's file; none for a document never saved or opened.
    std::function<std::optional<std::filesystem::path>()> fileURL;
    // Shows the dialog; false when another dialog of the window was open
    // and came forward instead.
    std::function<bool(std::shared_ptr<WexoDepthMapVM>)> presentDialog;
    std::function<void()> closeDialog;
    // "Replace the channel “name”?": true for Replace.
    std::function<bool(const std::string& name)> confirmReplace;
    std::function<void(const std::string&)> reportError;
    std::function<void()> refreshUndoTitles;
    // Binds the Channels palette to this window and refreshes its rows.
    std::function<void()> refreshChannels;
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label,
                       bool dialogCapable)>
        recordStep;
    // The AI image server; none: the server row is never offered.
    std::function<nuvra::WexoNuvraClient*()> client;
  };

  explicit WexoDepthMapCommand(Hooks hooks) : hooks_(std::move(hooks)) {}

  // The menu action: the dialog with Alt held, else the run without one.
  void x_ai_depth_map(bool altHeld);
  void runDepthMapQuick();
  void openDepthMapDialog();
  // bq_depth_map: the whole command at once with the two local sources.
  nlohmann::json runDepthMapTool(const nlohmann::json& args);

  // The dialog's buttons.
  void depthMapDialogOK(const std::shared_ptr<WexoDepthMapVM>& vm);
  void depthMapDialogCancel(const std::shared_ptr<WexoDepthMapVM>& vm);
  // Fills the reasons, picks the source and, while the image server is
  // configured, starts looking for its depth engine.
  void checkDepthSources(const std::shared_ptr<WexoDepthMapVM>& vm);

  // The file's depth, or the sentence why there is none.
  skiabridge::WexoDepthMap readEmbeddedDepth();
  skiabridge::WexoDepthMap estimateDepthOnDevice(skiabridge::RasterSession& model);
  // False when the user kept an existing channel; throws on failure.
  bool confirmAndApplyDepthMap(WexoDepthMapVM& vm, skiabridge::RasterSession& model,
                               const skiabridge::WexoDepthMap& map);
  void finishDepthMap(WexoDepthMapVM& vm, skiabridge::RasterSession& model, const skiabridge::WexoDepthMap& map);

  bool quickRunBusy() const { return busy_; }

 private:
  bool embeddedAvailable(skiabridge::RasterSession& model, std::string* reason) const;
  void record(const nlohmann::json& args, bool dialogCapable) const;
  void applyDialogMap(const std::shared_ptr<WexoDepthMapVM>& vm, WexoDepthSourceKind source,
                      const skiabridge::WexoDepthMap& map);
  void dialogFailed(const std::shared_ptr<WexoDepthMapVM>& vm, WexoDepthSourceKind source, const std::string& text);
  void startServerDiscovery(const std::shared_ptr<WexoDepthMapVM>& vm);
  void startServerFetch(const std::shared_ptr<WexoDepthMapVM>& vm);
  // Asks the server to stop `job`, on a thread of its own; the outcome is not waited for.
  static void cancelServerJob(nuvra::WexoNuvraClient& client, const std::string& job);

  Hooks hooks_;
  bool busy_ = false;
  // Raised when a dialog run is cancelled or its dialog closes.
  std::uint64_t run_ = 0;
};

}  // namespace brenlow
