#pragma once

// The Layer menu of a raster window: the commands that act at once (the
// Background toggle, New Group, Layer Via Copy and Cut, Duplicate, Delete,
// Delete Hidden, Group, Ungroup, the clipping mask, Arrange, the merges and
// Flatten, which asks before it drops hidden layers), the dialogs that ask
// first (New Layer, Layer Properties, Blending Options with its live
// preview) and the smart-object commands (Replace and Export Contents,
// Rasterize). Each runs one facade operation through the raster command
// frame: one history step, one "layer" trace line, or one Errors line. The
// window supplies dialogs, questions and file choices through Hooks. Main
// thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoBlendingOptionsDialog.h"
#include "Brenlow/models/dialogs/WexoLayerPropertiesDialog.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace skiabridge {
class LayerCommands;
}

namespace brenlow {

class WexoLayerMenuCommands : public std::enable_shared_from_this<WexoLayerMenuCommands> {
 public:
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    // The layers a command targets: the Layers palette's selection when it
    // holds more than one layer and the active one; else the active layer.
    // None: the active layer alone.
    std::function<std::vector<std::uint64_t>(std::uint64_t active, bool allowBackground)> targets;
    // The window's background colour, 0xRRGGBB.
    std::function<std::uint32_t()> backgroundRGB;
    // A warning question with OK and Cancel; true for OK.
    std::function<bool(const std::string& message, const std::string& informative)> confirm;
    // Shows the dialog as the window's floating dialog; false when another
    // one is open (it is brought to the front instead). `closed` runs
    // however the dialog closes.
    std::function<bool(std::shared_ptr<WexoLayerPropertiesDialog>)> presentLayerProperties;
    std::function<bool(std::shared_ptr<WexoBlendingOptionsDialog>, std::function<void()> closed)>
        presentBlendingOptions;
    // Closes the floating dialog unless it has closed already.
    std::function<void()> closeDialog;
    // The modal alert of a contents replacement that failed.
    std::function<void(const std::string& operation, const std::string& message)> layerNotChanged;
    // The Errors window without a log line.
    std::function<void(const std::string& text)> showError;
    // An open panel for one file, starting in `folder` when it is not
    // empty; none when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder,
                                                       const std::string& message)>
        chooseReplacement;
    // A save panel proposing `name`; none when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& name, const std::string& message)>
        chooseExportLocation;
    // The file the window's document was read from or saved to.
    std::function<std::optional<std::filesystem::path>()> documentFile;
    // The window's document changed outside a facade step it reports.
    std::function<void()> documentChanged;
  };

  explicit WexoLayerMenuCommands(Hooks hooks);

  // Commands that act at once.
  void toggleBackground();
  void newGroup();
  void layerViaCopy(bool cut);
  void duplicate();
  void deleteLayers();
  void deleteHidden();
  void group();
  void ungroup();
  void toggleClippingMask();
  void mergeDown();
  void mergeVisible();
  void flatten();
  // The Layers palette's new-layer button: a pixel layer with the defaults.
  void newLayer();
  // 0 Bring to Front, 1 Bring Forward, 2 Send Backward, 3 Send to Back;
  // false without a raster document or an active layer.
  bool arrange(int how);

  // Dialogs.
  void showNewLayerDialog();
  // Layer ▸ New Fill Layer ▸ Pattern…: the New Layer dialog for a layer
  // tiled with the defined pattern; without one, a refusal.
  void showNewPatternFillLayer();
  void showLayerProperties(std::uint64_t layerId);
  void showBlendingOptions(std::uint64_t layerId);

  // Smart objects.
  void replaceContents();
  void exportContents();
  void rasterize();

  // Titles the rows take for the active layer.
  bool activeLayerClipped() const;
  bool activeIsBackground() const;

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  // The frame around one facade call; its trace names the active layer.
  bool run(const std::string& name, std::function<bool(skiabridge::RasterSession&, std::string*)> operation);
  std::vector<std::uint64_t> targets(skiabridge::RasterSession& model, bool allowBackground) const;
  // A command on the layers the selection targets, the Background among
  // them: `one` for a single layer, `many` for several, each under its name.
  void runOnTargets(const char* oneName, bool (skiabridge::LayerCommands::*one)(std::uint64_t, std::string*),
                    const char* manyName,
                    bool (skiabridge::LayerCommands::*many)(const std::vector<std::uint64_t>&, std::string*));
  // Closes the dialog a command opened, while the commands live.
  std::function<void()> dialogCloser();
  // A layer a dialog asked for: with its id, its label applied and
  // `logLine` logged; without, the failure reported under `title`.
  void landNewLayer(skiabridge::RasterSession& model, std::uint64_t id, const std::string& label, const char* title,
                    const std::string& error, const std::string& logLine);
  void applyLabel(skiabridge::RasterSession& model, std::uint64_t layerId, const std::string& label);
  // Makes a layer from its name, blend key and opacity byte.
  using LayerMaker = std::function<std::uint64_t(skiabridge::RasterSession&, const std::string& name,
                                                 const std::string& blendKey, std::int64_t opacity,
                                                 std::string* error)>;
  // The dialog `title` that names a new layer, `name` at first; OK lands
  // what `make` made and logs it under `logTitle`.
  void presentNewLayerDialog(const char* title, std::optional<std::string> note, std::string name, const char* logTitle,
                             LayerMaker make);

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
