#pragma once

// The Edit menu's clipboard commands of a raster window (Copy, Cut, Copy
// Merged, Paste, Paste Into, Paste Behind) and the edit-command ids by which
// the menus and the canvas name them. Each runs one facade operation
// through the raster command frame: one "edit" trace line naming the active
// layer, the mode and the layer count, or one Errors line. The Delete key
// clears the selection and its chords fill it, through the window's fill
// commands. The window supplies its colours,
// the visible part of the image and the clipboard's placeable artwork
// through Hooks. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "SkiaBridge/values/WexoDivuzRect.h"

namespace brenlow {

class WexoEditCommands {
 public:
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    // The window's background colour, 0xRRGGBB.
    std::function<std::uint32_t()> backgroundRGB;
    // The visible part of the image in document pixels; zero when the
    // canvas cannot tell.
    std::function<skiabridge::WexoDivuzRect()> visibleImageRect;
    // Pastes SVG artwork, or one copied TIFF file, as a smart object; true
    // when it did.
    std::function<bool(skiabridge::RasterSession&, int mode)> placeClipboardArtwork;
    // The pasteboard holds one TIFF file and no image.
    std::function<bool()> pasteboardHasTIFFFile;
    // Clear to the background colour; fill with the foreground (kind 0) or
    // background (kind 1) colour.
    std::function<void()> clearToBackground;
    std::function<void(int kind, bool preserveTransparency)> fillWithColor;
  };

  explicit WexoEditCommands(Hooks hooks);

  // The frame around one facade call with the "edit" trace; true when the
  // operation succeeded.
  bool runDivuzCommand(const std::string& label,
                       std::function<bool(skiabridge::RasterSession&, std::string*)> operation);

  // "copy", "cut", "paste", "delete", "fill-foreground",
  // "fill-foreground-preserve", "fill-background" and
  // "fill-background-preserve": true when the id was handled (also when it
  // did nothing for want of a selection); false without a raster document
  // or for any other id.
  bool performEditCommand(const std::string& id);
  bool canPerformEditCommand(const std::string& id) const;

  void copy();
  void cut();
  void copyMerged();
  // 0 Paste, 1 Paste Into, 2 Paste Behind.
  void paste(int mode);

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
