#pragma once

// File ▸ Quick Save of a raster window: the flattened picture as PNG or
// JPEG into the fixed folder, else beside the document, else Pictures,
// under the first free name; a folder panel when the setting asks for one
// or the usual folder cannot take the file; a toast naming what was written.
// A name is taken with link() from a finished temporary file in the
// folder, so an existing file is never replaced, not even by a file that
// appeared since the name was chosen. The main thread copies the document
// and decides the folder; the picture is encoded and written on a queue of
// its own, and what follows (the toast, a folder panel, an alert) comes back
// to the main thread. Main thread only; the writes hold the controller
// weakly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

class QWidget;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoWindowSession;

class WexoQuickSaveRoad {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoQuickSaveRoad(WexoWindowSession& manager) : manager_(manager) {}
  WexoQuickSaveRoad(const WexoQuickSaveRoad&) = delete;
  WexoQuickSaveRoad& operator=(const WexoQuickSaveRoad&) = delete;

  bool canQuickSave() const;
  // The gate: a run on a later turn, or the alert of a window without pixels.
  void quickSave();
  void run(const std::shared_ptr<skiabridge::RasterSession>& model);
  // The MCP tool's form: the same save without a panel, alert or toast,
  // written before it answers; the result record, or "ok" false and why.
  nlohmann::json toolForm(const std::shared_ptr<skiabridge::RasterSession>& model);

  // The fixed folder, the document's folder, Pictures: the first known.
  std::optional<std::filesystem::path> defaultFolder() const;
  // A directory that exists and that this process may write into.
  static bool folderUsable(const std::filesystem::path& folder);
  // Writes a picture with `write` (which writes a whole file at the path it
  // is given) into `folder` under a free name made of `base`; the file
  // written, or none with `error` set. A failed write leaves no file
  // behind. Any thread.
  using PictureWriter = std::function<bool(const std::filesystem::path& url, std::string* error)>;
  static std::optional<std::filesystem::path> writeInto(const PictureWriter& write, const std::filesystem::path& folder,
                                                        const std::string& base, std::string* error);
  // True while a picture is on its way to its file.
  bool writing() const { return writes_in_flight_ > 0; }
  // The folder panel: starts in the last chosen folder; the choice becomes
  // the last folder.
  std::optional<std::filesystem::path> chooseFolder(const std::string& message);

  // Replaceable for headless runs: the directory panel (message, start),
  // the toast, the user's Pictures folder.
  using FolderPanel =
      std::function<std::optional<std::filesystem::path>(const std::string& message, const std::filesystem::path& start)>;
  static FolderPanel folder_panel;
  static std::function<void(const std::filesystem::path& file, QWidget* window)> present_toast;
  static std::function<std::optional<std::filesystem::path>()> pictures_folder;
  static void reset();

 private:
  // What one Quick Save writes, made on the main thread.
  struct Picture {
    PictureWriter write;
    std::string base;
    std::int32_t width = 0, height = 0;
  };
  void report_written(const Picture& picture, const std::filesystem::path& file);
  // Writes on the queue; then, on the main thread, the toast, or with
  // `ask_on_refusal` the folder panel (whose folder becomes the fixed one),
  // or the refusal's alert.
  void write_then_report(std::shared_ptr<const Picture> picture, const std::filesystem::path& folder,
                         bool ask_on_refusal, std::optional<std::filesystem::path> usual);
  void written(std::shared_ptr<const Picture> picture, const std::filesystem::path& folder,
               const std::optional<std::filesystem::path>& file, const std::string& error, bool ask_on_refusal,
               const std::optional<std::filesystem::path>& usual);

  WexoWindowSession& manager_;
  int writes_in_flight_ = 0;
};

}  // namespace brenlow
