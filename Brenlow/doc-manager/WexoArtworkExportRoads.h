#pragma once

// A vector window's raster exports and its non-SVG saves: File ▸ Export PNG
// and TIFF at a chosen resolution (a TIFF flat, PSD-layered or multi-page),
// Export PSD flat or layered, Save As TIFF and PDF-based Illustrator files
// that carry the document's SVG so that they reopen as artwork, and Type ▸
// Create Outlines. Every file is written atomically; a failure is one
// sentence, a cancel nothing. Main thread only; the rendering runs while
// the road waits, on a copy of the document's text.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SkiaBridge/WexoArtworkLayers.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

class QWidget;

namespace brenlow {

class WexoWindowSession;

class WexoArtworkExportRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // What a save road ends with: done, cancelled (nothing said), or a
  // sentence.
  struct Outcome {
    bool cancelled = false;
    std::optional<std::string> error;
    bool done() const { return !cancelled && !error; }
  };

  explicit WexoArtworkExportRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoArtworkExportRoads(const WexoArtworkExportRoads&) = delete;
  WexoArtworkExportRoads& operator=(const WexoArtworkExportRoads&) = delete;

  // Only a vector window has artwork.
  bool canExport() const;

  // The menu actions: each starts its road on a later turn of the main
  // queue and shows the sentence it ended with.
  void exportRaster(bool png);
  void exportPsd();
  void createOutlines();

  // The roads. PNG or TIFF after the panel with its resolution (and layer
  // mode) accessory; none when written or cancelled.
  std::optional<std::string> runExportRaster(bool png);
  // The panel, then the layer mode alert; PSD pixels are the artwork's user
  // units (72 dpi).
  std::optional<std::string> runExportPsd();
  // The layers dialog, then the artwork at 225 dpi: flat (with a per-object
  // PSD layer block when it can be made) or layered, the SVG appended.
  Outcome saveTiff(const std::filesystem::path& url);
  // A PDF of the artwork with the document's SVG appended.
  Outcome saveIllustrator(const std::filesystem::path& url);
  // True when outlines were made; otherwise the sentence was shown.
  bool runCreateOutlines();

  // The text handlers of the saves: `manager` gone means the window closed
  // before the text arrived. `text` is the engine's answer (none: not text).
  static Outcome flattenedTiffSave(const std::weak_ptr<WexoWindowSession>& manager,
                                   const std::optional<std::string>& text, const std::optional<std::string>& error,
                                   double dpi, const std::filesystem::path& url);
  static Outcome layeredTiffSave(const std::weak_ptr<WexoWindowSession>& manager, const std::optional<std::string>& text,
                                 const std::optional<std::string>& error, skiabridge::WexoTIFFLayerMode mode,
                                 double dpi, const std::filesystem::path& url);
  static Outcome illustratorSave(const std::weak_ptr<WexoWindowSession>& manager,
                                 const std::optional<std::string>& text, const std::optional<std::string>& error,
                                 bool cmyk, const std::filesystem::path& url);
  // The PSD writer behind Export PSD: guides removed, rendered, written.
  static Outcome exportArtworkAsPSD(const std::weak_ptr<WexoWindowSession>& manager,
                                    const std::optional<std::string>& text, const std::optional<std::string>& error,
                                    skiabridge::WexoTIFFLayerMode mode, const std::filesystem::path& url);

  // The PSD layer mode alert; none when cancelled. Replaceable so that the
  // road runs headless in tests.
  static std::function<std::optional<skiabridge::WexoTIFFLayerMode>(QWidget* parent)> ask_psd_layer_mode;
  static void reset();

 private:
  WexoWindowSession& manager_;
};

}  // namespace brenlow
