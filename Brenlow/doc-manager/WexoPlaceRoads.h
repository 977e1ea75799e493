#pragma once

// A raster window's roads for bringing files in: File ▸ Place and Place
// Linked (the Place panel, then a smart object positioned on the canvas or
// a pixel layer), dropped files, and the two kinds of clipboard content
// that paste as smart objects instead of pixels (SVG artwork and one copied
// TIFF file). Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
class RasterSession;
class WexoPasteboard;
}  // namespace skiabridge

namespace brenlow {

class WexoWindowSession;

class WexoPlaceRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoPlaceRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoPlaceRoads(const WexoPlaceRoads&) = delete;
  WexoPlaceRoads& operator=(const WexoPlaceRoads&) = delete;

  // The Place panel as a sheet of the window; the chosen file is placed.
  void runRasterPlacePanel();
  // Places one file, always interactively.
  void placeRasterFile(const std::filesystem::path& file);
  // The same; without `interactive` a smart object is confirmed at once.
  void placeRasterFileDropped(const std::filesystem::path& file, bool interactive);
  bool isOwnDocumentFile(const std::filesystem::path& file) const;

  // The single ".tif" or ".tiff" file on the general pasteboard; read once
  // per change of the board.
  static std::optional<std::filesystem::path> pasteboardTIFFFileURL();
  // True when the board held content of the kind, so the paste is handled
  // (also when placing failed); `mode` 0 Paste, 1 Paste Into, 2 Paste Behind.
  bool placeClipboardSVG(skiabridge::RasterSession& model, int mode);
  bool placeClipboardTIFFFile(skiabridge::RasterSession& model, int mode);

  // The local files a board offers, from "text/uri-list" or
  // "x-special/gnome-copied-files", in order.
  static std::vector<std::filesystem::path> fileURLsOnBoard(const skiabridge::WexoPasteboard& board);

 private:
  void placeFile(const std::filesystem::path& file, bool interactive);
  // Hands a pending placement to the canvas, or confirms it at once; false
  // when neither happened.
  bool beginOrCommit(skiabridge::RasterSession& model, std::uint64_t id, const std::string& label, bool interactive);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
