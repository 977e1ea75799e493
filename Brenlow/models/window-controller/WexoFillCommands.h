#pragma once

// Edit ▸ Fill and Stroke with their dialogs, the Delete-key fills with the
// foreground or background colour, Edit ▸ Clear, Define Pattern with its
// counter of default names and Select ▸ Defringe's width dialog, over the window's raster facade through the
// raster command frame. The window supplies its colours, the floating
// dialog and the defaults through Hooks. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoFillDialog.h"
#include "Brenlow/models/dialogs/WexoNameDialogView.h"
#include "Brenlow/models/dialogs/WexoSelectValueDialog.h"
#include "Brenlow/models/dialogs/WexoStrokeDialog.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoFillCommands : public std::enable_shared_from_this<WexoFillCommands> {
 public:
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    std::function<platform::UserDefaults&()> defaults;
    // The tool colours, 0xRRGGBB.
    std::function<std::uint32_t()> foregroundRGB;
    std::function<std::uint32_t()> backgroundRGB;
    // Show the dialog as the window's floating dialog (or bring the open
    // one forward).
    std::function<void(std::shared_ptr<WexoFillDialog>)> presentFill;
    std::function<void(std::shared_ptr<WexoStrokeDialog>)> presentStroke;
    std::function<void(std::shared_ptr<WexoSelectValueDialog>)> presentValue;
    // The name dialog under its window title.
    std::function<void(std::shared_ptr<WexoNameDialogView>, const std::string& title)> presentName;
    // Closes the window's floating dialog unless it has already closed.
    std::function<void()> closeDialog;
    // Shows a refusal the frame does not report itself.
    std::function<void(const std::string& operation, const std::string& message)> reportFailure;
    // After every new pattern.
    std::function<void()> patternDidChange;
  };

  static constexpr const char* kPatternCounter = "bq.edit.pattern.counter";
  static constexpr const char* kDefringeWidth = "bq.select.defringe.width";

  explicit WexoFillCommands(Hooks hooks);

  // Fill.
  void showFillDialog();
  void applyFillDialog(const WexoFillDialogValues& values);
  // Kind 0 foreground, 1 background, at full opacity in normal mode.
  void fillWithColor(int kind, bool preserveTransparency);
  std::optional<std::string> contentAwareUnavailableReason() const;
  // Stroke: only with a selection.
  void showStrokeDialog();
  void applyStrokeDialog(const WexoStrokeDialogValues& values);
  // Clear to the background colour, recorded as "bq_clear".
  void clearToBackground();

  // Edit ▸ Define Pattern: the name dialog with the next default name and
  // a picture of the tile; OK closes it and defines the pattern under the
  // name, Cancel only closes it.
  void showDefinePatternDialog();
  // Define Pattern under `name`, or the next default name.
  bool definePattern(const std::optional<std::string>& name = std::nullopt);
  std::string nextPatternName() const;

  // The current pattern as the Patterns palette shows it, process-wide:
  // the preview's straight RGBA bytes (empty when none) and the tile's
  // sides in pixels (0 at start).
  struct PatternRecord {
    std::string previewRGBA;
    double width = 0;
    double height = 0;
  };
  static PatternRecord& patternRecord();

  // Draws a picture into a width x height tile: straight RGBA bytes, rows
  // from the top; none when it cannot.
  // Premultiplied RGBA bytes (what a renderer draws) as straight ones:
  // alpha 255 keeps the colour, alpha 0 gives four zeros, any other alpha a
  // turns each colour byte c into (c × 255 + a / 2) / a, at most 255.
  static std::string unpremultipliedRGBA(const std::string& premultiplied);
  using TileRenderer = std::function<std::optional<std::string>(std::int64_t width, std::int64_t height)>;
  // Defines the pattern from a picture tile of the given sides (rounded,
  // held to 1-2048) under `name` and fills with it at once, recorded as
  // one pattern fill; true when both succeeded. A failed fill keeps the
  // new pattern.
  bool fillWithPatternTile(const TileRenderer& render, const std::string& name, double width, double height);

  // Select ▸ Defringe.
  void showDefringe();
  void applyDefringe(double width);

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  bool runFill(const skiabridge::WexoDivuzFillOptions& options, nlohmann::json args);
  void close() const;

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
