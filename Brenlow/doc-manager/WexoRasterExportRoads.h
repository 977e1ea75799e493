#pragma once

// A raster window's File ▸ Export: PNG, TIFF and layered PSD copies and
// Export As in any writable format with the save panel's option view. Each
// writes a copy: the document keeps its file, its type, its edited state
// and its history. Export As remembers the format of its last successful
// write. Errors are one message on the window; a cancelled panel or TIFF
// Options dialog writes and shows nothing. Main thread only; each road
// starts on a later turn of the main queue and holds the controller weakly.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
class RasterSession;
struct WexoDivuzSaveFormat;
}  // namespace skiabridge

namespace brenlow {

class WexoWindowSession;

class WexoRasterExportRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoRasterExportRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoRasterExportRoads(const WexoRasterExportRoads&) = delete;
  WexoRasterExportRoads& operator=(const WexoRasterExportRoads&) = delete;

  // Only a window with a raster document exports through these roads.
  bool canExport() const;

  void exportImage(bool png);
  void exportPsd();
  void exportAs();
  // A multi-size icon (.ico, or .icns by the chosen name) and an animation
  // of one frame per shown pixel layer (GIF, WebP or APNG by the chosen name).
  void exportIcon();
  void exportAnimation();
  // One HEIC image per shown pixel layer, at the quality the panel's
  // slider leaves in the shared setting.
  void exportHeics();
  // The flattened image in a historical format chosen in the panel's pop-up.
  void exportHistorical();

  // The roads themselves, with the model captured when the action ran.
  void runExportImage(const std::shared_ptr<skiabridge::RasterSession>& model, bool png);
  void runExportPsd(const std::shared_ptr<skiabridge::RasterSession>& model);
  void runExportAs(const std::shared_ptr<skiabridge::RasterSession>& model);
  void runExportIcon(const std::shared_ptr<skiabridge::RasterSession>& model);
  void runExportAnimation(const std::shared_ptr<skiabridge::RasterSession>& model);
  void runExportHeics(const std::shared_ptr<skiabridge::RasterSession>& model);
  void runExportHistorical(const std::shared_ptr<skiabridge::RasterSession>& model);

  // The animation writer's format for a file name's extension: 1 WebP,
  // 2 APNG (.png, .apng), otherwise 0 GIF.
  static int animationFormatForExtension(const std::string& extension);

  // Export As: the panel's first format (the remembered one, else PNG, else
  // the first writable one), and the format a chosen file name writes.
  static const skiabridge::WexoDivuzSaveFormat* initialExportAsFormat();
  static const skiabridge::WexoDivuzSaveFormat* formatForExtension(const std::string& extension);

  // A resolution as a decimal with a fraction: 300.0, 72.5.
  static std::string dpiText(double dpi);

 private:
  using Road = void (*)(WexoRasterExportRoads&, const std::shared_ptr<skiabridge::RasterSession>&);
  void start(Road road);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
